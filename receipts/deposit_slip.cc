/*
 * Lists the check of each entry in the receipt batch and closes with their number and sum. One
 * pass over the batch prints the lines and gathers both totals, while a line counter decides where
 * pages break. The counter matters only off the screen, where no page breaks are made.
 */
#include "receipts/deposit_slip.h"

#include <string_view>

#include "console/screen.h"
#include "console/terminal.h"
#include "receipts/batch_report.h"
#include "receipts/dues.h"
#include "receipts/run_state.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"

namespace receipt = layout::receipt;

namespace {

constexpr int kHeaderLines = 8;
constexpr int kLastLineBeforeTotals = 54;
constexpr std::string_view kTitle = "DEPOSIT SLIP";
constexpr std::string_view kSlipTitle = "D E P O S I T   S L I P";
constexpr std::string_view kHeading = "Date     Name              Check#         Amount";
constexpr std::string_view kCheckTemplate = "@        @                 @          @";
constexpr std::string_view kTotalsTemplate = "Total Checks  @      Total Amount  @";

void printSlipHeader(ReportDevice device, int page) {
  printBatchHeader(device, page, kSlipTitle, kHeading);
}

}  // namespace

void produceDepositSlip(ReportDevice device) {
  if (device == kScreenDevice) clearScreen();
  int page = 1;
  printSlipHeader(device, page);
  int lines = kHeaderLines;
  int count = 0;
  Cents total = 0;
  const bool completed =
      forEachBatchEntry(gReceiptFiles.batch, receipt::kFieldCount, [&](const BatchEntry& entry) {
        // Asked before the entry is printed or counted; a nonzero answer stops the walk at this
        // entry.
        if (checkReportPause() != 0) return false;
        // With 8 header lines a page takes 48 checks: the 48th brings `lines` to 56, and the 49th
        // finds 57 > 56 and starts a new page.
        if (device != kScreenDevice && lines + 1 > kPageLines) {
          printPageFooter(device);
          printSlipHeader(device, ++page);
          lines = kHeaderLines;
        }
        const FieldTable& r = entry.fields;
        writeTemplate(device, kCheckTemplate,
                      {FieldSpec{'D', gChain.currentDate},
                       FieldSpec{'A', std::string(r.text(receipt::kNameField))},
                       FieldSpec{'A', std::string(r.text(receipt::kCheckNumberField))},
                       FieldSpec{'$', std::string(r.text(receipt::kCheckAmountField)), 10, 2}});
        ++lines;
        ++count;
        total = addToTotal(total, lineAmount(r, receipt::kCheckAmountField));
        return true;
      });
  // A stopped slip ends without totals, since they would cover only the checks listed so far.
  if (!completed) return;
  // With 46 checks on the page `lines` is 54 and the totals stay; with 47 it is 55 and they move
  // to a new page, which gets a header only on kPrinterDevice.
  if (device != kScreenDevice && lines > kLastLineBeforeTotals) {
    printPageFooter(device);
    if (device == kPrinterDevice) printSlipHeader(device, ++page);
  }
  writeReportLine(device, ruleLine('='));
  writeTemplate(device, kTotalsTemplate,
                {FieldSpec{'A', longToText(count)}, FieldSpec{'$', centsToText(total), 13, 2}});
  endReport(device);
}

// Passing false lets the user leave without having produced a slip.
void printDepositSlip() { runBatchReportLoop(kTitle, false, produceDepositSlip); }
