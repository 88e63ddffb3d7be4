#include "receipts/receipt_batch.h"

#include "keyedfile/env.h"
#include "receipts/receipt_keys.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/handover.h"

namespace receipt = layout::receipt;

namespace {

std::string_view markOf(BatchKind kind) {
  return kind == BatchKind::kNsfChecks ? receipt::kNsfMark : receipt::kReceiptsMark;
}

}  // namespace

std::string receiptBatchPath() {
  return kf::dataFilePath(gChain.dataDrive, receipt::kBaseName, gChain.groupLetter);
}

kf::Status inspectBatch(kf::KeyedFile& batch, BatchContents* contents) {
  *contents = BatchContents{};
  char mark[receipt::kMarkSize] = {};
  const kf::Status found = batch.find(receipt::kMarkIndex, receipt::kMarkKey, 0, mark, sizeof mark);
  if (found < 0 && found != kf::kNotFound) return found;
  contents->marked = found == kf::kOk;
  if (contents->marked && copiedText(mark, batch.bytesRead()) == receipt::kNsfMark) {
    contents->kind = BatchKind::kNsfChecks;
  }
  char record[receipt::kRecordSize];
  kf::Status s = batch.first(receipt::kIndex, record, sizeof record);
  for (; s == kf::kOk; s = batch.next(receipt::kIndex, record, sizeof record)) {
    const std::string_view data(record, static_cast<size_t>(batch.bytesRead()));
    ++contents->count;
    contents->total += textToAmount(fieldAt(data, receipt::kCheckAmountField));
  }
  return s == kf::kNotFound ? kf::kOk : s;
}

kf::Status markBatch(kf::KeyedFile& batch, BatchKind kind) {
  const std::string mark = packTexts({markOf(kind)});
  return batch.store(receipt::kMarkIndex, receipt::kMarkKey, 0, mark.data(),
                     static_cast<int>(mark.size()));
}

kf::Status makeFreshBatch(kf::KeyedFile& batch, const std::string& path, BatchKind kind) {
  batch.close();
  // A file that is not there is what we want; any other failure to remove
  // it shows in the create below.
  (void)kf::Env::defaultEnv()->removeFile(path);
  const kf::Status created = batch.create(path);
  if (created != kf::kOk) return created;
  return markBatch(batch, kind);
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
  kf::Status s = batch.find(receipt::kIndex, key, 0, nullptr, 0);
  while (s == kf::kOk || s == 1) {
    if (batch.currentKey() != key) return false;
    if (skipKey.empty() || batch.currentKey() != skipKey || batch.currentRecordId() != skipId) {
      return true;
    }
    s = batch.next(receipt::kIndex, nullptr, 0);
  }
  return false;
}
