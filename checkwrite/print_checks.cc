#include "checkwrite/print_checks.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "checkwrite/check_pdf.h"
#include "checkwrite/mark_printed.h"
#include "checkwrite/positive_pay_run.h"
#include "console/input.h"
#include "console/report.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/check_number.h"
#include "disburse/check_record.h"
#include "disburse/check_totals.h"
#include "disburse/entry_dialogue.h"
#include "disburse/entry_screen.h"
#include "disburse/help_notes.h"
#include "disburse/posting_run.h"
#include "disburse/reports.h"
#include "disburse/reports_scan.h"
#include "disburse/run_state.h"
#include "records/dates.h"
#include "records/file_fault.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/system_settings.h"
#include "startup/fatal_posting.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kTitle = "PRINT CHECKS";
constexpr std::string_view kSelectTitle = "SELECT CHECKS TO PRINT";
constexpr std::string_view kNoCheckType = "Must set check type through <I> Maintain System.";
constexpr std::string_view kTestPrompt = "Press <P>rint, <T>est, or <S>top: ";
constexpr std::string_view kSelectQuestion = "Select each check (Y/N) ? ";
constexpr std::string_view kSelectThisQuestion = "Select this check (Y/N) ? ";
constexpr std::string_view kPostQuestion = "Do you want to post checks now (Y/N) ? ";
constexpr std::string_view kNotPosted = ">> Checks not posted at this time!";
constexpr std::string_view kNoPrinter = ">> Printer could not be opened.";
constexpr std::string_view kNoPdf = ">> The check file could not be made: ";
constexpr std::string_view kNotWhole =
    ">> The checks did not all go out whole. Look over the forms.";
constexpr std::string_view kStopped = ">> Checks could not go out; printing stopped at check ";
constexpr std::string_view kNoNumberLeft = ">> No check number left; printing stopped at check ";
constexpr std::string_view kNumberTaken = " is already in the journal: printing stopped.";

constexpr int kCheckTypeSize = 10;
constexpr int kCheckNumberWidth = 10;

// The sample of the test check: its line, account, name, amount,
// description and property.
constexpr std::string_view kTestLine[] = {"5200", "ENTERTAINMENT", "1000.00", "GRAND PERFORMANCE",
                                          "CASTLE"};

// The PDF of a run: checks-YYYYMMDD-FIRST.pdf in the directory of the
// setting, never over an earlier run's file.
std::string runPdfPath(const PdfPlacement& pdf, std::string_view first) {
  const std::string& d = gChain.currentDate;
  const std::string yyyymmdd = std::to_string(fullYear(std::stoi(d.substr(4, 2)))) + d.substr(0, 4);
  return freePath(pdf.directory, "checks-" + yyyymmdd + "-" + std::string(first), ".pdf");
}

std::unique_ptr<CheckOutput> outputFor(const PdfPlacement& pdf, const std::string& pdfPath) {
  if (pdf.directory.empty()) return std::make_unique<PrinterCheckOutput>();
  std::error_code ignored;  // a directory that cannot be made fails the open
  std::filesystem::create_directories(pdf.directory, ignored);
  return std::make_unique<PdfCheckOutput>(pdfPath, pdf);
}

// Checks that did not go out whole: `what` (what it means for the checks)
// highlighted on the message line, or, when the output knows why, the
// reason there (">> Printer error: ...") and `what` on the line below;
// then a wait for Return.
void showOutputFailure(const CheckOutput& output, std::string_view what) {
  const std::string why = output.failure();
  if (why.empty()) {
    showError(what);
  } else {
    showError(why);
    showCause(what);
  }
  waitForKey();
  clearCauseLine();
}

bool openOutput(CheckOutput& output, const PdfPlacement& pdf, const std::string& pdfPath) {
  if (output.open()) return true;
  showError(pdf.directory.empty() ? std::string(kNoPrinter) : std::string(kNoPdf) + pdfPath);
  waitForKey();
  return false;
}

