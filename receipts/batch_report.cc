/*
 * Runs a report as often as the user asks and supplies the page parts and the entry walk that
 * reports are built from. The loop hands the chosen device to a callback, which writes the report
 * through the header, footer and end routines here. For any device but the screen, the printer is
 * opened before the callback and closed after it, and both must succeed for the report to count.
 */
#include "receipts/batch_report.h"

#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "receipts/read_faults.h"
#include "receipts/receipt_batch.h"
#include "receipts/run_state.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/header.h"

namespace receipt = layout::receipt;

namespace {

constexpr std::string_view kRunOnce = "Report must be run at least once.";
constexpr std::string_view kNoPrinter = ">> Printer could not be opened.";
constexpr std::string_view kContinued = "REPORT CONTINUED ON NEXT PAGE";

// One report to the device; false when it did not reach the printer.
bool produceOnce(ReportDevice device, void (*produce)(ReportDevice)) {
  if (device == kScreenDevice) {
    produce(device);
    return true;
  }
  showPleaseWait();
  if (!openPrinter()) {
    showError(kNoPrinter);
    return false;
  }
  produce(device);
  // The outcome is known only at closing, so a failure here leaves a required report still to be
  // run, even though the callback finished.
  if (!closePrinter()) {
    showPrinterError();  // the cause; the report is still owed
    return false;
  }
  return true;
}

}  // namespace

void runBatchReportLoop(std::string_view title, bool mustRunOnce, void (*produce)(ReportDevice)) {
  showScreenTitle(title);
  clearWorkArea();
  bool produced = false;
  for (;;) {
    const ReportDevice device = askReportDevice();
    if (device == kNoReport) {
      if (produced || !mustRunOnce) break;
      showError(kRunOnce);
      continue;
    }
    // The call stands on the left of || so that it runs every time; with `produced` first, a
    // second request would be skipped. A later failure does not undo an earlier success.
    produced = produceOnce(device, produce) || produced;
  }
  clearScreen();
  showModuleHeader(gChain.currentDate, "");
  showCurrentProperty(gChain.currentProperty);
}

std::string ruleLine(char c) { return std::string(kReportWidth, c); }

void printBatchHeader(ReportDevice device, int page, std::string_view title,
                      std::string_view heading) {
  writeReportLine(device, ruleLine('='));
  writeDateLine(device, page);
  writeReportLine(device, "");
  writeCentered(device, title);
  writeReportLine(device, "");
  writeReportLine(device, ruleLine('='));
  writeReportLine(device, heading);
  writeReportLine(device, ruleLine('='));
}

void printPageFooter(ReportDevice device) {
  // These three lines come on top of the lines the caller has counted: a page filled to
  // kPageLines, 56, ends at 59 on the printer.
  if (device == kPrinterDevice) {
    writeReportLine(device, ruleLine('='));
    writeCentered(device, kContinued);
    writeReportLine(device, ruleLine('='));
  }
  printerFormFeed();
}

void endReport(ReportDevice device) {
  constexpr int kScreenEndLines = 4;
  if (device == kScreenDevice) {
    for (int i = 0; i < kScreenEndLines; ++i) writeReportLine(device, "");
  } else {
    printerFormFeed();
    clearMessageLine();
  }
}

bool forEachBatchEntry(kf::KeyedFile& batch, int fieldCount,
                       const std::function<bool(const BatchEntry&)>& visit) {
  std::vector<char> record(kf::kMaxDataLength);
  const int size = static_cast<int>(record.size());
  // One entry serves the whole walk and is refilled for each record, so a visitor must copy
  // whatever it keeps after returning.
  BatchEntry entry;
  kf::Status s = kf::findAtOrAfter(batch, receipt::kIndex, "", 0, record.data(), size);
  for (; s == kf::kOk; s = batch.next(receipt::kIndex, record.data(), size)) {
    unpackRecord(std::string_view(record.data(), static_cast<size_t>(batch.bytesRead())),
                 fieldCount, entry.fields);
    entry.recordId = batch.currentRecordId();
    if (!visit(entry)) return false;
  }
  // Reached only when reading stopped by itself; the status tells the end of the batch from a read
  // failure, and true is returned only for the former.
  endIfBatchUnreadable(s, batch);
  return true;
}
