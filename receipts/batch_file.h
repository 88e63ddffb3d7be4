// What the two batch files of cashdesk share, "receipt" (tenant receipts or
// returned tenant checks) and "journal" (miscellaneous receipts or their
// returned checks): the batch mark in index 20, which says that every entry
// of index 1 is still to post and whether they are receipts or returned
// checks (records/tenant_layouts.h), and the count of what a file holds.
// These routines only read and write a file; the dialogue about a batch
// left from an earlier run is batch_start.h.
#ifndef RECEIPTS_BATCH_FILE_H_
#define RECEIPTS_BATCH_FILE_H_

#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "receipts/run_state.h"
#include "records/file_fault.h"
#include "records/numbers.h"

// A batch file and the words its start uses.
struct BatchFile {
  kf::KeyedFile* file;
  std::string path;
  int amountField;                // the amount of an entry, totalled for those waiting
  std::string_view name;          // "Receipt" in ">> Receipt file in use. Cannot continue!"
  std::string_view receiptsWord;  // "Receipts" in "Receipts not yet posted ..."
  std::string_view nsfWord;       // "NSF checks" in "NSF checks not yet posted ..."
};

// The step texts of the fatal report for a batch entry that cannot be
// added, changed or deleted.
inline constexpr std::string_view kAddingRecord = "adding record";
inline constexpr std::string_view kChangingRecord = "changing record";
inline constexpr std::string_view kDeletingRecord = "deleting record";

// What an open batch file holds.
struct BatchContents {
  bool marked = false;                    // written by this program: every entry is unposted
  BatchKind kind = BatchKind::kReceipts;  // when marked
  int count = 0;                          // entries of index 1, when marked
  Cents total = 0;                        // the sum of their amounts
};

// Reads the mark of the open batch file and, when it has one, counts the
// entries of index 1, summing the amount in field `amountField` of each
// exactly in cents. Fault: "locating entry" when the file cannot be read.
MaybeFault inspectBatch(kf::KeyedFile& batch, int amountField, BatchContents* contents);

// Makes `path` a new, empty batch file of the kind, open in `batch`: the
// file there (if any) is closed and removed, a new one created and marked.
kf::Status makeFreshBatch(kf::KeyedFile& batch, const std::string& path, BatchKind kind);

// Writes the mark of the kind into the open batch file.
kf::Status markBatch(kf::KeyedFile& batch, BatchKind kind);

#endif  // RECEIPTS_BATCH_FILE_H_
