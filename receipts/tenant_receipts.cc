/*
 * Takes a batch of tenant receipts from entry to posting. The menu function resets the shared
 * receipt state and opens the files, then the batch runs through entry, journal, correction,
 * deposit slip and posting. Each receipt is built up in gFields and joins the batch only after the
 * user confirms it.
 */
#include "receipts/tenant_receipts.h"

#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "receipts/batch_start.h"
#include "receipts/deposit_slip.h"
#include "receipts/receipt_correction.h"
#include "receipts/receipt_files.h"
#include "receipts/receipt_lines.h"
#include "receipts/receipt_posting.h"
#include "receipts/receipt_questions.h"
#include "receipts/receipt_screen.h"
#include "receipts/receipts_journal.h"
#include "receipts/run_state.h"

namespace {

constexpr std::string_view kEntryTitle = "ENTER CASH RECEIPTS";
constexpr std::string_view kCorrectionTitle = "CHANGE/DELETE CASH RECEIPTS";
constexpr std::string_view kPostingTitle = "POST RECEIPTS";
constexpr std::string_view kAddQuestion = "Enter 'Y' to add entry or 'N' to quit: ";
constexpr std::string_view kNotAdded = ">> Note! Entry not added!!";
constexpr std::string_view kMoreQuestion = "Enter 'Y' to enter more or <Return> to end: ";
constexpr std::string_view kSlipQuestion = "Do you want to print a deposit slip? (Y/N) ";

// Receipts entered one after the other until the user ends; true when the
// batch holds any.
bool enterReceipts(bool holdsEntries) {
  drawReceiptScreen(kEntryTitle);
  clearReceiptEntry();
  do {
    clearMessageLine();
    // Giving a receipt up skips the add question but still leads to the question for more.
    if (enterOneReceipt()) {
      (void)changeReceiptLines();
      if (askYesNo(kAddQuestion) == 'Y') {
        addReceiptToBatch();
        // Never set back to false, so a continued batch counts as holding entries even if nothing
        // is added now.
        holdsEntries = true;
      } else {
        ringBell();
        showError(kNotAdded);
      }
    }
    clearReceiptEntry();
  } while (askOneOf(kMoreQuestion, "Y\r") == 'Y');
  return holdsEntries;
}

void runReceiptBatch() {
  const BatchStart start = startBatch(BatchKind::kTenantReceipts);
  if (start == BatchStart::kNotStarted) return;
  if (!enterReceipts(start == BatchStart::kContinued)) return;
  printReceiptsJournal();
  // The journal is printed again when the correction step returns true.
  if (correctReceiptBatch(kCorrectionTitle)) printReceiptsJournal();
  if (askYesNo(kSlipQuestion) == 'Y') printDepositSlip();
  askToPost(kPostingTitle, postReceiptBatch);
}

}  // namespace

bool enterOneReceipt() {
  askReceiptProperty();
  if (!chooseTenant()) return false;
  if (!askCheckNumber(true)) return false;
  askCheckAmountOrDue();
  // Comes after the tenant and amount questions because the breakdown draws on the dues in
  // gReceipt and the fields already entered.
  defaultBreakdown(gFields, gReceipt.dues);
  showReceiptLines();
  return true;
}

void enterTenantReceipts() {
  gBatchKind = BatchKind::kTenantReceipts;
  // Clears what an earlier batch left behind, such as the tenant shown or an entry under
  // correction.
  gReceipt = ReceiptInWork{};
  gFields.clear();
  if (!openReceiptFiles()) return;
  askReceiptCashAccount();
  runReceiptBatch();
  // runReceiptBatch has several early returns; closing here covers them all.
  closeReceiptFiles();
}
