// The disbursement listing as the user runs it: every report type printed
// through paydesk's report menu (and the listings run from outside the
// menu, through the journal driver) and held against golden files; the
// page rules of the printer, continuous forms and the screen; the stop;
// and the must-run-once rule.
#include <ostream>
#include <string>
#include <vector>

#include "tests/paydesk/journal_screen_test.h"

namespace disbursetest {
namespace {

constexpr std::string_view kTypePrompt = "Enter Type of Report or <Return> to End:";
constexpr std::string_view kDevicePrompt =
    "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end:";
constexpr std::string_view kRunOnce = ">> Report must be run at least once.";
constexpr std::string_view kNoPrinter = ">> Printer could not be opened.";

std::vector<DistributionLine> nineLines() {
  std::vector<DistributionLine> lines;
  for (int i = 1; i <= 9; ++i) {
    lines.push_back(line(i % 2 == 1 ? "5010" : "5020", std::to_string(i * 10) + ".00",
                         "UNIT " + std::to_string(i) + " WORK", i <= 5 ? "P01" : "P02"));
  }
  return lines;
}

// The journal of 12/22/26: checks in every print and post status, to known
// vendors and to payees outside the vendor file, numbered, unnumbered and
// automatic, one with nine lines and one with none, and three due around
// the turn of the century and in 2010.
std::vector<CheckSpec> journal() {
  return {
      {.entered = "120126",
       .due = "121526",
       .vendor = "V100",
       .lines = {line("5010", "100.00", "INV 1001", "P01"),
                 line("5020", "50.25", "INV 1002", "P02")}},
      {.number = "1500",
       .type = "P",
       .entered = "120526",
       .due = "120526",
       .print = "N",
       .payee = "SMITH HARDWARE",
       .address = "12 OAK ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5030", "75.00", "PAINT", "P01")}},
      {.number = "1001",
       .entered = "111026",
       .due = "111526",
       .print = "121026",
       .post = "A121026",
       .vendor = "B200",
       .lines = {line("5010", "20.00", "SERVICE CALL", "P01"),
                 line("5020", "30.00", "METER", "P01"), line("5040", "45.50", "HEDGES", "P02")}},
      {.number = "1002",
       .entered = "100126",
       .due = "100126",
       .print = "100526",
       .post = "100626",
       .vendor = "V100",
       .cleared = "Y",
       .lines = {line("5030", "12.00", "FILTERS", "P02")}},
      {.number = "1501",
       .entered = "122226",
       .due = "122226",
       .print = "N",
       .post = "N",
       .payee = "CITY WATER DEPT",
       .address = "300 MAIN ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5020", "88.10", "WATER NOV", "P01")}},
      {.entered = "122226", .due = "010527", .vendor = "V100", .lines = nineLines()},
      {.entered = "122226", .due = "122026", .vendor = "B200"},
      {.number = "A100",
       .entered = "112026",
       .due = "112526",
       .print = "120126",
       .post = "120226",
       .vendor = "B200",
       .lines = {line("5040", "60.00", "MULCH", "P01")}},
      {.entered = "121599",
       .due = "122099",
       .vendor = "V100",
       .lines = {line("5010", "15.00", "OLD INVOICE", "P01")}},
      {.entered = "122899",
       .due = "010500",
       .payee = "OLD MILL LUMBER",
       .address = "9 MILL RD",
       .city = "PEORIA, IL",
       .zip = "61602",
       .lines = {line("5030", "22.00", "LUMBER", "P02")}},
      {.entered = "021510",
       .due = "030110",
       .vendor = "B200",
       .lines = {line("5040", "33.00", "SPRING CLEANUP", "P01")}},
      {.entered = "120826",
       .due = "121026",
       .post = "A120926",
       .vendor = "B200",
       .lines = {line("5010", "40.00", "WIRING", "P01"), line("5020", "5.00", "PERMIT", "P01")}},
  };
}

class Reports : public JournalScreenTest {
 protected:
  void SetUp() override { makeData(journal()); }

