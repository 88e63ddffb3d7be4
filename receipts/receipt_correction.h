// The change-or-delete loop over the receipts of the batch.
#ifndef RECEIPTS_RECEIPT_CORRECTION_H_
#define RECEIPTS_RECEIPT_CORRECTION_H_

#include <cstdint>
#include <string_view>

// Loads the batch entry (its key and record id as filed) into the receipt
// being worked on and shows it: its property, its tenant's header (the
// tenant found by key and record id), every line and the payment line.
void redisplayReceipt(std::string_view record, std::string_view key, std::int32_t recordId);

// Under the title, on the entry screen: a property and a name find the
// first batch entry at or after them; N and P move through the batch in
// key order, C changes the entry shown (saved on Y; a changed check number
// files it under its new key) and D deletes it (on Y). True when anything
// was saved or deleted.
bool correctReceiptBatch(std::string_view title);

#endif  // RECEIPTS_RECEIPT_CORRECTION_H_
