/*
 * Prints a miscellaneous batch in one walk over its file: each entry becomes a line, its amount
 * goes into a running total, and the total closes the list. A line count kept beside the walk
 * decides the page breaks, except on the screen, which is not paged. gBatchKind selects the title
 * and the form of the total. printMiscList hands produceMiscList to the report loop, and page,
 * count and total start afresh on each run.
 */
#include "receipts/misc_list.h"

#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal.h"
#include "receipts/batch_report.h"
#include "receipts/ledger_defaults.h"
#include "receipts/run_state.h"
#include "records/numbers.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace journal = layout::journal;

namespace {

// Must equal the lines printHeader writes: date, blank, title, blank, company or blank, subtitle,
// blank, heading and dashes make 9.
constexpr int kHeaderLines = 9;
constexpr int kLastLineBeforeTotal = 53;
constexpr std::string_view kTitle = "LIST ENTRIES";
constexpr std::string_view kReceiptsTitle = "M I S C E L L A N E O U S   R E C E I P T S";
constexpr std::string_view kNsfTitle = "N S F  - M I S C E L L A N E O U S   R E C E I P T S";
constexpr std::string_view kSubtitle = "Temporary Entries not yet Posted";
constexpr std::string_view kHeading =
    " #   Ledger Account     From                Property      Check#     Amount";
constexpr std::string_view kDashes =
    "---  ----------------   ------------------  ----------  ----------  ----------";
constexpr std::string_view kEntryTemplate =
    "@    @                  @                   @           @           @";
constexpr int kAccountWidth = 16;
constexpr int kAmountWidth = 10;
constexpr std::string_view kTotalRule =
    "                                                                    ----------";
constexpr std::string_view kReceiptsTotal =
    "                                                        Total:   @";
// Three wider than the sum for returned checks, whose mark stands three columns further right, so
// both sums end at the same column.
constexpr int kReceiptsTotalWidth = 13;
constexpr std::string_view kNsfTotal =
    "                                                        Total:      @";
constexpr int kNsfTotalWidth = 10;

bool listsReturnedChecks() { return gBatchKind == BatchKind::kNsfChecks; }

void printHeader(ReportDevice device, int page) {
  writeDateLine(device, page);
  writeReportLine(device, "");
  writeCentered(device, listsReturnedChecks() ? kNsfTitle : kReceiptsTitle);
  writeReportLine(device, "");
  if (listsReturnedChecks()) {
    writeCentered(device, gProgram.supportCompany);
  } else {
    writeReportLine(device, "");
  }
  writeCentered(device, kSubtitle);
  writeReportLine(device, "");
  writeReportLine(device, kHeading);
  writeReportLine(device, kDashes);
}

void printEntry(ReportDevice device, const FieldTable& e) {
  const std::string_view account = e.text(journal::kAccountField);
  std::string name;
  (void)findLedgerAccount(gReceiptFiles.ledger, account, &name);
  // The name gets what the account leaves of 16 characters: "4090" and " - " take 7, so 9 of the
  // name are printed. The lookup's result is ignored, so an account the ledger lacks does not stop
  // the list.
  const std::string named = std::string(account) + " - " + name;
  writeTemplate(device, kEntryTemplate,
                {FieldSpec{'N', std::string(e.text(journal::kEntryNumberField)), 3, 0},
                 FieldSpec{'A', named.substr(0, kAccountWidth)},
                 FieldSpec{'A', std::string(e.text(journal::kFromField))},
                 FieldSpec{'A', std::string(e.text(journal::kPropertyField))},
                 FieldSpec{'A', std::string(e.text(journal::kCheckNumberField))},
                 FieldSpec{'$', std::string(e.text(journal::kAmountField)), kAmountWidth, 2}});
}

void printTotal(ReportDevice device, Cents total) {
  writeReportLine(device, kTotalRule);
  if (listsReturnedChecks()) {
    writeTemplate(device, kNsfTotal, {FieldSpec{'$', centsToText(total), kNsfTotalWidth, 2}});
  } else {
    writeTemplate(device, kReceiptsTotal,
                  {FieldSpec{'$', centsToText(total), kReceiptsTotalWidth, 2}});
  }
}

}  // namespace

void produceMiscList(ReportDevice device) {
  const bool paged = device != kScreenDevice;
  if (!paged) clearScreen();
  int page = 1;
  printHeader(device, page);
  int lines = kHeaderLines;
  Cents total = 0;
  const bool completed =
      forEachBatchEntry(gReceiptFiles.journal, journal::kFieldCount, [&](const BatchEntry& entry) {
        // Returning false breaks off the walk; the function then leaves without a total, which
        // would cover just part of the batch.
        if (checkReportPause() != 0) return false;
        // Tested before the entry is printed: after the header's 9 lines, 47 entries fill the page
        // to 56, and the 48th starts the next page.
        if (paged && lines + 1 > kPageLines) {
          printPageFooter(device);
          printHeader(device, ++page);
          lines = kHeaderLines;
        }
        printEntry(device, entry.fields);
        ++lines;
        // Summed in whole cents: 125.50 and 50.00 add up as 12550 + 5000 = 17550.
        total = addToTotal(total, textToCents(entry.fields.text(journal::kAmountField)));
        return true;
      });
  if (!completed) return;
  // With 44 entries on a first page the count is 53 and the total stays there; with 45 it is 54
  // and the page ends first.
  if (paged && lines > kLastLineBeforeTotal) {
    printPageFooter(device);
    if (device == kPrinterDevice) printHeader(device, ++page);
  }
  printTotal(device, total);
  endReport(device);
}

void printMiscList() { runBatchReportLoop(kTitle, true, produceMiscList); }
