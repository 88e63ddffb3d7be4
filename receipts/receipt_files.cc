/*
 * Prepares a run over a batch of receipts and drives the entry of its checks. runTenantFunction
 * gives the order: reset the shared receipt state, open the files and read the ledger defaults,
 * choose the cash account, run the batch, close. The steps pass their results through globals such
 * as gReceiptFiles, gLedgerDefaults, gFields and receiptCashAccount, so a batch function relies on
 * the earlier steps having succeeded. When opening fails, the message has been shown and the files
 * closed, and the caller only has to return.
 */
#include "receipts/receipt_files.h"

#include <string>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "receipts/batch_file.h"
#include "receipts/ledger_defaults.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_lines.h"
#include "receipts/receipt_questions.h"
#include "receipts/receipt_screen.h"
#include "receipts/returned_check.h"
#include "receipts/run_state.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/fault_cause.h"
#include "startup/run_end.h"

namespace receipt = layout::receipt;

namespace {

constexpr int kWriteMode = 3;
constexpr std::string_view kDefaultsMissing = "All Ledger Defaults not found. Use Maintain System.";
constexpr std::string_view kCashQuestion =
    "Enter account to post cash to or <Return> for common acct: ";

struct ReceiptFile {
  kf::KeyedFile* file;
  const char* baseName;
  std::string_view missing;  // shown when the file does not open
};

// The order matters: openLedgerFiles opens just the first two entries, so the ledger and the
// transaction file must stay in front.
const ReceiptFile kFiles[] = {
    {&gReceiptFiles.ledger, layout::ledger::kBaseName,
     ">> Ledger file not found. Cannot continue!"},
    {&gReceiptFiles.trans, layout::trans::kBaseName,
     ">> Transaction file not found. Cannot continue!"},
    {&gReceiptFiles.tenant, layout::tenant::kBaseName,
     ">> Tenant file not found. Cannot continue!"},
    {&gReceiptFiles.tchecks, layout::tchecks::kBaseName,
     ">> Check file not found. Cannot continue!"},
};

// Opens the first `count` files of kFiles; false, with the message of the
// first that does not open shown and every file closed, when one fails.
bool openFiles(int count) {
  for (int i = 0; i < count; ++i) {
    const ReceiptFile& f = kFiles[i];
    const std::string path = kf::dataFilePath(gChain.dataDrive, f.baseName, gChain.groupLetter);
    const kf::Status opened = kf::openDataFile(*f.file, path, kWriteMode);
    if (opened != kf::kOk) {
      showError(f.missing);
      // The message says "not found" whatever kept the file from opening;
      // the line below says what did, when it was not its absence.
      const std::string cause = openFailureCause(opened, path);
      if (!cause.empty()) showCause(cause);
      waitForKey();
      clearCauseLine();
      // This also calls close on handles the loop has not reached, for example the other five when
      // the ledger itself does not open.
      closeReceiptFiles();
      return false;
    }
  }
  return true;
}

// A default is missing: said, and the files closed.
bool defaultsMissing() {
  showMessage(kDefaultsMissing);
  waitForKey();
  closeReceiptFiles();
  return false;
}

}  // namespace

bool openReceiptFiles() {
  if (!openFiles(static_cast<int>(std::size(kFiles)))) return false;
  if (!readLedgerDefaults(gReceiptFiles.ledger, &gLedgerDefaults)) return defaultsMissing();
  twoColumnLayout = gLedgerDefaults.itemsInUse;
  return true;
}

bool openLedgerFiles() {
  constexpr int kLedgerAndTrans = 2;
  if (!openFiles(kLedgerAndTrans)) return false;
  // Only the cash default is read on this path, so the whole structure is reset first; otherwise
  // items or accounts from an earlier set-up would still be in it.
  gLedgerDefaults = LedgerDefaults{};
  if (!readCashDefault(gReceiptFiles.ledger, &gLedgerDefaults.cash)) return defaultsMissing();
  return true;
}

void closeReceiptFiles() {
  for (kf::KeyedFile* file :
       {&gReceiptFiles.batch, &gReceiptFiles.journal, &gReceiptFiles.ledger, &gReceiptFiles.trans,
        &gReceiptFiles.tenant, &gReceiptFiles.tchecks}) {
    file->close();
  }
  twoColumnLayout = false;
}

// Asks until the answer is an account found in the ledger or the prompt returns 0 or less, which
// takes the cash default. The default is used without a lookup here. An unknown account shows an
// error and leaves receiptCashAccount as it was.
void askCashAccount(std::string_view warning, std::string_view question) {
  if (!warning.empty()) showMessage(warning);
  for (;;) {
    std::string account;
    if (promptField(question, "", account, gChain.ledgerDigits) <= 0) {
      receiptCashAccount = gLedgerDefaults.cash;
      break;
    }
    std::string name;
    if (findLedgerAccount(gReceiptFiles.ledger, account, &name)) {
      receiptCashAccount = account;
      break;
    }
    showError(accountNotInSystem(account));
  }
  clearMessageLine();
}

void askReceiptCashAccount() { askCashAccount(kCashWarning, kCashQuestion); }

void addReceiptToBatch() {
  // The property has to be in gFields before the next two steps, because both the packed record
  // and its key are made from that table.
  gFields.set(receipt::kPropertyField, gReceipt.property);
  const std::string record = packReceipt(gFields);
  const kf::Status added =
      gReceiptFiles.batch.add(receipt::kIndex, keyOfReceipt(gFields), gReceipt.tenantId,
                              record.data(), static_cast<int>(record.size()));
  if (added != kf::kOk) {
    reportFileError(kAddingRecord, "", "", added, fileNameOf(gReceiptFiles.batch));
  }
}

void runTenantFunction(BatchKind kind, void (*runBatch)()) {
  gBatchKind = kind;
  gReceipt = ReceiptInWork{};
  gFields.clear();
  // No close is needed on this return, since openReceiptFiles closes the files itself before it
  // reports failure.
  if (!openReceiptFiles()) return;
  askReceiptCashAccount();
  runBatch();
  closeReceiptFiles();
}

// The result starts as the holdsEntries passed in and can only turn true, so a batch that held
// entries before still counts as holding them when no new receipt is kept.
bool enterBatchChecks(std::string_view title, bool (*enterOne)(), bool holdsEntries) {
  drawReceiptScreen(title);
  clearReceiptEntry();
  do {
    clearMessageLine();
    if (enterOne()) {
      (void)changeReceiptLines();
      // By this point the lines add up to the check amount, because changeReceiptLines does not
      // return before they do.
      if (askToKeepReceipt(kAddEntryQuestion)) {
        addReceiptToBatch();
        holdsEntries = true;
      } else {
        noteEntryNotAdded();
      }
    }
    clearReceiptEntry();
  } while (askToEnterMore());
  return holdsEntries;
}
