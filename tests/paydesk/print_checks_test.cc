// Printing checks (menu choice F) end to end on a data set made by suite
// init: the test check, a printing pass numbered from the number offered,
// checks selected one by one, the listing of the checks printed and their
// posting; the printer output against golden files, the checks file, the
// counter and the bank's positive-pay file read back afterwards.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/harness/damaged_file.h"
#include "tests/paydesk/journal_screen_test.h"

namespace disbursetest {
namespace {

constexpr std::string_view kTestPrompt = "Press <P>rint, <T>est, or <S>top:";
constexpr std::string_view kFirstDate = "Enter beginning date or <Return> for today:";
constexpr std::string_view kLastDate = "Enter ending date or <Return> for today:";
constexpr std::string_view kNumberPrompt = "Enter check number [2000] :";
constexpr std::string_view kSelectQuestion = "Select each check (Y/N) ?";
constexpr std::string_view kSelectThis = "Select this check (Y/N) ?";
constexpr std::string_view kBankFile =
    ">> Positive pay file for the bank: bank/positive-pay-20261222.csv";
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
  void printAll();
  // From the bank file's message after a pass to the main menu: the
  // checks printed listed once on `device`, and their posting declined.
  void listOnceAndDeclinePosting(const char* device) {
    step(kReturn, kDevicePrompt);
    step(device, kDevicePrompt);
    step(kReturn, kPostQuestion);
    step("N", ">> Checks not posted at this time!", kMessageRow);
    step(kReturn, kMainPrompt);
  }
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

// Select each check: every check to print is shown on the check screen;
// only those confirmed are printed (here the first and the third), numbered
// without gaps.
TEST_F(PrintChecks, SelectEachCheck) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  startPass();
  step(kReturn, kSelectQuestion);
  step("Y", kSelectThis);
  EXPECT_EQ(session_->screen().reversedText(0), " SELECT CHECKS TO PRINT ");
  EXPECT_NE(session_->screen().trimmedRow(4).find("ACME SUPPLY CO"), std::string::npos);
  // Cash in bank: P01's 10000.00, less each check printed.
  EXPECT_NE(session_->screen().trimmedRow(7).find("$10,000.00"), std::string::npos)
      << session_->screen().text();
  step("Y", kSelectThis);
  EXPECT_NE(session_->screen().trimmedRow(4).find("POST OFFICE"), std::string::npos);
  EXPECT_NE(session_->screen().trimmedRow(7).find("$9,699.50"), std::string::npos);
  step("N", kSelectThis);
  EXPECT_NE(session_->screen().trimmedRow(4).find("BOLT ELECTRIC"), std::string::npos);
  step("Y", kBankFile, kMessageRow);
  step(kReturn, kDevicePrompt);
  step(kReturn, ">> Report must be run at least once.", kMessageRow);
  step("S", kDevicePrompt);
  step(kReturn, kPostQuestion);
  step("N", ">> Checks not posted at this time!", kMessageRow);
  step(kReturn, kMainPrompt);
  leave();