// "Press <P>rint, <T>est, or <S>top: " until P or S, a test check for
// each T. True for P.
bool offerTestChecks(CheckFormType form, const PdfPlacement& pdf) {
  const std::string testPath = (std::filesystem::path(pdf.directory) / "test-check.pdf").string();
  std::unique_ptr<CheckOutput> output = outputFor(pdf, testPath);
  if (!openOutput(*output, pdf, testPath)) return false;
  for (;;) {
    showPrompt(kTestPrompt);
    int key = 0;
    do {
      key = upperCaseKey(readPlainKey());
    } while (key != 'P' && key != 'T' && key != 'S');
    putChar(static_cast<char>(key));
    if (key != 'T') {
      const bool whole = output->close();
      if (!whole) showOutputFailure(*output, kNotWhole);
      return key == 'P';
    }
    printTestCheck(form, *output);
    if (!output->doneNote().empty()) showMessage(output->doneNote());
  }
}

// "Enter check number [n] : " with its help, offering nextCheckNumber;
// the number entered (or offered) becomes nextCheckNumber. A number the
// counter cannot follow is refused and asked again, never read short.
void askFirstNumber() {
  const std::string offered = longToText(nextCheckNumber);
  std::string answer;
  for (bool firstAsk = true;; firstAsk = false) {
    promptWithHelp("Enter check number [" + offered + "] : ", answer, kCheckNumberWidth,
                   HelpNote::kCheckNumberNotes, nullptr, firstAsk);
    if (answer.empty() || counterCanFollow(answer)) break;
    showCheckNumberTooHigh(answer);
  }
  clearMessageLine();
  if (!answer.empty()) nextCheckNumber = textToLong(answer);
}

// The record id of the check the walk stands on in index 1.
std::int32_t currentCheckId() {
  const kf::Status s = gChecksFile.readCurrent(kCheckPrimaryIndex, nullptr, 0);
  if (s != kf::kOk) reportFileError("regetting data", "", "", s, fileNameOf(gChecksFile));
  return gChecksFile.currentRecordId();
}

// The first number after `number` that no check of the journal has and
// the counter can follow; empty when there is none.
std::optional<std::int32_t> nextFreeNumber(std::int32_t number) {
  for (std::int64_t n = static_cast<std::int64_t>(number) + 1; n <= kHighestManualNumber; ++n) {
    const std::string text = std::to_string(n);
    if (!checkNumberInJournal(text)) return static_cast<std::int32_t>(n);
  }
  return std::nullopt;
}

// A check is never printed under a number that another check of the
// journal has (a manual check, or one printed by an earlier run after the
// counter was set back): the pass stops before it, so every check printed
// so far keeps its form and its number, and the rest stay to be printed.
// The user is told which number is taken and which one is free next, to
// print the rest from it once the forms are lined up with it. True when
// the pass has to stop.
bool numberTakenByAnotherCheck() {
  const std::string number = longToText(nextCheckNumber);
  if (!checkNumberInJournal(number, currentCheckId())) return false;
  showError(">> Check number " + number + std::string(kNumberTaken));
  if (const std::optional<std::int32_t> free = nextFreeNumber(nextCheckNumber)) {
    showCause(">> The next number no check has is " + longToText(*free) +
              ": print the rest from it");
  }
  waitForKey();
  clearCauseLine();
  return true;
}

struct Pass {
  bool printed = false;
  bool stopped = false;  // the output failed
};