  // From paydesk's main menu: the report menu, the type and the answers to
  // its range questions (typed ahead), then a listing on each device.
  void list(char type, std::string_view answers, std::string_view devices) {
    start(PAYDESK_PROGRAM, {}, kMainPrompt);
    step("D", kTypePrompt);
    step(std::string(1, type) + std::string(answers), kDevicePrompt);
    for (char device : devices) step(std::string(1, device), kDevicePrompt);
  }

  // Return at the device question, at the report menu and at the main menu.
  void leaveReports() {
    step(kReturn, kTypePrompt);
    step(kReturn, kMainPrompt);
    leave();
  }
};

struct GoldenCase {
  const char* name;
  char type;
  const char* answers;  // to the range questions
  const char* golden;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class EachType : public Reports, public ::testing::WithParamInterface<GoldenCase> {};

// Each type on the printer. The golden files were checked line by line
// against the report's templates.
TEST_P(EachType, OnThePrinter) {
  const GoldenCase& c = GetParam();
  list(c.type, c.answers, "P");
  leaveReports();
  expectGolden(printed(), c.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, EachType,
    ::testing::Values(
        // Entered 12/01 to 12/22: a nine-line check breaks the page.
        GoldenCase{"AllDisbursements", 'A', "120126\r122226\r", "type_a_printer.txt"},
        // Return at the first date: entered today.
        GoldenCase{"ToBePosted", 'B', "\r", "type_b_printer.txt"},
        // Due 11/01 to 12/31; a check posted to accounts payable counts to post.
        GoldenCase{"ToBePrinted", 'C', "110126\r123126\r", "type_c_printer.txt"},
        GoldenCase{"ChecksToBePosted", 'D', "100126\r122226\r", "type_d_printer.txt"},
        // Return at the first number: every numbered check.
        GoldenCase{"ByNumber", 'E', "\r", "type_e_printer.txt"},
        GoldenCase{"NotCleared", 'F', "1000\r1600\r", "type_f_printer.txt"},
        // On 12/22/26: the checks due in 1999, 2000 and 2010 are over 60 days.
        GoldenCase{"AgedPayables", 'G', "", "type_g_printer.txt"},
        // Due 12/15/99 to 01/15/00: 1999 before 2000.
        GoldenCase{"AcrossTheCentury", 'C', "121599\r011500\r", "century_printer.txt"}),
    [](const ::testing::TestParamInfo<GoldenCase>& param) { return param.param.name; });

// Continuous forms: the same list as on the printer without page breaks
// or page numbers, and a form feed after the totals.
TEST_F(Reports, ContinuousFormsTakeNoPageBreak) {
  list('A', "120126\r122226\r", "C");
  leaveReports();
  expectGolden(printed(), "type_a_continuous.txt");
}

// The screen: no page numbers, no form feeds; the totals and four empty
// lines, then the device question again.
TEST_F(Reports, ScreenTakesNoPageNumbers) {
  list('D', "100126\r122226\r", "S");
  const screentest::Screen s = session_->screen();
  EXPECT_TRUE(s.contains("Number of Checks: 2             *** TOTALS ***")) << s.text();
  EXPECT_TRUE(s.contains("Amount:       $170.50")) << s.text();
  EXPECT_EQ(s.trimmedRow(kPromptRow), kDevicePrompt);
  // The totals' closing rule, then the empty lines up to the prompt line.
  EXPECT_EQ(s.trimmedRow(kPromptRow - 2), std::string(79, '=')) << s.text();
  for (int row : {kPromptRow - 1, kRow22, kMessageRow}) {
    EXPECT_EQ(s.trimmedRow(row), "") << "row " << row << "\n" << s.text();
  }
  const std::string& out = session_->output();
  EXPECT_NE(out.find("12/22/26"), std::string::npos);
  EXPECT_EQ(out.find("page"), std::string::npos);
  EXPECT_EQ(out.find('\f'), std::string::npos);
  EXPECT_EQ(out.find("REPORT CONTINUED"), std::string::npos);
  leaveReports();
  EXPECT_EQ(printed(), "") << "nothing goes to the printer";
}

// S and Return while the list runs end it without totals; the device
// question comes back and the next answer lists again in full.
TEST_F(Reports, StopEndsTheListWithoutTotals) {
  list('A', "120126\r122226\r", "");
  step("PS\r", kDevicePrompt);
  EXPECT_EQ(printed().find("TOTALS"), std::string::npos);
  expectGolden(printed(), "stopped_printer.txt");
  step("P", kDevicePrompt);
  leaveReports();
  EXPECT_NE(printed().find("*** TOTALS ***"), std::string::npos);
}

// The runs from outside the menu refuse to end before one list was made.
struct RunOnceCase {
  const char* name;
  std::vector<std::string> args;
  const char* golden;
};

void PrintTo(const RunOnceCase& c, std::ostream* os) { *os << c.name; }

class RunOnce : public Reports, public ::testing::WithParamInterface<RunOnceCase> {};

TEST_P(RunOnce, RefusesReturnUntilListed) {
  const RunOnceCase& c = GetParam();
  start(JOURNAL_DRIVER, c.args, kDevicePrompt);
  EXPECT_TRUE(session_->screen().contains("LIST DISBURSEMENTS"));
  step(kReturn, kRunOnce, kMessageRow);
  EXPECT_EQ(session_->screen().reversedText(kMessageRow), " " + std::string(kRunOnce) + " ");
  step("P", kDevicePrompt);
  leave();  // Return now ends the run
  expectGolden(printed(), c.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, RunOnce,
    ::testing::Values(
        // After check entry: today's entries.
        RunOnceCase{"EnteredToday", {"entered"}, "entered_today_printer.txt"},
        // After check printing: the numbers printed.
        RunOnceCase{"JustPrinted", {"printed", "1001", "1500"}, "just_printed_printer.txt"}),
    [](const ::testing::TestParamInfo<RunOnceCase>& param) { return param.param.name; });

// A printer that cannot be opened lists nothing, and one that fails while
// the job is written is said so with its cause; neither counts as the list
// that must be made once, so the run from outside the menu still refuses
// to end until one was made.
TEST_F(Reports, APrinterThatFailsIsNoRun) {
  struct Case {
    std::string printer;
    const char* message;
  } cases[] = {
      {data().file("no-such-folder/printed.txt"), kNoPrinter.data()},
      {"|false", ">> Printer error: the printer command ended with status 1"},
      {"|cat >/dev/full", ">> Printer error: the printer command ended with status 1"},
      {"/dev/full", ">> Printer error: writing to /dev/full failed: no space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    printerDestination_ = c.printer;
    start(JOURNAL_DRIVER, {"entered"}, kDevicePrompt);
    step("P", c.message, kMessageRow);
    EXPECT_EQ(session_->screen().reversedText(kMessageRow), " " + std::string(c.message) + " ");
    // The message comes before the prompt is drawn again, so wait for both.
    EXPECT_TRUE(session_->waitUntil([](const screentest::Screen& s) {
      return s.trimmedRow(kPromptRow) == kDevicePrompt;
    })) << session_->screen().text();
    step(kReturn, kRunOnce, kMessageRow);
    step("S", "*** TOTALS ***", kAnyRow);
    EXPECT_TRUE(session_->waitUntil([](const screentest::Screen& s) {
      return s.trimmedRow(kPromptRow) == kDevicePrompt && s.contains("*** TOTALS ***");
    })) << session_->screen().text();
    leave();
  }
}

// The bank reconciliation's list: one line per numbered check printed or
// written by hand and not cleared, its total left for the summary, and the
// page for the summary begun after the form feed.
TEST_F(Reports, ReconciliationListAndItsTotal) {
  start(JOURNAL_DRIVER, {"reconcile"}, kDevicePrompt);
  step("P", "NOT CLEARED 318.60", kRow22);  // 95.50 + 75.00 + 88.10 + 60.00
  step("S", "NOT CLEARED 318.60", kRow22);
  leave();
  expectGolden(printed(), "reconciliation_printer.txt");
}

}  // namespace
}  // namespace disbursetest
