/*
 * Packs, unpacks and files tenant receipts in the batch file, and looks there for duplicate keys.
 * keyOfReceipt makes the key that batchHasKey is given.
 */
#include "receipts/receipt_batch.h"

#include "receipts/read_faults.h"
#include "receipts/receipt_keys.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/handover.h"

namespace receipt = layout::receipt;

std::string receiptBatchPath() {
  return kf::dataFilePath(gChain.dataDrive, receipt::kBaseName, gChain.groupLetter);
}

BatchFile receiptBatchFile() {
  return {&gReceiptFiles.batch, receiptBatchPath(), receipt::kCheckAmountField, "Receipt",
          "Receipts",           "NSF checks"};
}

std::string packReceipt(const FieldTable& receipt) {
  return packRecord(receipt::kFieldCount, receipt);
}

void unpackReceipt(std::string_view record, FieldTable& receipt) {
  unpackRecord(record, receipt::kFieldCount, receipt);
}

std::string keyOfReceipt(const FieldTable& receipt) {
  return receiptKey(receipt.text(receipt::kPropertyField), receipt.text(receipt::kNameField),
                    receipt.text(receipt::kCheckNumberField));
}

bool batchHasKey(kf::KeyedFile& batch, std::string_view key, std::string_view skipKey,
                 std::int32_t skipId) {
  // No data is asked for, only the position; a status above kOk also counts as an entry reached.
  kf::Status s = batch.find(receipt::kIndex, key, 0, nullptr, 0);
  for (; s >= kf::kOk; s = batch.next(receipt::kIndex, nullptr, 0)) {
    // Entries of one key stand together, so the first other key ends the search.
    if (batch.currentKey() != key) return false;
    if (skipKey.empty() || batch.currentKey() != skipKey || batch.currentRecordId() != skipId) {
      return true;
    }
  }
  // The walk ran out: "not found" means no duplicate, but a file error must not pass for that
  // answer.
  endIfBatchUnreadable(s, batch);
  return false;
}