// The walk over the due dates from `from` to `to`: every check to print,
// or with `select` those the user confirms, numbered, printed and marked.
Pass printPass(CheckFormType form, bool select, const std::string& from, const std::string& to,
               CheckOutput& output) {
  Pass pass;
  Cents cash = 0;
  if (select) {
    cash = accountBalanceInCents(gLedgerFile, gCashAccount);
    showScreenTitle(kSelectTitle);
    clearWorkArea();
    showCheckLabels(true);
    showCashInBank(centsToAmount(cash));
  }
  CheckRangeScan scan(kCheckDueIndex, from, to);
  while (scan.next()) {
    if (checkReportPause() != 0) break;
    if (statusLetter(gFields.text(kCheckPrintStatus)) == 'Y') {
      bool take = true;
      if (select) {
        showCheck(false);
        take = askYesNo(kSelectThisQuestion) == 'Y';
      }
      if (take) {
        // The counter could not follow this number: the pass ends before it.
        if (!counterCanFollow(longToText(nextCheckNumber))) {
          showError(std::string(kNoNumberLeft) + longToText(nextCheckNumber) + ".");
          waitForKey();
          break;
        }
        if (numberTakenByAnotherCheck()) break;
        gFields.set(kCheckNumber, longToText(nextCheckNumber));
        if (!printCheckForm(form, output)) {
          pass.stopped = true;
          showOutputFailure(output, std::string(kStopped) + longToText(nextCheckNumber) + ".");
          break;
        }
        pass.printed = true;
        cash = addToTotal(cash, -checkAmountCents(gFields.text(kCheckAmount)));
        nextCheckNumber = static_cast<std::int32_t>(static_cast<std::int64_t>(nextCheckNumber) + 1);
      }
    }
    if (select) {
      clearCheck(false);
      showCashInBank(centsToAmount(cash));
    }
  }
  return pass;
}

void offerPosting() {
  if (askYesNo(kPostQuestion) == 'Y') {
    postDisbursements(kCheckPosting);
    return;
  }
  showError(kNotPosted);
  waitForKey();
}

}  // namespace

void printTestCheck(CheckFormType form, CheckOutput& output) {
  gFields.clear();
  gFields.set(kCheckNumber, "100");
  gFields.set(kCheckAmount, "1000.00");
  gFields.set(kCheckPayeeName, "MARLO TESSEN");
  for (int field : {kCheckPayeeAddress, kCheckCityState, kCheckZip}) gFields.set(field, "  ");
  gLines = LineTable{};
  gLines.line[1] = {std::string(kTestLine[0]), std::string(kTestLine[1]), std::string(kTestLine[2]),
                    std::string(kTestLine[3]), std::string(kTestLine[4])};
  gLines.count = 1;
  (void)output.put(
      checkSections(form, faceOfWorkingCopy()));  // a test: a failure shows on the form
}

bool printCheckForm(CheckFormType form, CheckOutput& output) {
  if (!output.put(checkSections(form, faceOfWorkingCopy()))) return false;
  markCheckPrinted();
  return true;
}

void printChecks() {
  std::optional<std::string> setting;
  if (MaybeFault fault = readSystemSetting(gSystemFile, "CHECKTYPE", kCheckTypeSize, &setting)) {
    reportFault(*fault);
  }
  if (!setting) {
    showMessage(kNoCheckType);
    waitForKey();
    clearMessageLine();
    return;
  }
  const CheckFormType form = checkFormType(*setting);
  PdfPlacement pdf;
  if (MaybeFault fault = readPdfPlacement(gSystemFile, &pdf)) reportFault(*fault);
  loadNextCheckNumber();
  showScreenTitle(kTitle);
  clearWorkArea();
  if (!offerTestChecks(form, pdf)) return;

  std::string from, to;
  askDateRange(from, to);
  askFirstNumber();
  const bool select = askYesNo(kSelectQuestion) == 'Y';
  const std::string first = longToText(nextCheckNumber);

  const std::string pdfPath = pdf.directory.empty() ? "" : runPdfPath(pdf, first);
  std::unique_ptr<CheckOutput> output = outputFor(pdf, pdfPath);
  Pass pass;
  if (openOutput(*output, pdf, pdfPath)) {
    pass = printPass(form, select, from, to, *output);
    const std::string note = output->doneNote();
    if (!output->close() && !pass.stopped) {
      showOutputFailure(*output, kNotWhole);
    } else if (!note.empty()) {
      showMessage(note);
      waitForKey();
    }
  }
  storeNextCheckNumberOrEnd();
  if (!pass.printed) return;

  reportToBankAfterPrinting();
  // The checks printed: from the first number to the last one used.
  const std::string last =
      longToText(static_cast<std::int32_t>(static_cast<std::int64_t>(nextCheckNumber) - 1));
  runReportMenu(kJustPrintedMode, first, last);
  offerPosting();
}