  EXPECT_EQ(data().entry("checksa.fle", 10, "NEXT"), std::string("2002\0", 5));
  EXPECT_EQ(checkStates(), (std::vector<std::vector<std::string>>{
                               {"1950", "N", "N"},
                               {"", "Y", "Y"},  // skipped
                               {"2001", kToday, "Y"},
                               {"", "Y", "Y"},  // due after the range
                               {"1499", "121526", "N"},
                               {"2000", kToday, "Y"},
                           }));
  // The check skipped keeps no number.
  EXPECT_EQ(keysOf(4),
            (std::vector<std::string>{"0000001499", "0000001950", "0000002000", "0000002001"}));
}

// The test check, twice, then Stop: the printer has the two test checks and
// not one byte of a data file changed.
TEST_F(PrintChecks, TheTestCheckTouchesNoFile) {
  const char* files[] = {"checksa.fle",  "vendora.fle", "ledgera.fle", "transa.fle",
                         "vchecksa.fle", "system.fle",  "proprtya.fle"};
  std::vector<std::string> before;
  for (const char* f : files) before.push_back(readFile(data().file(f)));
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  step("T", kTestPrompt);
  step("T", kTestPrompt);
  step("S", kMainPrompt);
  leave();
  for (std::size_t i = 0; i < std::size(files); ++i) {
    EXPECT_EQ(readFile(data().file(files[i])), before[i]) << files[i] << " changed";
  }
  expectGolden(printed(), "test_checks_9020.txt");
}

TEST_F(PrintChecks, WithoutACheckTypeNothingIsPrinted) {
  ASSERT_TRUE(data().removeEntry("system.fle", 3, "CHECKTYPE"));
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  step("F", "Must set check type through <I> Maintain System.", kMessageRow);
  step(kReturn, kMainPrompt);
  EXPECT_EQ(session_->screen().trimmedRow(kMessageRow), "");
  leave();
  EXPECT_EQ(printed(), "");
}

// No check to print in the range: nothing listed, no posting question, and
// the number entered is the one offered next time.
TEST_F(PrintChecks, NothingToPrintInTheRange) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  step("P", kFirstDate);
  step("123126" + std::string(kReturn), kLastDate);
  step(kReturn, kNumberPrompt);
  step("2500" + std::string(kReturn), kSelectQuestion);
  step("N", kMainPrompt);
  leave();
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(data().entry("checksa.fle", 10, "NEXT"), std::string("2500\0", 5));
  EXPECT_EQ(session_->timesWritten(kPostQuestion), 0);
}

// A first number the counter cannot follow is refused and asked again,
// never read short; a pass that reaches the highest number stops before
// the check that would take a number past it, which stays to be printed.
TEST_F(PrintChecks, NumbersPastWhatTheCounterHolds) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  startPass();
  step("9999999999" + std::string(kReturn), kNumberPrompt);
  EXPECT_EQ(session_->screen().trimmedRow(kMessageRow),
            ">> Check number 9999999999 is too high: the highest is 2147483646.");
  step("2147483646" + std::string(kReturn), kSelectQuestion);
  step("N", ">> No check number left; printing stopped at check 2147483647.", kMessageRow);
  step(kReturn, kBankFile, kMessageRow);
  listOnceAndDeclinePosting("P");
  leave();
  EXPECT_EQ(data().entry("checksa.fle", 10, "NEXT"), std::string("2147483647\0", 11));
  EXPECT_EQ(keysOf(4), (std::vector<std::string>{"0000001499", "0000001950", "2147483646"}));
  const std::vector<std::vector<std::string>> states = checkStates();
  EXPECT_EQ(std::count_if(states.begin(), states.end(), [](const auto& s) { return s[1] == "Y"; }),
            3)
      << "two left to print, and the one due later";
}

// A number another check of the journal has (here the manual check 1950)
// is never printed a second time: the pass stops before the check that
// would take it, which stays to be printed with the others after it; the
// user is told which number is taken and which one is free next. The
// checks printed before it are listed and may be posted.
TEST_F(PrintChecks, ANumberAnotherCheckHasStopsThePass) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  startPass();
  step("1949" + std::string(kReturn), kSelectQuestion);
  // What happened on the message line, the number to go on from below it
  // (written last).
  step("N", ">> The next number no check has is 1951: print the rest from it", kMessageRow + 1);
  EXPECT_EQ(session_->screen().trimmedRow(kMessageRow),
            " >> Check number 1950 is already in the journal: printing stopped.");
  step(kReturn, kBankFile, kMessageRow);
  EXPECT_EQ(session_->screen().trimmedRow(kMessageRow + 1), "");
  listOnceAndDeclinePosting("S");
  leave();

  EXPECT_EQ(data().entry("checksa.fle", 10, "NEXT"), std::string("1950\0", 5));
  EXPECT_EQ(keysOf(4), (std::vector<std::string>{"0000001499", "0000001949", "0000001950"}));
  EXPECT_EQ(checkStates(), (std::vector<std::vector<std::string>>{
                               {"1950", "N", "N"},
                               {"", "Y", "Y"},  // POST OFFICE, stopped before
                               {"", "Y", "Y"},
                               {"", "Y", "Y"},
                               {"1499", "121526", "N"},
                               {"1949", kToday, "Y"},
                           }));
  EXPECT_EQ(readFile(data().file("bank/positive-pay-20261222.csv")),
            "H,000123456789,122226,1,300.50\r\n"
            "000123456789,1949,122226,300.50,ACME SUPPLY CO,I\r\n"
            "T,000123456789,122226,1,300.50\r\n");
}

