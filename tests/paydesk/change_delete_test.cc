// "Change/Delete Disbursements" and "Change/Delete Permanent" in the real
// program on checks written into the data set: the search, next and
// previous, a change saved (keys moved, cash in bank kept current) and one
// declined, a delete; permanent-only browsing and its reset.
#include <string>
#include <string_view>
#include <vector>

#include "tests/paydesk/entry_session.h"

namespace entrytest {
namespace {

constexpr std::string_view kSearchPrompt = "Enter Vendor ID or <Return> to end:";
constexpr std::string_view kDatePrompt = "Enter date of disbursement:";
constexpr std::string_view kActionPrompt =
    "Enter <N>ext, <P>rev, <C>hange, <D>elete, or <Return> to quit:";
constexpr std::string_view kLinePrompt = "Enter Number to change or <Return> if done:";
constexpr std::string_view kNumberPrompt = "Enter new check number or <Return> for no change:";
constexpr std::string_view kPrintQuestion = "Is this check to be printed by the system? (Y/N):";
constexpr std::string_view kPostQuestion = "Is this check to be posted? (Y/N):";
constexpr std::string_view kDuePrompt = "Enter new date due or <Return> for no change:";
constexpr std::string_view kTypePrompt = "Enter <O>netime, <P>ermanent or <Return> for no change:";
constexpr std::string_view kSaveQuestion = "Enter 'Y' to save your change or 'N' to quit:";

// In payee order: Smith Hardware (no vendor), AB12, PLUMB. Smith and AB12
// count against cash in bank; PLUMB is "Dont Post". Smith has cleared the
// bank; PLUMB's cleared field holds a text that is not "Y", so it has not.
std::vector<SeedCheck> threeChecks() {
  return {
      {{{1, "1400"},
        {2, "P"},
        {3, "75.25"},
        {4, "031026"},
        {5, "031026"},
        {6, "N"},
        {7, "Y"},
        {9, "Smith Hardware"},
        {10, "12 Elm St"},
        {11, "Oak Park, IL"},
        {12, "60302"},
        {13, "040126"},
        {15, "Y"}},
       {line("5010", "75.25", "Nails", "OAKS")}},
      {{{2, "O"},
        {3, "150.00"},
        {4, "031126"},
        {5, "031126"},
        {6, "Y"},
        {7, "Y"},
        {8, "AB12"},
        {13, "040126"}},
       {line("5010", "100.00", "Inv 1", "OAKS"), line("5020", "50.00", "Inv 2", "ELMS")}},
      {{{2, "P"},
        {3, "40.00"},
        {4, "031226"},
        {5, "031226"},
        {6, "Y"},
        {7, "N"},
        {8, "PLUMB"},
        {13, "040126"},
        {15, "YES"}},
       {line("5030", "40.00", "Water", "OAKS")}},
  };
}

class ChangeDeleteTest : public EntrySessionTest {
 protected:
  void SetUp() override {
    makeData();
    seed(threeChecks());
    start();
  }
  // From the search question to the check found.
  void search(std::string_view id) {
    answer(id, kDatePrompt);
    answer("", kActionPrompt);
  }
  std::string payeeShown() {
    const std::string name = session_.screen().trimmedRow(4).substr(0, 38);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
};

TEST_F(ChangeDeleteTest, ChangeSavedDeclinedAndDelete) {
  step("B", kSearchPrompt);
  EXPECT_NE(session_.screen().rows[0].find(" CHANGE/DELETE DISBURSEMENTS "), std::string::npos);
  expectAt(7, 65, "$4,774.75");
  step("?", "Notes on Entering Vendor ID", 10);
  expectAt(10, 26, "Notes on Entering Vendor ID");
  answer("AB12", kDatePrompt);
  for (int r = 10; r <= 18; ++r) EXPECT_EQ(session_.screen().trimmedRow(r), "") << "row " << r;
  answer("", kActionPrompt);
  // The vendor's name and payments come from the vendor file.
  expectAt(4, 0, "Payee:  ACME SUPPLY");
  expectAt(4, 54, "$1,200.00");
  expectAt(3, 38, "One time");
  expectAt(2, 0, "Last Update  03/11/26 ");
  expectAt(2, 24, "Entered  03/11/26 ");
  expectAt(10, 0, "2 -     5020  SUPPLIES");

  // Line 2 deleted, a number given, not to be printed nor posted, a new
  // due date, a wrong type refused.
  step("C", kLinePrompt);
  step("2", "Enter Account # or <Return> to delete:");
  step(kReturn, kLinePrompt);
  EXPECT_EQ(session_.screen().trimmedRow(10), "                                 -------------");
  expectAt(11, 19, "Check Amount:       $100.00");
  step(kReturn, kNumberPrompt);
  answer("1777", kPrintQuestion);
  step("N", kPostQuestion);
  step("N", kDuePrompt);
  answer("050126", kTypePrompt);
  answer("x", kTypePrompt);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow), "Check type must be either 'O' or 'P'");
  answer("", kSaveQuestion);
  step("Y", kActionPrompt);
  expectAt(3, 14, "1777");
  expectAt(3, 71, "05/01/26");
  expectAt(5, 54, "Manual Check");
  expectAt(6, 53, "Dont Post");
  expectAt(2, 0, "Last Update  03/15/26 ");
  expectAt(7, 65, "$4,924.75");  // "To Post" -> "Dont Post" gives its 150.00 back

