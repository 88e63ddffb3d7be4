#include "disburse/reports.h"

#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/check_record.h"
#include "disburse/check_totals.h"
#include "disburse/reports_blocks.h"
#include "disburse/reports_scan.h"
#include "disburse/run_state.h"
#include "records/dates.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"


namespace {

// On a printed page a check's block must end by line 56; the totals block
// starts on a new page once line 53 is passed.
constexpr int kLastPageLine = 56;
constexpr int kLastLineBeforeTotals = 53;
constexpr int kDetailLines = 8;  // a detail block without its distribution lines
constexpr int kSectionCount = 3;
constexpr int kScreenEndLines = 4;

constexpr std::string_view kOldestAgedDate = "010180";
constexpr std::string_view kFirstDateOfWindow = "010150";
constexpr std::string_view kLastDateOfWindow = "123149";

int indexOf(ReportType type) {
  switch (type) {
    case kAllDisbursements:
    case kDisbursementsToPost: return kCheckEntryIndex;
    case kChecksToPrint:
    case kChecksToPost:
    case kAgedPayables: return kCheckDueIndex;
    default: return kCheckNumberIndex;
  }
}

// Does the type list the check in the working copy?
bool selected(ReportType type) {
  const char print = statusLetter(gFields.text(kCheckPrintStatus));
  const char post = statusLetter(gFields.text(kCheckPostStatus));
  switch (type) {
    case kAllDisbursements:
    case kChecksByNumber: return true;
    case kDisbursementsToPost: return post == 'Y';
    case kChecksToPrint:
    case kAgedPayables: return print == 'Y';
    case kChecksToPost: return print != 'Y' && (post == 'Y' || post == 'A');
    default: return statusLetter(gFields.text(kCheckCleared)) != 'Y' && print != 'Y';
  }
}

// The due dates of a section of the aged list.
void sectionRange(int section, std::string& from, std::string& to) {
  const std::string& today = gChain.currentDate;
  switch (section) {
    case 1:
      from = kOldestAgedDate;
      to = subtractDays(61, today);
      break;
    case 2:
      from = subtractDays(60, today);
      to = subtractDays(30, today);
      break;
    default:
      from = subtractDays(29, today);
      to = today;
      break;
  }
}

}  // namespace

std::string subtractDays(int days, std::string_view mmddyy) {
  std::string result = addDays(mmddyy, -days);
  // addDays wraps years outside the window of two-digit years; a date
  // before its start is held at its first day, one after its end at its last.
  if (days > 0 && compareDates(result, mmddyy) > 0) return std::string(kFirstDateOfWindow);
  if (days < 0 && compareDates(result, mmddyy) < 0) return std::string(kLastDateOfWindow);
  return result;
}

ListedChecks listChecks(std::string_view from, std::string_view to, ReportDevice device,
                        ReportType type) {
  if (device == kScreenDevice) {
    clearScreen();
    gotoXY(0, 0);
  } else {
    showPleaseWait();
  }

  const bool paged = device == kPrinterDevice;
  const bool reconciliation = type == kBankReconciliation;
  const int sections = type == kAgedPayables ? kSectionCount : 1;
  int page = 1;
  std::string rangeFrom(from);
  std::string rangeTo(to);
  ListedChecks listed;

  for (int section = 1; section <= sections; ++section) {
    if (section > 1) {
      if (device != kScreenDevice) showPleaseWait();
      ++page;
    }
    if (type == kAgedPayables) sectionRange(section, rangeFrom, rangeTo);
    auto header = [&]() {
      return writePageHeader(PageHeading{device, type, page, rangeFrom, rangeTo, section});
    };

    CheckTotals totals;
    listed.total = 0;
    int lines = header();
    // Ends the page and starts the next with its header.
    auto newPage = [&]() {
      writeContinuationBlock(device);
      ++page;
      lines = header();
    };

    CheckRangeScan scan(indexOf(type), rangeFrom, rangeTo);
    while (scan.next()) {
      if (checkReportPause() != 0) return listed;
      if (!selected(type)) continue;
      const int blockLines = reconciliation ? 1 : kDetailLines + gLines.count;
      if (paged && (reconciliation ? lines : lines + blockLines) > kLastPageLine) newPage();
      if (reconciliation) {
        writeReconciliationLine(device);
      } else {
        writeDetailBlock(device);
      }
      lines += blockLines;

      const Cents amount = checkAmountCents(gFields.text(kCheckAmount));
      totals.add(gFields.text(kCheckPrintStatus), gFields.text(kCheckPostStatus), amount,
                 type == kChecksToPrint || type == kChecksToPost);
      listed.total = addToTotal(listed.total, amount);
    }

    if (paged && lines > kLastLineBeforeTotals) newPage();
    writeTotalsBlock(device, totals);

    if (device == kScreenDevice) {
      for (int i = 0; i < kScreenEndLines; ++i) writeReportLine(device, "");
    } else {
      printerFormFeed();
      if (reconciliation) {
        ++page;
        header();  // the reconciliation summary follows on this page
      } else {
        clearMessageLine();
      }
    }
  }
  listed.completed = true;
  return listed;
}
