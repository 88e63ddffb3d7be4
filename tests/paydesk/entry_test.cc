// "Enter Disbursements" in the real program: the check screen at its rows
// and columns, the help notes, checks added and declined, the check number
// counter, today's list, change and delete, and the accounts payable
// question; then what the checks file holds after the run.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/paydesk/entry_session.h"

namespace entrytest {
namespace {

// A screen row: texts at their columns, trailing blanks dropped.
std::string row(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string text(80, ' ');
  for (const auto& [column, part] : parts) {
    text.replace(static_cast<std::size_t>(column), part.size(), part);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

constexpr std::string_view kPrintQuestion = "Is this check to be printed by the system? (Y/N):";
constexpr std::string_view kTypePrompt =
    "Enter <Return> for One time check or 'P' for Permanent check:";
constexpr std::string_view kDuePrompt = "Enter due date or <Return> for today:";
constexpr std::string_view kVendorPrompt = "Enter Vendor ID or <Return> if not in system:";
constexpr std::string_view kAccountPrompt = "Enter Account # or <Return> if done:";
constexpr std::string_view kAmountPrompt = "Enter Amount for this account: $";
constexpr std::string_view kDescriptionPrompt = "Enter Invoice or Description:";
constexpr std::string_view kPropertyPrompt =
    "Enter property name for this account or <Return> for current:";
constexpr std::string_view kLinePrompt = "Enter Number to change or <Return> if done:";
constexpr std::string_view kAddQuestion = "Enter 'Y' to add record or 'N' to quit:";
constexpr std::string_view kMoreQuestion = "Enter 'Y' to add more or <Return> to end:";
constexpr std::string_view kLineHeader =
    "    Account#  Account Name              Amount  Description           Property";

class EntryTest : public EntrySessionTest {
 protected:
  // One line through the four questions, ending at the next account
  // question; an empty property takes the current one.
  void enterLine(std::string_view account, std::string_view amount, std::string_view description,
                 std::string_view property) {
    answer(account, kAmountPrompt);
    answer(amount, kDescriptionPrompt);
    answer(description, kPropertyPrompt);
    answer(property, kAccountPrompt);
  }
  // From the due date question: today, the vendor AB12 and one line on
  // the current property, added; ends at the question for more checks.
  void finishCheckToAcme(std::string_view account, std::string_view amount,
                         std::string_view description) {
    answer("", kDuePrompt);
    answer("", kVendorPrompt);
    answer("AB12", kAccountPrompt);
    enterLine(account, amount, description, "");
    answer("", kLinePrompt);
    step(kReturn, kAddQuestion);
    step("Y", kMoreQuestion);
  }
  // The payee outside the vendor file, from the vendor question to the
  // first account question.
  void enterPayee(std::string_view name, std::string_view address, std::string_view city,
                  std::string_view zip) {
    answer("", "Enter Vendor Name:");
    answer(name, "Enter Vendor's Address:");
    answer(address, "Enter City, State:");
    answer(city, "Enter Zip Code:");
    answer(zip, "Any changes? (Y/N):");
    step("N", kAccountPrompt);
  }
};

TEST_F(EntryTest, TheCheckScreenAtItsRowsAndColumns) {
  makeData();
  start();
  step("A", kPrintQuestion);
  EXPECT_NE(session_.screen().rows[0].find(" ENTER CASH DISBURSEMENTS "), std::string::npos);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            "If 'N' is entered, the check will NOT be printed by the system");
  step("N", "Enter check number [1500] :");
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow), "Press '?' for help");

  // The notes, and the screen as it was once they are gone.
  step("?", "Notes on Entering Check Numbers", 7);
  expectAt(7, 24, "Notes on Entering Check Numbers");
  expectAt(8, 24, "-------------------------------");
  EXPECT_EQ(session_.screen().trimmedRow(9),
            "You have the option of just pressing <Return> and the check number in");
  EXPECT_EQ(session_.screen().trimmedRow(10), "brackets ([]) will be assigned to the check.");
  step(kReturn, kTypePrompt);
  EXPECT_EQ(session_.screen().trimmedRow(7),
            row({{0, "Check Cleared:"}, {52, "Cash in Bank"}, {65, "$5,000.00"}}));
  for (int r = 8; r <= 10; ++r) EXPECT_EQ(session_.screen().trimmedRow(r), "") << "row " << r;
  step("?", "Notes on Entering Check Type", 7);
  expectAt(7, 26, "Notes on Entering Check Type");
  EXPECT_EQ(session_.screen().trimmedRow(12),
            "system after printing (like a payment made every month).");
  step(std::string("P") + std::string(kReturn), kDuePrompt);
  for (int r = 8; r <= 12; ++r) EXPECT_EQ(session_.screen().trimmedRow(r), "") << "row " << r;