// The check printed as 1499 set back to be printed: printed again in a
// pass from 1498, it may keep its own number, which no other check has.
class PrintChecksAgain : public PrintChecks {
 protected:
  void SetUp() override {
    std::vector<CheckSpec> checks = journal();
    checks[4].print = "Y";
    makeData(checks, PRINT_DESCRIPTION);
  }
};

TEST_F(PrintChecksAgain, ACheckPrintedAgainMayKeepItsOwnNumber) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  startPass();
  step("1498" + std::string(kReturn), kSelectQuestion);
  step("N", kBankFile, kMessageRow);
  listOnceAndDeclinePosting("S");
  leave();
  EXPECT_EQ(session_->timesWritten("is already in the journal"), 0);
  EXPECT_EQ(data().entry("checksa.fle", 10, "NEXT"), std::string("1502\0", 5));
  EXPECT_EQ(keysOf(4), (std::vector<std::string>{"0000001498", "0000001499", "0000001500",
                                                 "0000001501", "0000001950"}));
  EXPECT_EQ(checkStates(), (std::vector<std::vector<std::string>>{
                               {"1950", "N", "N"},
                               {"1500", kToday, "Y"},
                               {"1501", kToday, "Y"},
                               {"", "Y", "Y"},  // due after the range
                               {"1499", kToday, "N"},
                               {"1498", kToday, "Y"},
                           }));
}

// A printer that cannot be opened: the user is told, and nothing happens.
TEST_F(PrintChecks, APrinterThatDoesNotOpen) {
  printerFile_ = "no-such-directory/printer.txt";
  const std::string before = readFile(data().file("checksa.fle"));
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  step("F", ">> Printer could not be opened.", kMessageRow);
  step(kReturn, kMainPrompt);
  leave();
  EXPECT_EQ(readFile(data().file("checksa.fle")), before);
}

// A printer that stops taking the checks (a full disk here): the pass
// stops at the check that did not go out, which stays to be printed, the
// user is told why, and the counter still offers its number.
TEST_F(PrintChecks, APrinterThatStopsTakingChecks) {
  printerDestination_ = "/dev/full";
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  startPass();
  step(kReturn, kSelectQuestion);
  // The cause on the message line, what it meant for the checks below it.
  step("N", ">> Checks could not go out; printing stopped at check 2000.", kMessageRow + 1);
  EXPECT_EQ(session_->screen().trimmedRow(kMessageRow),
            " >> Printer error: writing to /dev/full failed: no space left on device");
  step(kReturn, kMainPrompt);
  leave();
  EXPECT_EQ(session_->timesWritten(kPostQuestion), 0);
  EXPECT_EQ(data().entry("checksa.fle", 10, "NEXT"), std::string("2000\0", 5));
  EXPECT_EQ(keysOf(4), (std::vector<std::string>{"0000001499", "0000001950"}));
  for (const auto& state : checkStates()) EXPECT_NE(state[1], kToday) << state[0];
}

// The pass from the first check number on, all checks, to the listing's
// device question (which Return leaves only once a report was produced).
void PrintChecks::printAll() {
  startPass();
  step(kReturn, kSelectQuestion);
  step("N", kBankFile, kMessageRow);
  listOnceAndDeclinePosting("S");
}

