// The receipt batch file "receipt": one entry per tenant receipt (or
// returned check) not yet posted, in receiptKey order, with the batch mark
// of batch_file.h.
#ifndef RECEIPTS_RECEIPT_BATCH_H_
#define RECEIPTS_RECEIPT_BATCH_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "receipts/batch_file.h"
#include "receipts/run_state.h"
#include "records/records.h"

// The path of the batch file of the current group on the data drive.
std::string receiptBatchPath();
// The batch file of the tenant receipt and NSF functions, gReceiptFiles.batch.
BatchFile receiptBatchFile();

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
// A batch that cannot be read ends the run ("locating entry").
bool batchHasKey(kf::KeyedFile& batch, std::string_view key, std::string_view skipKey = {},
                 std::int32_t skipId = 0);

#endif  // RECEIPTS_RECEIPT_BATCH_H_
