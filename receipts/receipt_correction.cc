#include "receipts/receipt_correction.h"

#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/unit_of_work.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_keys.h"
#include "receipts/receipt_lines.h"
#include "receipts/receipt_questions.h"
#include "receipts/receipt_screen.h"
#include "receipts/run_state.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kEntryQuestion =
    "Enter <N>ext, <P>rev, <C>hange, <D>elete, or <Return> to quit: ";
constexpr std::string_view kSaveQuestion = "Enter 'Y' to save your change or 'N' to quit: ";
constexpr std::string_view kDeleteQuestion = "Enter 'Y' to delete entry or 'N' to quit: ";
constexpr std::string_view kNotSaved = ">> Note! Changes not saved!!";
constexpr std::string_view kNotDeleted = ">> Note! Entry not deleted!!";
constexpr std::string_view kChangingRecord = "changing record";
constexpr std::string_view kDeletingRecord = "deleting record";

kf::KeyedFile& batch() { return gReceiptFiles.batch; }

void showTheEntryReached(const char* record) {
  redisplayReceipt(std::string_view(record, static_cast<size_t>(batch().bytesRead())),
                   batch().currentKey(), batch().currentRecordId());
}

// N or P from the entry shown (or from where the batch stands).
void moveInBatch(int key) {
  if (gReceipt.entryShown) {
    // The duplicate test of line A may have moved the batch's position.
    (void)batch().find(kReceiptIndex, gReceipt.entryKey, gReceipt.entryId, nullptr, 0);
  }
  char record[kReceiptRecordSize];
  const kf::Status s = key == 'N' ? batch().next(kReceiptIndex, record, sizeof record)
                                  : batch().previous(kReceiptIndex, record, sizeof record);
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
    s = batch().replace(kReceiptIndex, key, gReceipt.entryId, record.data(), length);
  } else {
    kf::UnitOfWork unit;
    s = batch().deleteEntry(kReceiptIndex, gReceipt.entryKey, gReceipt.entryId);
    if (s == kf::kOk) s = batch().add(kReceiptIndex, key, gReceipt.entryId, record.data(), length);
    if (s == kf::kOk) {
      s = unit.commit();
    } else {
      unit.rollback();
    }
  }
  if (s != kf::kOk) reportFileError(kChangingRecord, "", "", s);
  gReceipt.entryKey = key;
}

// The entry shown read again and shown as it is filed.
void showEntryAgain() {
  char record[kReceiptRecordSize];
  if (batch().find(kReceiptIndex, gReceipt.entryKey, gReceipt.entryId, record, sizeof record) ==
      kf::kOk) {
    showTheEntryReached(record);
  }
}

// C on the entry shown; true when a change was saved.
bool changeEntry() {
  if (!changeReceiptLines()) return false;
  if (askYesNo(kSaveQuestion) == 'Y') {
    saveCorrection();
    return true;
  }
  ringBell();
  showError(kNotSaved);
  showEntryAgain();
  return false;
}

// D on the entry shown; true when it was deleted.
bool deleteEntry() {
  if (askYesNo(kDeleteQuestion) != 'Y') {
    ringBell();
    showError(kNotDeleted);
    return false;
  }
  const kf::Status s = batch().deleteEntry(kReceiptIndex, gReceipt.entryKey, gReceipt.entryId);
  if (s != kf::kOk) reportFileError(kDeletingRecord, "", "", s);
  clearReceiptEntry();
  return true;
}

}  // namespace

void redisplayReceipt(std::string_view record, std::string_view key, std::int32_t recordId) {
  unpackReceipt(record, gFields);
  useReceiptProperty(gFields.text(kReceiptProperty));
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  std::vector<char> tenant(kf::kMaxDataLength);
  if (tenants.find(kTenantIndex, tenantKey(gReceipt.property, gFields.text(kReceiptName)), recordId,
                   tenant.data(), static_cast<int>(tenant.size())) == kf::kOk) {
    showTenantHeader(std::string_view(tenant.data(), static_cast<size_t>(tenants.bytesRead())));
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
    char record[kReceiptRecordSize];
    if (kf::findAtOrAfter(batch(), kReceiptIndex, receiptKey(gReceipt.property, name, ""), 0,
                          record, sizeof record) == kf::kOk) {
      showTheEntryReached(record);
    } else {
      showMessage(kNoMoreRecords);
    }
    for (;;) {
      const int key = askOneOf(kEntryQuestion, "NPCD\r");
      if (key == kReturnKey) {
        clearReceiptEntry();
        break;
      }
      if (key == 'N' || key == 'P') {
        moveInBatch(key);
      } else if (!gReceipt.entryShown) {
        showMessage(kNoCurrentRecord);
      } else if (key == 'C') {
        changed = changeEntry() || changed;
      } else {
        changed = deleteEntry() || changed;
      }
    }
  }
}