  answer("040126", kVendorPrompt);
  answer("AB12", kAccountPrompt);
  enterLine("5010", "1234.5", "Invoice 7", "");
  enterLine("5020", "40", "Nails", "ELMS");
  answer("", kLinePrompt);
  step(kReturn, kAddQuestion);

  const std::vector<std::string> want = {
      row({{0, "Check Number:"},
           {14, "1500"},
           {26, "Check Type:"},
           {38, "Permanent"},
           {61, "Due Date:"},
           {71, "04/01/26"}}),
      row({{0, "Payee:"}, {8, "ACME SUPPLY"}, {40, "YTD Payments:"}, {54, "$1,200.00"}}),
      row({{8, "1 MAIN ST"}, {40, "Print Status:"}, {54, "Manual Check"}}),
      row({{8, "SPRINGFIELD, IL 62701"}, {40, "Post Status:"}, {53, "To Post"}}),
      row({{0, "Check Cleared:"}, {52, "Cash in Bank"}, {65, "$5,000.00"}}),
      std::string(kLineHeader),
      row({{0, "1 -"},
           {8, "5010"},
           {14, "REPAIRS"},
           {35, "  $1,234.50"},
           {48, "Invoice 7"},
           {70, "OAKS"}}),
      row({{0, "2 -"},
           {8, "5020"},
           {14, "SUPPLIES"},
           {35, "     $40.00"},
           {48, "Nails"},
           {70, "ELMS"}}),
      row({{33, "-------------"}}),
      row({{19, "Check Amount: "}, {33, "    $1,274.50"}}),
  };
  const screentest::Screen screen = session_.screen();
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(screen.trimmedRow(static_cast<int>(i) + 3), want[i]) << "row " << i + 3;
  }

  // Declined: the note, an empty check screen, and nothing written; the
  // counter is stored as it was.
  step("N", kMoreQuestion);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow), ">> Note! Record not entered!!");
  EXPECT_EQ(session_.screen().trimmedRow(3),
            row({{0, "Check Number:"}, {26, "Check Type:"}, {61, "Due Date:"}}));
  EXPECT_EQ(session_.screen().trimmedRow(9), "");
  // No check added: no list and no accounts payable question.
  step(kReturn, kMenuPrompt);
  leave();
  EXPECT_EQ(checkEntries(), (std::vector<Entry>{{10, "NEXT", 0, packTexts({"1500"})}}));
}

