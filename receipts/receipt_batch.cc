#include "receipts/receipt_batch.h"

#include "keyedfile/env.h"
#include "receipts/receipt_keys.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "startup/handover.h"

namespace {

constexpr char kBaseName[] = "receipt";
constexpr std::string_view kReceiptsMark = "RECEIPTS";
constexpr std::string_view kNsfMark = "NSF";
constexpr int kMarkSize = 16;

std::string_view markOf(BatchKind kind) {
  return kind == BatchKind::kNsfChecks ? kNsfMark : kReceiptsMark;
}

}  // namespace

std::string receiptBatchPath() {
  return kf::dataFilePath(gChain.dataDrive, kBaseName, gChain.groupLetter);
}

kf::Status inspectBatch(kf::KeyedFile& batch, BatchContents* contents) {
  *contents = BatchContents{};
  char mark[kMarkSize] = {};
  const kf::Status found = batch.find(kBatchMarkIndex, kBatchMarkKey, 0, mark, sizeof mark);
  if (found < 0 && found != kf::kNotFound) return found;
  contents->marked = found == kf::kOk;
  if (contents->marked && copiedText(mark, batch.bytesRead()) == kNsfMark) {
    contents->kind = BatchKind::kNsfChecks;
  }
  char record[kReceiptRecordSize];
  kf::Status s = batch.first(kReceiptIndex, record, sizeof record);
  for (; s == kf::kOk; s = batch.next(kReceiptIndex, record, sizeof record)) {
    const std::string_view data(record, static_cast<size_t>(batch.bytesRead()));
    ++contents->count;
    contents->total += textToAmount(fieldAt(data, kReceiptCheckAmount));
  }
  return s == kf::kNotFound ? kf::kOk : s;
}

kf::Status markBatch(kf::KeyedFile& batch, BatchKind kind) {
  const std::string mark = packTexts({markOf(kind)});
  return batch.store(kBatchMarkIndex, kBatchMarkKey, 0, mark.data(), static_cast<int>(mark.size()));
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
  return packRecord(kReceiptFieldCount, receipt);
}

void unpackReceipt(std::string_view record, FieldTable& receipt) {
  unpackRecord(record, kReceiptFieldCount, receipt);
}

std::string keyOfReceipt(const FieldTable& receipt) {
  return receiptKey(receipt.text(kReceiptProperty), receipt.text(kReceiptName),
                    receipt.text(kReceiptCheckNumber));
}

bool batchHasKey(kf::KeyedFile& batch, std::string_view key, std::string_view skipKey,
                 std::int32_t skipId) {
  kf::Status s = batch.find(kReceiptIndex, key, 0, nullptr, 0);
  while (s == kf::kOk || s == 1) {
    if (batch.currentKey() != key) return false;
    if (skipKey.empty() || batch.currentKey() != skipKey || batch.currentRecordId() != skipId) {
      return true;
    }
    s = batch.next(kReceiptIndex, nullptr, 0);
  }
  return false;
}
