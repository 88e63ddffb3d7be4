/*
 * Recognises batch files by their mark, adds up what a marked file holds, and makes new ones. The
 * mark is kept in an index apart from the entries, so inspection looks there first and walks the
 * entries only when it finds one. A new file is marked right after it is created, which lets a
 * later inspection count its entries.
 */
#include "receipts/batch_file.h"

#include <string_view>
#include <vector>

#include "keyedfile/env.h"
#include "receipts/read_faults.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/tenant_layouts.h"
#include "startup/handover.h"

namespace receipt = layout::receipt;

namespace {

std::string_view markOf(BatchKind kind) {
  return kind == BatchKind::kNsfChecks ? receipt::kNsfMark : receipt::kReceiptsMark;
}

}  // namespace

MaybeFault inspectBatch(kf::KeyedFile& batch, int amountField, BatchContents* contents) {
  *contents = BatchContents{};
  char mark[receipt::kMarkSize] = {};
  const kf::Status found = batch.find(receipt::kMarkIndex, receipt::kMarkKey, 0, mark, sizeof mark);
  if (isFileError(found)) return unreadableBatch(batch, found);
  // A mark that is not found is an ordinary result, not a fault: count and total stay 0 and no
  // entry is read.
  contents->marked = found == kf::kOk;
  if (!contents->marked) return std::nullopt;
  // A mark with any other text leaves the kind at its default, receipts.
  if (copiedText(mark, batch.bytesRead()) == receipt::kNsfMark) {
    contents->kind = BatchKind::kNsfChecks;
  }
  std::vector<char> record(kf::kMaxDataLength);
  const int size = static_cast<int>(record.size());
  kf::Status s = batch.first(receipt::kIndex, record.data(), size);
  for (; s == kf::kOk; s = batch.next(receipt::kIndex, record.data(), size)) {
    const std::string_view data(record.data(), static_cast<size_t>(batch.bytesRead()));
    ++contents->count;
    contents->total = addToTotal(contents->total, textToCents(fieldAt(data, amountField)));
  }
  // Only kNotFound means the entries ran out; after any other status the count and total cover
  // just part of the batch, so a fault is returned.
  if (s != kf::kNotFound) return unreadableBatch(batch, s);
  return std::nullopt;
}

kf::Status markBatch(kf::KeyedFile& batch, BatchKind kind) {
  const std::string mark = packTexts({markOf(kind)});
  return batch.store(receipt::kMarkIndex, receipt::kMarkKey, 0, mark.data(),
                     static_cast<int>(mark.size()));
}

kf::Status makeFreshBatch(kf::KeyedFile& batch, const std::string& path, BatchKind kind) {
  // The same object opens the new file below, so it must let go of the old one first.
  batch.close();
  // A file that is not there is what we want; any other failure to remove
  // it shows in the create below.
  (void)kf::Env::defaultEnv()->removeFile(path);
  const kf::Status created = batch.create(path);
  if (created != kf::kOk) return created;
  return markBatch(batch, kind);
}
