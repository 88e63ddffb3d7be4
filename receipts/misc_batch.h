// The batch file "journal" of the miscellaneous receipts and their returned
// checks: one entry per receipt not yet posted, under the empty key and its
// entry number, with the batch mark of batch_file.h
// (records/tenant_layouts.h).
#ifndef RECEIPTS_MISC_BATCH_H_
#define RECEIPTS_MISC_BATCH_H_

#include <cstdint>
#include <string>

#include "keyedfile/keyed_file.h"
#include "receipts/batch_file.h"
#include "records/records.h"

// The batch file of the current group, gReceiptFiles.journal.
BatchFile miscBatchFile();

// Adds the entry in table entries 1 to 7 under its entry number. A refused
// add ends the run ("adding record").
void addMiscEntry(std::int32_t entryNumber, const FieldTable& entry);

// The entry of that number into table entries 1 to 7; false when the batch
// has none. A batch file that cannot be read ends the run ("locating
// entry").
bool readMiscEntry(std::int32_t entryNumber, FieldTable& entry);

// Loads a batch entry that was just read into table entries 1 to 7.
void unpackMiscEntry(std::string_view record, FieldTable& entry);

#endif  // RECEIPTS_MISC_BATCH_H_
