#include "receipts/receipt_files.h"

#include <string>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "receipts/receipt_batch.h"
#include "receipts/run_state.h"
#include "records/run_state.h"
#include "startup/run_end.h"

namespace {

constexpr int kWriteMode = 3;
constexpr std::string_view kDefaultsMissing = "All Ledger Defaults not found. Use Maintain System.";
constexpr std::string_view kCashWarning = "WARNING: ensure that you use a Current Asset account";
constexpr std::string_view kCashQuestion =
    "Enter account to post cash to or <Return> for common acct: ";
constexpr std::string_view kAddingRecord = "adding record";

struct ReceiptFile {
  kf::KeyedFile* file;
  const char* baseName;
  std::string_view missing;  // shown when the file does not open
};

const ReceiptFile kFiles[] = {
    {&gReceiptFiles.ledger, "ledger", ">> Ledger file not found. Cannot continue!"},
    {&gReceiptFiles.trans, "trans", ">> Transaction file not found. Cannot continue!"},
    {&gReceiptFiles.tenant, "tenant", ">> Tenant file not found. Cannot continue!"},
    {&gReceiptFiles.tchecks, "tchecks", ">> Check file not found. Cannot continue!"},
};

}  // namespace

bool openReceiptFiles() {
  for (const ReceiptFile& f : kFiles) {
    const std::string path = kf::dataFilePath(gChain.dataDrive, f.baseName, gChain.groupLetter);
    if (kf::openDataFile(*f.file, path, kWriteMode) != kf::kOk) {
      showError(f.missing);
      waitForKey();
      closeReceiptFiles();
      return false;
    }
  }
  if (!readLedgerDefaults(gReceiptFiles.ledger, &gLedgerDefaults)) {
    showMessage(kDefaultsMissing);
    waitForKey();
    closeReceiptFiles();
    return false;
  }
  twoColumnLayout = gLedgerDefaults.itemsInUse;
  return true;
}

void closeReceiptFiles() {
  for (kf::KeyedFile* file : {&gReceiptFiles.batch, &gReceiptFiles.ledger, &gReceiptFiles.trans,
                              &gReceiptFiles.tenant, &gReceiptFiles.tchecks}) {
    file->close();
  }
  twoColumnLayout = false;
}

void askReceiptCashAccount() {
  showMessage(kCashWarning);
  for (;;) {
    std::string account;
    if (promptField(kCashQuestion, "", account, gChain.ledgerDigits) <= 0) {
      receiptCashAccount = gLedgerDefaults.cash;
      break;
    }
    std::string name;
    if (findLedgerAccount(gReceiptFiles.ledger, account, &name)) {
      receiptCashAccount = account;
      break;
    }
    showError("Account number " + account + " is not in system. Please re-enter.");
  }
  clearMessageLine();
}

void addReceiptToBatch() {
  gFields.set(kReceiptProperty, gReceipt.property);
  const std::string record = packReceipt(gFields);
  const kf::Status added =
      gReceiptFiles.batch.add(kReceiptIndex, keyOfReceipt(gFields), gReceipt.tenantId,
                              record.data(), static_cast<int>(record.size()));
  if (added != kf::kOk) reportFileError(kAddingRecord, "", "", added);
}
