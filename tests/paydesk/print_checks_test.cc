// Printing checks (menu choice F) end to end on a data set made by suite
// init: the test check, a printing pass numbered from the number offered,
// checks selected one by one, the listing of the checks printed and their
// posting; the printer output against golden files, the checks file, the
// counter and the bank's positive-pay file read back afterwards.
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/paydesk/journal_screen_test.h"

namespace disbursetest {
namespace {

constexpr std::string_view kTestPrompt = "Press <P>rint, <T>est, or <S>top:";
constexpr std::string_view kFirstDate = "Enter beginning date or <Return> for today:";
constexpr std::string_view kLastDate = "Enter ending date or <Return> for today:";
constexpr std::string_view kNumberPrompt = "Enter check number [2000] :";
constexpr std::string_view kSelectQuestion = "Select each check (Y/N) ?";
constexpr std::string_view kSelectThis = "Select this check (Y/N) ?";
constexpr std::string_view kBankFile = ">> Positive pay file for the bank: bank/positive-pay-20261222.csv";
constexpr std::string_view kDevicePrompt =
    "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end:";
constexpr std::string_view kPostQuestion = "Do you want to post checks now (Y/N) ?";
constexpr std::string_view kDonePosting = "Done Posting.";
constexpr char kToday[] = "122226";

// The journal on 12/22/26: three checks to print due in December up to
// today, and checks the pass must leave alone.
std::vector<CheckSpec> journal() {
  return {
      // To print, due 12/20: printed first.
      {.entered = "121826",
       .due = "122026",
       .vendor = "V100",
       .lines = {line("5010", "100.00", "INV 11", "P01"), line("5020", "200.50", "INV 12", "P02")}},
      // To print, due 12/21, to a payee outside the vendor file.
      {.entered = "121926",
       .due = "122126",
       .payee = "POST OFFICE, \"MAIN\"",
       .address = "5 ELM ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5030", "7.00", "STAMPS", "P01")}},
      // To print, due today.
      {.entered = "122026",
       .due = "122226",
       .vendor = "B200",
       .lines = {line("5040", "777777.77", "TRIM", "P01")}},
      // A manual check, a check printed before and one due after the range.
      {.number = "1950",
       .entered = "121926",
       .due = "122126",
       .print = "N",
       .post = "N",
       .payee = "CITY WATER DEPT",
       .lines = {line("5020", "88.10", "WATER NOV", "P01")}},
      {.number = "1499",
       .entered = "121026",
       .due = "122026",
       .print = "121526",
       .post = "N",
       .vendor = "V100",
       .lines = {line("5010", "40.00", "ROOF", "P02")}},
      {.entered = "122126",
       .due = "123026",
       .vendor = "B200",
       .lines = {line("5010", "12.00", "LATER", "P01")}},
  };
}

class PrintChecks : public JournalScreenTest {
 protected:
  void SetUp() override { makeData(journal(), PRINT_DESCRIPTION); }

  // Menu choice F, up to its first question.
  void choosePrintChecks() {
    step("F", kTestPrompt);
    EXPECT_EQ(session_->screen().reversedText(0), " PRINT CHECKS ");
  }
  // From P at the first question to the first check number, with the range
  // from 12/01/26 to today.
  void startPass() {
    step("P", kFirstDate);
    step("120126" + std::string(kReturn), kLastDate);
    step(kReturn, kNumberPrompt);
  }

  // Number, print status and last update of every check, by primary key.
  std::vector<std::vector<std::string>> checkStates() const {
    std::vector<std::vector<std::string>> states;
    for (const Entry& e : readIndex(data().file("checksa.fle"), 1)) {
      states.push_back({std::string(fieldAt(e.data, 1)), std::string(fieldAt(e.data, 6)),
                        std::string(fieldAt(e.data, 7))});
    }
    return states;
  }

  std::vector<std::string> keysOf(int index) const {
    std::vector<std::string> keys;
    for (const Entry& e : readIndex(data().file("checksa.fle"), index)) keys.push_back(e.key);
    return keys;
  }
};

TEST_F(PrintChecks, PrintListAndPost) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  step("T", kTestPrompt);  // the test check, and the question again
  startPass();
  step(kReturn, kSelectQuestion);
  step("N", kBankFile, kMessageRow);
  step(kReturn, kDevicePrompt);
  EXPECT_EQ(session_->screen().reversedText(0), " LIST DISBURSEMENTS ");
  step("P", kDevicePrompt);
  step(kReturn, kPostQuestion);
  step("Y", kDonePosting, kMessageRow);
  step(kReturn, kMainPrompt);
  leave();

  expectGolden(printed(), "print_run_9020.txt");
  EXPECT_EQ(data().entry("checksa.fle", 10, "NEXT"), std::string("2003\0", 5));
  // By payee: the pass numbered the three in due-date order and dated them;
  // posting dated every check printed or written by hand that was to post.
  EXPECT_EQ(checkStates(), (std::vector<std::vector<std::string>>{
                               {"1950", "N", "N"},
                               {"2001", kToday, kToday},
                               {"2002", kToday, kToday},
                               {"", "Y", "Y"},
                               {"1499", "121526", "N"},
                               {"2000", kToday, kToday},
                           }));
  EXPECT_EQ(keysOf(4), (std::vector<std::string>{"0000001499", "0000001950", "0000002000",
                                                 "0000002001", "0000002002"}));

  // The bank's file: header, the three checks, trailer; a payee with a
  // comma and quotes quoted as CSV does.
  EXPECT_EQ(readFile(data().file("bank/positive-pay-20261222.csv")),
            "H,000123456789,122226,3,778085.27\r\n"
            "000123456789,2000,122226,300.50,ACME SUPPLY CO,I\r\n"
            "000123456789,2001,122226,7.00,\"POST OFFICE, \"\"MAIN\"\"\",I\r\n"
            "000123456789,2002,122226,777777.77,BOLT ELECTRIC,I\r\n"
            "T,000123456789,122226,3,778085.27\r\n");
}

}  // namespace
}  // namespace disbursetest