  // The check before it is deleted: its amount is counted no more.
  step("P", "Smith Hardware", 4);
  expectAt(3, 14, "1400");
  step("D", "Enter 'Y' to delete record or 'N' to quit:");
  step("Y", ">> No more records.", kMessageRow);
  expectAt(7, 65, "$5,000.00");
  EXPECT_EQ(session_.screen().trimmedRow(4),
            "Payee:                                  YTD Payments:");
  step("C", ">> No current record.", kMessageRow);

  // A change declined shows the stored check again.
  step("N", "ACME SUPPLY", 4);
  step("C", kLinePrompt);
  step(kReturn, kNumberPrompt);
  answer("", kPrintQuestion);
  step("Y", kPostQuestion);
  step("Y", kDuePrompt);
  answer("060126", kTypePrompt);
  expectAt(3, 71, "06/01/26");
  answer("", kSaveQuestion);
  step("N", ">> Note! Changes not saved!!", kMessageRow);
  ASSERT_TRUE(session_.waitForText("05/01/26", 3));
  expectAt(5, 54, "Manual Check");
  expectAt(6, 53, "Dont Post");
  expectAt(7, 65, "$5,000.00");
  step(kReturn, kSearchPrompt);
  step(kReturn, kMenuPrompt);
  leave();

  const std::vector<Entry> got = checkEntries();
  ASSERT_EQ(got.size(), 8u) << testing::PrintToString(got);
  const std::int32_t acme = got[0].id;
  const std::int32_t plumb = got[1].id;
  const std::string acmeKey = "AB12      260311";
  const std::string plumbKey = "PLUMB     260312";
  const std::vector<Entry> want = {
      {1, acmeKey, acme,
       packTexts({"1777", "O", "100.00", "031126", "031526", "N", "N", "AB12", "", "", "", "",
                  "050126", "", ""}) +
           '\x01' + packTexts({"5010", "100.00", "Inv 1", "OAKS"})},
      {1, plumbKey, plumb, got[1].data},
      {2, "260311", acme, acmeKey + '\0'},
      {2, "260312", plumb, plumbKey + '\0'},
      {3, "260401", plumb, plumbKey + '\0'},
      {3, "260501", acme, acmeKey + '\0'},
      {4, "0000001777", acme, acmeKey + '\0'},
      {10, "NEXT", 0, packTexts({"1778"})},  // past the number given
  };
  EXPECT_EQ(got, want);
}

TEST_F(ChangeDeleteTest, PermanentOnlySkipsOneTimeChecksUntilTheNextChoice) {
  step("C", kSearchPrompt);
  EXPECT_NE(session_.screen().rows[0].find(" CHANGE/DELETE PERMANENT "), std::string::npos);
  // A blank before every payee: the search starts at the first check.
  search(" ");
  EXPECT_EQ(payeeShown(), "Payee:  Smith Hardware");
  expectAt(7, 0, "Check Cleared: Yes");
  step("N", "RIVER PLUMBING", 4);
  expectAt(7, 0, "Check Cleared: No ");
  step("P", "Smith Hardware", 4);
  step("P", ">> No more records.", kMessageRow);
  step(kReturn, kSearchPrompt);
  // A search that lands on a one-time check goes on to the next permanent.
  search("AB12");
  EXPECT_EQ(payeeShown(), "Payee:  RIVER PLUMBING");
  step(kReturn, kSearchPrompt);
  step(kReturn, kMenuPrompt);

  step("B", kSearchPrompt);
  search(" ");
  EXPECT_EQ(payeeShown(), "Payee:  Smith Hardware");
  step("N", "ACME SUPPLY", 4);
  step(kReturn, kSearchPrompt);
  step(kReturn, kMenuPrompt);
  leave();
}

// A new number typed here gets the checks it gets at entry: one the counter
// cannot follow is refused, one another check has is named and asked
// about, and the check's own number is no question. A number at or above
// the counter moves the counter past it, stored with the check, so check
// entry offers the number after it.
TEST_F(ChangeDeleteTest, ANewNumberIsCheckedAsAtEntryAndMovesTheCounterPastIt) {
  step("B", kSearchPrompt);
  search("AB12");
  step("C", kLinePrompt);
  step(kReturn, kNumberPrompt);
  answer("9999999999", kNumberPrompt);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            ">> Check number 9999999999 is too high: the highest is 2147483646.");
  answer("1400", "Use this check number again? (Y/N):");
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow),
            ">> Check number 1400 is already in the journal");
  step("N", kNumberPrompt);
  answer("2500", kPrintQuestion);
  step("Y", kPostQuestion);
  step("Y", kDuePrompt);
  answer("", kTypePrompt);
  answer("", kSaveQuestion);
  step("Y", kActionPrompt);
  expectAt(3, 14, "2500");

  step("P", "Smith Hardware", 4);
  step("C", kLinePrompt);
  step(kReturn, kNumberPrompt);
  answer("1400", kPrintQuestion);
  step("Y", kPostQuestion);
  step("Y", kDuePrompt);
  answer("", kTypePrompt);
  answer("", kSaveQuestion);
  step("Y", kActionPrompt);
  step(kReturn, kSearchPrompt);
  step(kReturn, kMenuPrompt);

  step("A", kPrintQuestion);
  step("N", "Enter check number [2501] :");
  session_.hangUp();
  ASSERT_TRUE(session_.waitForExit().has_value()) << "the program did not end";

  std::vector<std::string> numbered;
  for (const Entry& e : checkEntries()) {
    if (e.index == 4 || e.index == 10) numbered.push_back(e.key + " " + std::string(fieldAt(e.data, 1)));
  }
  EXPECT_EQ(numbered, (std::vector<std::string>{"0000001400  Smith Har260310",
                                                "0000002500 AB12      260311", "NEXT 2501"}));
}

}  // namespace
}  // namespace entrytest