// A word of a PDF page and its box, in points from the top left corner.
struct PdfWord {
  int page;
  double xMin, yMin, yMax;
  std::string text;
};

// The words of every page, read by pdftotext.
std::vector<PdfWord> pdfWords(const std::string& pdf) {
  std::vector<PdfWord> words;
  const std::string command = "pdftotext -bbox '" + pdf + "' -";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return words;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  std::istringstream in(text);
  int page = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) ++page;
    double x0, y0, x1, y1;
    char word[256];
    if (std::sscanf(line.c_str(),
                    " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]", &x0, &y0,
                    &x1, &y1, word) == 5) {
      words.push_back({page, x0, y0, y1, word});
    }
  }
  return words;
}

// The words of lines of text, in order.
std::multiset<std::string> wordsOf(const std::vector<std::string>& lines) {
  std::multiset<std::string> words;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    for (std::string w; in >> w;) words.insert(w);
  }
  return words;
}

// Checks on laser stock: the same pass into a PDF, one page per check;
// every text stands at its line and column of the form, moved by the
// offsets, and the page carries the texts of the continuous form with a
// second copy of the stub.
TEST_F(PrintChecks, ThePdfOfARun) {
  ASSERT_TRUE(data().storeText("system.fle", 3, "CHECKPDF", "laser"));
  ASSERT_TRUE(data().storeText("system.fle", 3, "PDFLEFT", "0.10"));
  ASSERT_TRUE(data().storeText("system.fle", 3, "PDFTOP", "-0.05"));
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  startPass();
  step(kReturn, kSelectQuestion);
  step("N", ">> Checks are in laser/checks-20261222-2000.pdf", kMessageRow);
  step(kReturn, kBankFile, kMessageRow);
  listOnceAndDeclinePosting("S");
  leave();
  EXPECT_EQ(printed(), "") << "nothing went to the printer";

  const std::string pdf = data().file("laser/checks-20261222-2000.pdf");
  const std::vector<PdfWord> words = pdfWords(pdf);
  // Where the form puts a text: part k (0 to 2), line n, column c.
  struct Place {
    int page;
    const char* text;
    int part, line, column;
  } places[] = {
      {1, "THREE", 1, 7, 11},     // the amount in words, body C
      {1, "12/22/26", 1, 9, 39},  // the date
      {1, "2000", 1, 9, 51},      // the number
      {1, "$300.50", 1, 9, 72},   // the amount, right-aligned in 13 columns from 66
      {1, "ACME", 1, 10, 11},     // the payee
      {1, "2000", 2, 17, 10},     // the number on the stub's copy
      {3, "SEVENTY-SEVEN", 1, 7, 25}, {3, "AND", 1, 8, 11},  // the words go on on the line below
      {3, "$777,777.77", 1, 9, 68},   {3, "BOLT", 1, 10, 11},
  };
  const double left = 0.10 * 72, top = -0.05 * 72;
  for (const Place& p : places) {
    SCOPED_TRACE(std::string(p.text) + " on page " + std::to_string(p.page));
    const double x = 18 + 7.2 * p.column + left;
    const double baseline = 264 * p.part + 6 + 12 * p.line - 3 + top;
    bool found = false;
    for (const PdfWord& w : words) {
      if (w.page != p.page || w.text != p.text) continue;
      if (std::abs(w.xMin - x) < 0.05 && w.yMin < baseline && baseline < w.yMax) found = true;
    }
    EXPECT_TRUE(found) << "not at x " << x << ", baseline " << baseline;
  }

  // Page 1 has the words of check 2000 on the continuous form (lines 43 to
  // 84 of the golden run, after the test check) and its stub once more.
  std::vector<std::string> golden;
  std::istringstream in(readFile(GOLDEN_DIR "/print_run_9020.txt"));
  for (std::string line; std::getline(in, line);) golden.push_back(line);
  ASSERT_GE(golden.size(), 84u);
  std::vector<std::string> form(golden.begin() + 42, golden.begin() + 84);
  std::vector<std::string> withCopy = form;
  withCopy.insert(withCopy.end(), form.begin(), form.begin() + 21);
  std::multiset<std::string> page1;
  for (const PdfWord& w : words) {
    if (w.page == 1) page1.insert(w.text);
  }
  EXPECT_EQ(page1, wordsOf(withCopy));
  EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.page == 4; }),
            0)
      << "three checks, three pages";

  // A person sees it: the pages render.
  const std::string png = data().file("laser/page");
  ASSERT_EQ(std::system(("pdftoppm -r 40 -png '" + pdf + "' '" + png + "'").c_str()), 0);
  for (const char* n : {"-1.png", "-2.png", "-3.png"}) {
    EXPECT_GT(readFile(png + n).size(), 1000u) << n;
  }
}

