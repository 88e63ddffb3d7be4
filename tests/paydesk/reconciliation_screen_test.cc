// Bank reconciliation (menu choice I) in the real program: the walk by
// check number with the cleared marks it stores, the offer to post checks
// first, a starting number, the three amounts, the listing and summary on
// the screen and on the printer (held against a golden file), the printer
// refusing a job, and the user's property handed on when the cash walk over
// the properties ends the run.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "posting/posting_keys.h"
#include "records/records.h"
#include "tests/paydesk/journal_screen_test.h"

namespace disbursetest {
namespace {

constexpr std::string_view kPostFirst = "All checks should be posted before trying to reconcile.";
constexpr std::string_view kPostQuestion = "Do you want to post checks now (Y/N) ?";
constexpr std::string_view kStartPrompt = "Enter starting check number or <Return> for first:";
constexpr std::string_view kReceived = "Was this check received (Y/N) ?";
constexpr std::string_view kChargesPrompt = "Enter total bank charges:";
constexpr std::string_view kInterestPrompt = "Enter total interest:";
constexpr std::string_view kDepositsPrompt = "Enter total unrecorded deposits:";
constexpr std::string_view kDevicePrompt =
    "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end:";
constexpr char kToday[] = "122226";

// Numbered checks in every state the walk tells apart, and one still to be
// printed without a number. Cash on the books: 10000.00 (P01) + 8000.00
// (P02).
std::vector<CheckSpec> bankJournal() {
  return {
      {.number = "1001",  // printed and posted: offered
       .entered = "120926",
       .due = "121026",
       .print = "121026",
       .post = "121226",
       .vendor = "B200",
       .lines = {line("5010", "95.50", "SERVICE CALL", "P01")}},
      {.number = "1002",  // cleared last month: passed over
       .entered = "110126",
       .due = "110526",
       .print = "110526",
       .post = "110626",
       .vendor = "V100",
       .cleared = "Y",
       .lines = {line("5030", "12.00", "FILTERS", "P02")}},
      {.number = "1500",  // manual, posted: offered
       .entered = "121526",
       .due = "121526",
       .print = "N",
       .post = "121826",
       .payee = "SMITH HARDWARE",
       .address = "12 OAK ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5030", "75.00", "PAINT", "P01")}},
      {.number = "1501",  // manual, not to post: offered
       .entered = "121926",
       .due = "121926",
       .print = "N",
       .post = "N",
       .payee = "CITY WATER DEPT",
       .address = "300 MAIN ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5020", "88.10", "WATER NOV", "P01")}},
      {.number = "1999",  // numbered but still to be printed: not offered
       .entered = "122126",
       .due = "123026",
       .vendor = "B200",
       .lines = {line("5040", "44.00", "TRIM", "P02")}},
      {.number = "2000",  // printed, still to post: offered
       .entered = "121826",
       .due = "122026",
       .print = "122026",
       .vendor = "V100",
       .lines = {line("5010", "300.00", "ROOF", "P01")}},
      {.entered = "122226",  // to be printed: no number, never offered
       .due = "122826",
       .vendor = "V100",
       .lines = {line("5010", "600.00", "INV 12", "P01")}},
  };
}

using Fields = std::vector<std::string>;

class Reconcile : public JournalScreenTest {
 protected:
  void SetUp() override { makeData(bankJournal()); }

  // From the main menu to the starting number, answering the offer to post.
  void begin(char post) {
    start(PAYDESK_PROGRAM, {}, kMainPrompt);
    step("I", kPostQuestion);
    EXPECT_EQ(session_->screen().reversedText(0), " RECONCILE BANK STATEMENT ");
    EXPECT_EQ(session_->screen().trimmedRow(kMessageRow), kPostFirst);
    if (post == 'Y') {
      step("Y", kPressReturn);
      EXPECT_EQ(session_->screen().trimmedRow(kMessageRow), "Done Posting.");
      step(kReturn, kStartPrompt);
    } else {
      step("N", kStartPrompt);
    }
    // What the message line showed before the starting number stays there.
    EXPECT_EQ(session_->screen().trimmedRow(kMessageRow),
              post == 'Y' ? std::string_view("Done Posting.") : kPostFirst);
  }

  // The check now offered has this number and payee; answers it.
  void answerCheck(std::string_view number, std::string_view payee, std::string_view answer,
                   std::string_view next) {
    const std::string row3 = session_->screen().trimmedRow(3);
    EXPECT_EQ(row3.substr(0, 14 + number.size()), "Check Number: " + std::string(number));
    EXPECT_EQ(session_->screen().trimmedRow(4).substr(8, payee.size()), payee);
    step(answer, next);
  }

  // The three amounts, up to the device question.
  void amounts(std::string_view charges, std::string_view interest, std::string_view deposits) {
    step(std::string(charges) + "\r", kInterestPrompt);
    step(std::string(interest) + "\r", kDepositsPrompt);
    step(std::string(deposits) + "\r", kDevicePrompt);
  }

  // The screen row that begins with the label, trailing blanks dropped.
  std::string rowOf(std::string_view label) const {
    for (int row = 0; row < 25; ++row) {
      const std::string text = session_->screen().trimmedRow(row);
      if (text.starts_with(label)) return text;
    }
    return "<no row " + std::string(label) + ">";
  }

  // The checks by number: number, last update and cleared mark.
  std::vector<Fields> numbered() const {
    std::vector<Fields> all;
    for (const Entry& e : readIndex(data().file("checksa.fle"), 1)) {
      all.push_back({std::string(fieldAt(e.data, kCheckNumber)),
                     std::string(fieldAt(e.data, kCheckLastUpdate)),
                     std::string(fieldAt(e.data, kCheckPostStatus)),
                     std::string(fieldAt(e.data, kCheckCleared))});
    }
    std::sort(all.begin(), all.end());
    return all;
  }
};