TEST_F(EntryTest, ChecksAddedAndDeclinedAndTheCounter) {
  makeData();
  start();
  step("A", kPrintQuestion);

  // A one-time check to a vendor, printed by the system, three lines.
  step("Y", kTypePrompt);
  answer("", kDuePrompt);
  answer("", kVendorPrompt);
  answer("AB12", kAccountPrompt);
  enterLine("5010", "100", "Inv 1", "");
  enterLine("5020", "25.5", "Inv 2", "ELMS");
  enterLine("5030", "10", "Inv 3", "");
  answer("", kLinePrompt);
  // With three lines, 4 opens a fourth and 5 is not taken; Return at the
  // account of the last line deletes it again.
  session_.send("5");
  step("4", "Enter Account # or <Return> to delete:");
  answer("5030", kAmountPrompt);
  answer("1", kDescriptionPrompt);
  answer("Extra", kPropertyPrompt);
  answer("", kLinePrompt);
  expectAt(12, 0, "4 -     5030  UTILITIES");
  expectAt(14, 19, "Check Amount:       $136.50");
  step("4", "Enter Account # or <Return> to delete:");
  step(kReturn, kLinePrompt);
  EXPECT_EQ(session_.screen().trimmedRow(12), "                                 -------------");
  expectAt(13, 19, "Check Amount:       $135.50");
  EXPECT_EQ(session_.screen().trimmedRow(14), "");
  step(kReturn, kAddQuestion);
  step("Y", kMoreQuestion);
  expectAt(7, 65, "$4,864.50");

  // A permanent manual check to a payee outside the vendor file, taking
  // the number offered.
  step("Y", kPrintQuestion);
  step("N", "Enter check number [1500] :");
  answer("", kTypePrompt);
  answer("p", kDuePrompt);
  answer("040126", kVendorPrompt);
  enterPayee("Smith Hardware", "12 Elm St", "Oak Park, IL", "60302");
  enterLine("5010", "75.25", "Nails", "");
  answer("", kLinePrompt);
  step(kReturn, kAddQuestion);
  step("Y", kMoreQuestion);
  expectAt(7, 65, "$4,789.25");

  // A manual check declined: its number is offered again.
  step("Y", kPrintQuestion);
  step("N", "Enter check number [1501] :");
  answer("", kTypePrompt);
  answer("", kDuePrompt);
  answer("", kVendorPrompt);
  answer("ZZZ", kVendorPrompt);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            ">> Vendor ID ZZZ is not in system. Please re-enter.");
  answer("PLUMB", kAccountPrompt);
  answer("9999", kAccountPrompt);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            ">> Account number 9999 is not in system. Please re-enter.");
  enterLine("5010", "5", "x", "");
  answer("", kLinePrompt);
  step(kReturn, kAddQuestion);
  step("N", kMoreQuestion);
  expectAt(7, 65, "$4,789.25");
  step("Y", kPrintQuestion);
  step("N", "Enter check number [1501] :");
  // Without lines there is nothing to add.
  answer("", kTypePrompt);
  answer("", kDuePrompt);
  answer("", kVendorPrompt);
  enterPayee("Nobody", "", "", "");
  step(kReturn, kMoreQuestion);
  step(kReturn, "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end:");

  // Today's list must be produced once; then change and delete, then the
  // accounts payable question.
  step(kReturn, ">> Report must be run at least once.", kMessageRow);
  step("S", "*** TOTALS ***", -1);
  ASSERT_TRUE(session_.waitForText("Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end:",
                                   kPromptRow));
  step(kReturn, "Enter Vendor ID or <Return> to end:");
  // The header rows, written over by the listing, are whole again.
  std::string rule;
  for (int i = 0; i < 79; ++i) rule += "\u2500";
  EXPECT_NE(session_.screen().rows[0].find(" CHANGE/DELETE DISBURSEMENTS "), std::string::npos);
  EXPECT_EQ(session_.screen().trimmedRow(1), rule);
  EXPECT_NE(session_.screen().rows[2].find("Property  "), std::string::npos);
  step(kReturn, "Do you want to post Accounts Payable now (Y/N) ?");
  step("N", "Press <Return> to continue:");
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            ">> Accounts Payable not posted at this time!");
  step(kReturn, kMenuPrompt);
  leave();

  const std::vector<Entry> got = checkEntries();
  ASSERT_EQ(got.size(), 8u) << testing::PrintToString(got);
  const std::int32_t smith = got[0].id;
  const std::int32_t acme = got[1].id;
  EXPECT_NE(smith, acme);
  const std::string smithKey = " Smith Har260315";
  const std::string acmeKey = "AB12      260315";
  const std::vector<Entry> want = {
      {1, smithKey, smith,
       packTexts({"1500", "P", "75.25", "031526", "031526", "N", "Y", "", "Smith Hardware",
                  "12 Elm St", "Oak Park, IL", "60302", "040126", "", ""}) +
           '\x01' + packTexts({"5010", "75.25", "Nails", "OAKS"})},
      // The vendor's name, address and payments are not stored.
      {1, acmeKey, acme,
       packTexts({"", "O", "135.50", "031526", "031526", "Y", "Y", "AB12", "", "", "", "", "031526",
                  "", ""}) +
           '\x03' +
           packTexts({"5010", "100.00", "Inv 1", "OAKS", "5020", "25.50", "Inv 2", "ELMS", "5030",
                      "10.00", "Inv 3", "OAKS"})},
      {2, "260315", std::min(smith, acme), (smith < acme ? smithKey : acmeKey) + '\0'},
      {2, "260315", std::max(smith, acme), (smith < acme ? acmeKey : smithKey) + '\0'},
      {3, "260315", acme, acmeKey + '\0'},
      {3, "260401", smith, smithKey + '\0'},
      {4, "0000001500", smith, smithKey + '\0'},  // the system-printed check has none yet
      {10, "NEXT", 0, packTexts({"1501"})},
  };
  EXPECT_EQ(got, want);
}

TEST_F(EntryTest, ANumberTakenStaysTakenWhenTheTerminalGoesAway) {
  // The check is added with the counter it took its number from, so the
  // run that ends before the entry loop does offers the next number.
  makeData();
  start();
  step("A", kPrintQuestion);
  step("N", "Enter check number [1500] :");
  answer("", kTypePrompt);
  finishCheckToAcme("5010", "12", "Inv 9");
  session_.hangUp();
  ASSERT_TRUE(session_.waitForExit().has_value()) << "the program did not end";

  const std::vector<Entry> got = checkEntries();
  ASSERT_EQ(got.size(), 5u) << testing::PrintToString(got);
  EXPECT_EQ(got[3].key, "0000001500");
  EXPECT_EQ(got[4], (Entry{10, "NEXT", 0, packTexts({"1501"})}));
}