// A printed check deleted afterwards is a void: the next positive-pay file
// (suite positive-pay, what is pending) reports it, and a file over the
// numbers of the run reports the checks still issued and the void.
TEST_F(PrintChecks, APositivePayFileForAVoid) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  choosePrintChecks();
  printAll();
  step("B", "Enter Vendor ID or <Return> to end:");
  step("V100" + std::string(kReturn), "Enter date of disbursement:");
  const std::string action = "Enter <N>ext, <P>rev, <C>hange, <D>elete, or <Return> to quit:";
  step(kReturn, action);  // 1499, entered 12/10
  step("N", action);      // 2000, entered 12/18
  EXPECT_NE(session_->screen().trimmedRow(3).find("2000"), std::string::npos);
  step("D", "Enter 'Y' to delete record or 'N' to quit:");
  step("Y", action);
  step(kReturn, "Enter Vendor ID or <Return> to end:");
  step(kReturn, kMainPrompt);
  leave();

  auto positivePay = [&](const std::string& args) {
    const std::string command = "cd '" + data().path() + "' && '" SUITE_PROGRAM "' positive-pay " +
                                args + " > suite-output.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(data().file("suite-output.txt"));
    return readFile(data().file("suite-output.txt"));
  };
  EXPECT_EQ(positivePay(""),
            "suite positive-pay: wrote bank/positive-pay-20261222-2.csv: 0 issued, 1 void, total "
            "300.50\n");
  EXPECT_EQ(readFile(data().file("bank/positive-pay-20261222-2.csv")),
            "H,000123456789,122226,1,300.50\r\n"
            "000123456789,2000,122226,300.50,ACME SUPPLY CO,V\r\n"
            "T,000123456789,122226,1,300.50\r\n");
  EXPECT_EQ(positivePay(""), "suite positive-pay: nothing to report\n") << "reported once";
  positivePay("--numbers 2000 2001");
  EXPECT_EQ(readFile(data().file("bank/positive-pay-20261222-3.csv")),
            "H,000123456789,122226,2,307.50\r\n"
            "000123456789,2000,122226,300.50,ACME SUPPLY CO,V\r\n"
            "000123456789,2001,122226,7.00,\"POST OFFICE, \"\"MAIN\"\"\",I\r\n"
            "T,000123456789,122226,2,307.50\r\n");

  // A checks file that cannot be read is no journal without checks to
  // report: no file for the bank, a message and a failed status.
  ASSERT_TRUE(damage::onDisk(data().file("checksa.fle"), damage::rootLevel));
  for (const char* args : {"", "--numbers 2000 2001"}) {
    const std::string command = "cd '" + data().path() + "' && '" SUITE_PROGRAM
                                "' positive-pay " + args + " > suite-output.txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << " " << args;
    EXPECT_EQ(readFile(data().file("suite-output.txt")),
              "suite positive-pay: cannot read checksa.fle (locating issue record): status -30 "
              "(damaged tree); nothing was written\n")
        << args;
  }
  EXPECT_FALSE(std::filesystem::exists(data().file("bank/positive-pay-20261222-4.csv")));
}

}  // namespace
}  // namespace disbursetest