TEST_F(Reconcile, MarkingClearedChecksThenTheScreenAndThePrinter) {
  begin('N');
  step(kReturn, kReceived);
  answerCheck("1001", "BOLT ELECTRIC", "Y", kReceived);
  answerCheck("1500", "SMITH HARDWARE", "N", kReceived);
  answerCheck("1501", "CITY WATER DEPT", "Y", kReceived);
  answerCheck("2000", "ACME SUPPLY CO", "N", kChargesPrompt);
  amounts("15.00", "3.50", "400.00");

  step("S", kDevicePrompt);
  EXPECT_EQ(rowOf("Cash on books"), "Cash on books            $18,000.00");
  EXPECT_EQ(rowOf("Checks not cleared"), "Checks not cleared          $375.00");
  EXPECT_EQ(rowOf("Bank charges"), "Bank charges                 $15.00");
  EXPECT_EQ(rowOf("Bank interest"), "Bank interest                 $3.50");
  EXPECT_EQ(rowOf("Unrecorded deposits"), "Unrecorded deposits         $400.00");
  EXPECT_EQ(rowOf("Bank balance"), "Bank balance             $17,963.50");
  // A listing stopped with S and Return has only part of the checks not
  // cleared: no summary is made from it.
  step("SS\r", kDevicePrompt);
  EXPECT_TRUE(session_->screen().contains("Press <Space Bar> to continue or <Return> to end:"));
  EXPECT_EQ(rowOf("Cash on books"), "<no row Cash on books>");
  step("P", kDevicePrompt);
  step(kReturn, kMainPrompt);
  leave();

  expectGolden(printed(), "reconcile_bank_printer.txt");
  EXPECT_EQ(data().handOver("CURPROP"), "P01") << "the cash walk gives the property back";
  EXPECT_EQ(numbered(), (std::vector<Fields>{{"", "122226", "Y", ""},
                                             {"1001", kToday, "121226", "Y"},
                                             {"1002", "110126", "110626", "Y"},
                                             {"1500", "121526", "121826", ""},
                                             {"1501", kToday, "N", "Y"},
                                             {"1999", "122126", "Y", ""},
                                             {"2000", "121826", "Y", ""}}));

  // The checks answered N are offered again next time, and only they.
  begin('N');
  step(kReturn, kReceived);
  answerCheck("1500", "SMITH HARDWARE", "N", kReceived);
  answerCheck("2000", "ACME SUPPLY CO", "N", kChargesPrompt);
  amounts("", "", "");
  step(kReturn, kMainPrompt);
  leave();
}

TEST_F(Reconcile, PostingFirstAndStartingAtANumber) {
  begin('Y');
  // Only the checks from 2000 on; Return at the three amounts.
  step("2000\r", kReceived);
  answerCheck("2000", "ACME SUPPLY CO", "N", kChargesPrompt);
  amounts("", "", "");
  step("S", kDevicePrompt);
  // The check posting paid 2000 out of P01's cash; every check not cleared
  // is counted, whatever the starting number.
  EXPECT_EQ(rowOf("Cash on books"), "Cash on books            $17,700.00");
  EXPECT_EQ(rowOf("Checks not cleared"), "Checks not cleared          $558.60");
  EXPECT_EQ(rowOf("Bank charges"), "Bank charges                  $0.00");
  EXPECT_EQ(rowOf("Bank balance"), "Bank balance             $18,258.60");
  step(kReturn, kMainPrompt);
  leave();

  EXPECT_EQ(numbered(), (std::vector<Fields>{{"", "122226", "Y", ""},
                                             {"1001", "120926", "121226", ""},
                                             {"1002", "110126", "110626", "Y"},
                                             {"1500", "121526", "121826", ""},
                                             {"1501", "121926", "N", ""},
                                             {"1999", "122126", "Y", ""},
                                             {"2000", kToday, kToday, ""}}));
}

TEST_F(Reconcile, APrinterThatRefusesTheJob) {
  struct Case {
    const char* printer;
    const char* message;
  } cases[] = {
      {"printer-dir", ">> Printer could not be opened."},
      {"|cat >/dev/null; exit 3", ">> Printer error: the printer command ended with status 3"},
  };
  ASSERT_TRUE(std::filesystem::create_directory(data().file("printer-dir")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    printerFile_ = c.printer;
    begin('N');
    step("99999\r", kChargesPrompt);  // no check from there on
    amounts("", "", "");
    step("P", kDevicePrompt);
    EXPECT_EQ(session_->screen().trimmedRow(kMessageRow), " " + std::string(c.message));
    step(kReturn, kMainPrompt);
    leave();
  }
}

TEST_F(Reconcile, AFaultInTheCashWalkHandsTheUsersPropertyOn) {
  ASSERT_TRUE(data().removeEntry("ledgera.fle", 2, accountKey("P02", "1010")));
  begin('N');
  step("99999\r", kChargesPrompt);
  amounts("", "", "");
  step("S", "Press <Return> to continue:", kAnyRow);
  EXPECT_NE(session_->screen().text().find("Error in locating account total. Account = 1010."),
            std::string::npos)
      << session_->screen().text();
  session_->send(kReturn);
  auto status = session_->waitForExit();
  ASSERT_TRUE(status.has_value()) << session_->screen().text();
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(data().handOver("CURPROP"), "P01");
}

}  // namespace
}  // namespace disbursetest
