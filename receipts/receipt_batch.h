// The receipt batch file "receipt": one entry per receipt (or returned
// check) not yet posted, in receiptKey order, and the batch mark that says
// so (file_layouts.h). These routines only read and write the file; the
// dialogue about a batch left from an earlier run is batch_start.h.
#ifndef RECEIPTS_RECEIPT_BATCH_H_
#define RECEIPTS_RECEIPT_BATCH_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "receipts/run_state.h"
#include "records/records.h"

// Room for the 19 fields of a batch entry.
inline constexpr int kReceiptRecordSize = kReceiptFieldCount * kFieldEntrySize;

// The path of the batch file of the current group on the data drive.
std::string receiptBatchPath();

// What an open batch file holds.
struct BatchContents {
  bool marked = false;                          // written by this program: every entry is unposted
  BatchKind kind = BatchKind::kTenantReceipts;  // when marked
  int count = 0;                                // entries of index 1
  double total = 0;                             // the sum of their check amounts
};

// Reads the mark and counts the entries of the open batch file. A read
// that fails with an I/O status ends the count there and returns it.
kf::Status inspectBatch(kf::KeyedFile& batch, BatchContents* contents);

// Makes `path` a new, empty batch file of the kind, open in `batch`: the
// file there (if any) is closed and removed, a new one created and marked.
kf::Status makeFreshBatch(kf::KeyedFile& batch, const std::string& path, BatchKind kind);

// Writes the mark of the kind into the open batch file.
kf::Status markBatch(kf::KeyedFile& batch, BatchKind kind);

// The batch entry of the receipt in table entries 1 to 19.
std::string packReceipt(const FieldTable& receipt);
// Loads a batch entry into table entries 1 to 19.
void unpackReceipt(std::string_view record, FieldTable& receipt);
// The key a receipt is filed under: receiptKey of its property (entry 13),
// its tenant name (1) and its check number (2).
std::string keyOfReceipt(const FieldTable& receipt);

// Whether the batch holds an entry under the key, whatever its record id.
// A batch entry that the key and id name is passed over (the entry being
// corrected is no duplicate of itself); an empty skipKey passes over none.
bool batchHasKey(kf::KeyedFile& batch, std::string_view key, std::string_view skipKey = {},
                 std::int32_t skipId = 0);

#endif  // RECEIPTS_RECEIPT_BATCH_H_
