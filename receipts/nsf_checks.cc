/*
 * Takes a batch of tenants' returned checks from entry to posting. enterNsfChecks has
 * runTenantFunction run runNsfBatch, which starts or continues the batch, enters checks through
 * enterOneNsfCheck, lists them, allows corrections and offers to post. Each check is built up in
 * gFields in the receipt layout. The list uses the shared printBatchList, which gets its header
 * and entry printing from kNsfLayout.
 */
#include "receipts/nsf_checks.h"

#include <string>
#include <string_view>

#include "console/screen.h"
#include "receipts/batch_report.h"
#include "receipts/batch_start.h"
#include "receipts/nsf_posting.h"
#include "receipts/posting_steps.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_correction.h"
#include "receipts/receipt_files.h"
#include "receipts/receipt_questions.h"
#include "receipts/receipt_screen.h"
#include "receipts/receipts_journal.h"
#include "receipts/run_state.h"
#include "receipts/tenant_lookup.h"
#include "receipts/wording.h"
#include "records/records.h"
#include "records/tenant_layouts.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

constexpr std::string_view kCorrectionTitle = "CHANGE/DELETE NSF CHECKS";
constexpr std::string_view kListTitle = "LIST NSF CHECKS";
constexpr std::string_view kAmountQuestion = "Enter Check Amount:";
constexpr std::string_view kEntryTemplate =
    "@          @        @         @                             @";
constexpr int kAmountWidth = 10;

void printNsfHeader(ReportDevice device, int page) {
  (void)printReportHeader(kNsfListTitle, "", page, device);
  writeReportLine(device, receiptWording().nsfListHeading);
  writeReportLine(device, ruleLine('='));
}

// Prints one check and returns the number of lines used, which must match what was written.
int printNsfEntry(ReportDevice device, const BatchEntry& entry) {
  // The check's own line, the blank line and the closing rule; with two item lines the result is 3
  // + 2 = 5.
  constexpr int kLinesBesideItems = 3;
  const FieldTable& r = entry.fields;
  // Unit and name are taken from the tenant's record, while property, check number and amount come
  // from the batch entry.
  const std::string tenantRecord = tenantOfEntry(r.text(receipt::kPropertyField),
                                                 r.text(receipt::kNameField), entry.recordId);
  writeTemplate(device, kEntryTemplate,
                {FieldSpec{'A', std::string(r.text(receipt::kPropertyField))},
                 FieldSpec{'A', std::string(fieldAt(tenantRecord, tenant::kUnitField))},
                 FieldSpec{'A', std::string(r.text(receipt::kCheckNumberField))},
                 FieldSpec{'A', nameFirstLast(fieldAt(tenantRecord, tenant::kNameField))},
                 FieldSpec{'$', std::string(r.text(receipt::kCheckAmountField)), kAmountWidth, 2}});
  writeReportLine(device, "");
  const int itemLines = printBreakdownItems(device, r);
  writeReportLine(device, ruleLine('-'));
  return kLinesBesideItems + itemLines;
}

constexpr BatchListLayout kNsfLayout{printNsfHeader, printNsfEntry};

void runNsfBatch() {
  const BatchStart start = startBatch(receiptBatchFile(), BatchKind::kNsfChecks);
  if (start == BatchStart::kNotStarted) return;
  // The last argument tells the entry loop whether the batch already existed. A false result ends
  // the function with no list and no posting question.
  if (!enterBatchChecks(receiptWording().nsfEntryTitle, enterOneNsfCheck,
                        start == BatchStart::kContinued)) {
    return;
  }
  runBatchReportLoop(kListTitle, true, produceNsfList);
  // The second list is produced only after a correction, so that the latest list matches what may
  // be posted.
  if (correctReceiptBatch(kCorrectionTitle)) runBatchReportLoop(kListTitle, true, produceNsfList);
  askToPost("", postNsfBatch);
}

}  // namespace

bool enterOneNsfCheck() {
  askReceiptProperty();
  // Giving up at the tenant or at the check number returns before the amount is asked; gFields may
  // then be partly filled and must not be filed.
  if (!chooseTenant()) return false;
  if (!askCheckNumber(true)) return false;
  askLineAmount(kAmountQuestion, receipt::kCheckAmountField);
  // Only the amount of the whole check is asked for, so the single amounts and the charge items
  // are emptied, lest values left in gFields be filed with this check. The loop relies on the
  // fields from rent to other amount being consecutive, with the check amount outside them.
  for (int field = receipt::kRentField; field <= receipt::kOtherAmountField; ++field) {
    gFields.set(field, "");
  }
  for (int i = 0; i < layout::kChargeItemCount; ++i) gFields.set(receipt::kFirstItemField + i, "");
  // Comes after the clearing, so the screen shows the lines as they now stand in gFields.
  showReceiptLines();
  return true;
}

void produceNsfList(ReportDevice device) { printBatchList(device, kNsfLayout); }

void enterNsfChecks() { runTenantFunction(BatchKind::kNsfChecks, runNsfBatch); }
