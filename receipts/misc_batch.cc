/*
 * Stores and fetches the entries of a miscellaneous batch as packed records, found by entry number
 * under the journal index. Adding packs the field table, reading unpacks it, and both go by the
 * same field count.
 */
#include "receipts/misc_batch.h"

#include <vector>

#include "keyedfile/keyed_file.h"
#include "receipts/read_faults.h"
#include "receipts/run_state.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace journal = layout::journal;

BatchFile miscBatchFile() {
  return {&gReceiptFiles.journal,
          kf::dataFilePath(gChain.dataDrive, journal::kBaseName, gChain.groupLetter),
          journal::kAmountField,
          "Journal",
          "Misc. receipts",
          "Misc. NSF checks"};
}

void addMiscEntry(std::int32_t entryNumber, const FieldTable& entry) {
  const std::string record = packRecord(journal::kFieldCount, entry);
  const kf::Status added =
      gReceiptFiles.journal.add(journal::kIndex, journal::kEntryKey, entryNumber, record.data(),
                                static_cast<int>(record.size()));
  // A refused add does not return to the caller, so whoever gets past addMiscEntry has the entry
  // on file.
  if (added != kf::kOk) {
    reportFileError(kAddingRecord, "", "", added, fileNameOf(gReceiptFiles.journal));
  }
}

bool readMiscEntry(std::int32_t entryNumber, FieldTable& entry) {
  kf::KeyedFile& batch = gReceiptFiles.journal;
  std::vector<char> record(kf::kMaxDataLength);
  const kf::Status found = batch.find(journal::kIndex, journal::kEntryKey, entryNumber,
                                      record.data(), static_cast<int>(record.size()));
  // This check comes before the plain test below, so that false can mean a missing entry and not a
  // failing file.
  endIfBatchUnreadable(found, batch);
  if (found != kf::kOk) return false;
  // The buffer has the maximum length; bytesRead() cuts off the unused tail before unpacking.
  unpackMiscEntry(std::string_view(record.data(), static_cast<size_t>(batch.bytesRead())), entry);
  return true;
}

void unpackMiscEntry(std::string_view record, FieldTable& entry) {
  unpackRecord(record, journal::kFieldCount, entry);
}
