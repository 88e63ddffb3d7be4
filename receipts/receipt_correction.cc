#include "receipts/receipt_correction.h"

#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/unit_of_work.h"
#include "receipts/entry_correction.h"
#include "receipts/read_faults.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_keys.h"
#include "receipts/receipt_lines.h"
#include "receipts/receipt_questions.h"
#include "receipts/receipt_screen.h"
#include "receipts/returned_check.h"
#include "receipts/run_state.h"
#include "receipts/tenant_lookup.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

kf::KeyedFile& batch() { return gReceiptFiles.batch; }

void showTheEntryReached(const char* record) {
  redisplayReceipt(std::string_view(record, static_cast<size_t>(batch().bytesRead())),
                   batch().currentKey(), batch().currentRecordId());
}

// N or P from the entry shown (or from where the batch stands).
void moveInBatch(int key) {
  if (gReceipt.entryShown) {
    // The duplicate test of line A may have moved the batch's position.
    endIfBatchUnreadable(
        batch().find(receipt::kIndex, gReceipt.entryKey, gReceipt.entryId, nullptr, 0), batch());
  }
  char record[receipt::kRecordSize];
  const kf::Status s = key == 'N' ? batch().next(receipt::kIndex, record, sizeof record)
                                  : batch().previous(receipt::kIndex, record, sizeof record);
  endIfBatchUnreadable(s, batch());
  if (s == kf::kOk) {
    showTheEntryReached(record);
  } else {
    clearReceiptEntry();
    showMessage(kNoMoreRecords);
  }
}

// The corrected receipt in place of the entry. A receipt whose check
// number changed is filed under its new key, so that the batch's keys
// always say which checks it holds: the old entry goes and the new one
// comes as one unit of work.
void saveCorrection() {
  const std::string record = packReceipt(gFields);
  const int length = static_cast<int>(record.size());
  const std::string key = keyOfReceipt(gFields);
  kf::Status s = kf::kOk;
  if (key == gReceipt.entryKey) {
    s = batch().replace(receipt::kIndex, key, gReceipt.entryId, record.data(), length);
  } else {
    kf::UnitOfWork unit;
    s = batch().deleteEntry(receipt::kIndex, gReceipt.entryKey, gReceipt.entryId);
    if (s == kf::kOk)
      s = batch().add(receipt::kIndex, key, gReceipt.entryId, record.data(), length);
    if (s == kf::kOk) {
      s = unit.commit();
    } else {
      unit.rollback();
    }
  }
  if (s != kf::kOk) reportFileError(kChangingRecord, "", "", s, fileNameOf(batch()));
  gReceipt.entryKey = key;
}

// The entry shown read again and shown as it is filed.
void showEntryAgain() {
  char record[receipt::kRecordSize];
  const kf::Status s =
      batch().find(receipt::kIndex, gReceipt.entryKey, gReceipt.entryId, record, sizeof record);
  endIfBatchUnreadable(s, batch());
  if (s == kf::kOk) showTheEntryReached(record);
}

bool receiptShown() { return gReceipt.entryShown; }

bool confirmCorrection() { return askToKeepReceipt(kSaveChangeQuestion); }

// D on the entry shown, once confirmed.
void deleteShownReceipt() {
  const kf::Status s = batch().deleteEntry(receipt::kIndex, gReceipt.entryKey, gReceipt.entryId);
  if (s != kf::kOk) reportFileError(kDeletingRecord, "", "", s, fileNameOf(batch()));
}

constexpr EntryCorrection kReceiptCorrection{
    receiptShown,   moveInBatch,    changeReceiptLines, confirmCorrection,
    saveCorrection, showEntryAgain, deleteShownReceipt, clearReceiptEntry};

}  // namespace

void redisplayReceipt(std::string_view record, std::string_view key, std::int32_t recordId) {
  unpackReceipt(record, gFields);
  useReceiptProperty(gFields.text(receipt::kPropertyField));
  const std::string tenant =
      tenantOfEntry(gReceipt.property, gFields.text(receipt::kNameField), recordId);
  if (!tenant.empty()) {
    showTenantHeader(tenant);
    gReceipt.tenantShown = true;
    gReceipt.tenantId = recordId;
  } else {
    clearTenantHeader();
  }
  gReceipt.entryShown = true;
  gReceipt.entryKey = std::string(key);
  gReceipt.entryId = recordId;
  showReceiptLines();
  showPaymentLine();
}

bool correctReceiptBatch(std::string_view title) {
  drawReceiptScreen(title);
  clearReceiptEntry();
  bool changed = false;
  for (;;) {
    askReceiptProperty();
    std::string name;
    if (!askTenantName(name)) return changed;
    char record[receipt::kRecordSize];
    const kf::Status s = kf::findAtOrAfter(
        batch(), receipt::kIndex, receiptKey(gReceipt.property, name, ""), 0, record, sizeof record);
    endIfBatchUnreadable(s, batch());
    if (s == kf::kOk) {
      showTheEntryReached(record);
    } else {
      showMessage(kNoMoreRecords);
    }
    changed = correctShownEntries(kReceiptCorrection) || changed;
  }
}
