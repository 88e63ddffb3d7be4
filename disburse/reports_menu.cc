// The report menu run: the type and its range, then the device question
// until the user is done, each answer producing one listing.
#include <string>

#include "console/input.h"
#include "console/report.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/reports.h"
#include "records/run_state.h"
#include "startup/header.h"

namespace {

constexpr std::string_view kTitle = "LIST DISBURSEMENTS";
constexpr std::string_view kMenuPrompt = "Enter Type of Report or <Return> to End: ";
constexpr int kMenuColumn = 22;
constexpr int kNumberWidth = 10;

constexpr std::string_view kFirstDatePrompt = "Enter beginning date or <Return> for today: ";
constexpr std::string_view kLastDatePrompt = "Enter ending date or <Return> for today: ";
constexpr std::string_view kFirstNumberPrompt = "Enter beginning number or <Return> for all: ";
constexpr std::string_view kLastNumberPrompt = "Enter ending number or <Return> for highest: ";
constexpr std::string_view kRunOnce = ">> Report must be run at least once.";
constexpr std::string_view kNoPrinter = ">> Printer could not be opened.";

// The menu entries of types A to G, in letter order.
constexpr std::string_view kMenuTexts[] = {
    "List All Disbursements",
    "List Disbursements to be Posted",
    "List Checks to be Printed",
    "List Checks to be Posted",
    "List Checks by Number",
    "List Checks not Cleared",
    "List Aged Accounts Payable",
};
constexpr char kLastMenuType = kAgedPayables;

// Shows the types and asks for one: a letter A to G, or kReturnKey.
int askReportType() {
  clearWorkArea();
  for (int n = 0; n <= kLastMenuType - kAllDisbursements; ++n) {
    gotoXY(kMenuColumn, bodyRow(n + 1));
    putChar('<');
    putChar(static_cast<char>(kAllDisbursements + n));
    putText(">  ");
    putText(kMenuTexts[n]);
  }
  for (;;) {
    const int answer = promptChoice(kMenuPrompt, kAllDisbursements, kLastMenuType);
    if (answer == kReturnKey || (answer >= kAllDisbursements && answer <= kLastMenuType)) {
      return answer;
    }
  }
}

// The numbers of a range; Return at the first question takes all numbers.
void askNumberRange(std::string& from, std::string& to) {
  if (promptField(kFirstNumberPrompt, "", from, kNumberWidth) <= 0) {
    from = kLowestCheckNumber;
    to = kHighestCheckNumber;
    return;
  }
  if (promptField(kLastNumberPrompt, "", to, kNumberWidth) <= 0) to = kHighestCheckNumber;
}

void askRange(ReportType type, std::string& from, std::string& to) {
  switch (type) {
    case kChecksByNumber:
    case kChecksNotCleared: askNumberRange(from, to); break;
    case kAgedPayables: break;
    default: askDateRange(from, to); break;
  }
}

}  // namespace

void askDateRange(std::string& from, std::string& to) {
  const std::string& today = gChain.currentDate;
  if (promptDate(kFirstDatePrompt, from) == 0) {
    from = today;
    to = today;
    return;
  }
  if (promptDate(kLastDatePrompt, to) == 0) to = today;
}

bool produceOnDevice(ReportDevice device, const std::function<void()>& produce) {
  const bool printed = device != kScreenDevice;
  if (printed && !openPrinter()) {
    showError(kNoPrinter);
    return false;
  }
  produce();
  // A job that did not reach the printer whole is no report: the user is
  // told why, and a report that must run once is still owed.
  if (printed && !closePrinter()) {
    showPrinterError();
    return false;
  }
  return true;
}

void runReportMenu(char mode, std::string_view from, std::string_view to) {
  bool repeat = true;
  bool mayQuit = false;
  ReportType type = kAllDisbursements;
  std::string rangeFrom;
  std::string rangeTo;
  if (mode == kEnteredTodayMode) {
    rangeFrom = gChain.currentDate;
    rangeTo = gChain.currentDate;
  } else if (mode == kJustPrintedMode) {
    type = kChecksByNumber;
    rangeFrom = from;
    rangeTo = to;
  }

  while (repeat) {
    showModuleMainScreen(kTitle);
    if (mode == kReportMenuMode) {
      const int answer = askReportType();
      if (answer == kReturnKey) return;
      type = static_cast<ReportType>(answer);
      mayQuit = true;
      askRange(type, rangeFrom, rangeTo);
    } else {
      repeat = false;
    }

    bool listedOnScreen = false;
    for (;;) {
      const ReportDevice device = askReportDevice();
      if (device == kNoReport) {
        if (mayQuit) break;
        showError(kRunOnce);
        continue;
      }
      if (produceOnDevice(device, [&] { listChecks(rangeFrom, rangeTo, device, type); })) {
        mayQuit = true;
      }
      listedOnScreen = listedOnScreen || device == kScreenDevice;
    }
    // A listing on the screen wrote over the header rows, which the caller's
    // own screen (after check entry, change and delete) does not draw again.
    if (!repeat && listedOnScreen) showModuleMainScreen(kTitle);
  }
}

void runDisbursementReports() { runReportMenu(kReportMenuMode); }