// A manual number the counter cannot follow is refused; one that a check
// of the journal has already is named and taken only when the user says
// so; the number offered next never goes below one used.
TEST_F(EntryTest, ManualNumbersTheCounterCannotFollowOrTheJournalHas) {
  makeData();
  seed({{{{kCheckNumber, "2001"}, {kCheckType, "O"}, {kCheckAmount, "5.00"},
           {kCheckEntryDate, "031026"}, {kCheckLastUpdate, "031026"}, {kCheckPrintStatus, "N"},
           {kCheckPostStatus, "Y"}, {kCheckVendorId, "PLUMB"}, {kCheckDueDate, "031026"}},
          {line("5010", "5.00", "Old", "OAKS")}}});
  start();
  step("A", kPrintQuestion);
  step("N", "Enter check number [1500] :");
  answer("9999999999", "Enter check number [1500] :");
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            ">> Check number 9999999999 is too high: the highest is 2147483646.");
  answer("2001", "Use this check number again? (Y/N):");
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            ">> Check number 2001 is already in the journal");
  step("N", "Enter check number [1500] :");
  answer("2001", "Use this check number again? (Y/N):");
  step("Y", kTypePrompt);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow), "Press '?' for help");
  expectAt(3, 14, "2001");
  finishCheckToAcme("5010", "12", "Inv 9");

  // After 2001 the next number is 2002; a lower number typed then does not
  // take the counter back.
  step("Y", kPrintQuestion);
  step("N", "Enter check number [2002] :");
  answer("1200", kTypePrompt);
  finishCheckToAcme("5010", "3", "Inv 10");
  step("Y", kPrintQuestion);
  step("N", "Enter check number [2002] :");
  session_.hangUp();
  ASSERT_TRUE(session_.waitForExit().has_value()) << "the program did not end";

  std::vector<std::string> numbered;
  for (const Entry& e : checkEntries()) {
    if (e.index == 4 || e.index == 10) numbered.push_back(e.key);
  }
  EXPECT_EQ(numbered,
            (std::vector<std::string>{"0000001200", "0000002001", "0000002001", "NEXT"}));
  EXPECT_EQ(checkEntries().back(), (Entry{10, "NEXT", 0, packTexts({"2002"})}));
}

// A line to a property without a record of its account could not be
// posted: it is refused with the account and the property named, and asked
// again from its account, at entry and in the change of lines.
TEST_F(EntryTest, ALineWhosePropertyHasNoRecordOfTheAccountIsAskedAgain) {
  makeData();
  ASSERT_TRUE(data_->removeEntry("ledgera.fle", 2, "ELMS      5020"));
  constexpr std::string_view kRefused =
      ">> Account 5020 has no record for property ELMS. Please re-enter.";
  start();
  step("A", kPrintQuestion);
  step("Y", kTypePrompt);
  answer("", kDuePrompt);
  answer("", kVendorPrompt);
  answer("AB12", kAccountPrompt);
  answer("5020", kAmountPrompt);
  answer("10", kDescriptionPrompt);
  answer("Soap", kPropertyPrompt);
  answer("ELMS", kAccountPrompt);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow), kRefused);
  enterLine("5020", "10", "Soap", "");  // the current property, OAKS, has it
  enterLine("5010", "4", "Tap", "ELMS");
  answer("", kLinePrompt);

  // Line 2 changed to an account ELMS lacks: refused, the line as it was
  // shown meanwhile, and then Return at the account deletes it.
  step("2", "Enter Account # or <Return> to delete:");
  answer("5020", kAmountPrompt);
  answer("7", kDescriptionPrompt);
  answer("Mop", kPropertyPrompt);
  answer("ELMS", "Enter Account # or <Return> to delete:");
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow), kRefused);
  expectAt(10, 0, "2 -     5010  REPAIRS");
  expectAt(10, 48, "Tap");
  step(kReturn, kLinePrompt);
  step(kReturn, kAddQuestion);
  step("Y", kMoreQuestion);
  session_.hangUp();
  ASSERT_TRUE(session_.waitForExit().has_value()) << "the program did not end";

  const std::vector<Entry> got = checkEntries();
  ASSERT_FALSE(got.empty());
  const std::string oneLine = std::string("\x01") + packTexts({"5020", "10.00", "Soap", "OAKS"});
  EXPECT_TRUE(got[0].data.ends_with(oneLine)) << testing::PrintToString(got[0].data);
}

}  // namespace
}  // namespace entrytest
