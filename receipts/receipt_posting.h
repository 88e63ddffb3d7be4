// Posting a batch of tenant receipts: for each receipt the cash account is
// debited with the check amount (line B), the tenant check history written,
// the tenant's dues, balance, deposits and totals brought up to date, and
// each breakdown line's account credited (the account table of
// posting_steps.h), every posting with its transaction (source "CR").
//
// Each receipt is one unit of work together with the removal of its batch
// entry: the files get all of a receipt or none of it, so after a run that
// stopped anywhere the batch holds exactly the receipts not yet posted and
// none can be posted twice.
#ifndef RECEIPTS_RECEIPT_POSTING_H_
#define RECEIPTS_RECEIPT_POSTING_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "receipts/dues.h"
#include "records/file_fault.h"
#include "records/records.h"

// The tenant record after the receipt (table entries 1 to 19) is posted,
// with the tenant's dues as computeDues gave them before it, on `date`:
//   I  security deposit += I, its date = date
//   G  last month's rent held += G
//   E  late fee due -= E (it may go below 0)
//   B  total received += B
//   H  cleaning deposit += H
// and, when any of C, D, F or K to O is non-empty: charges pending "Y"
// (the rest of field 41 kept), each due = max(0, due - its line), the
// balance = amount due - late fee - (C + D + F + K..O), received to date +=
// C + D + K..O. Only non-empty lines count; every other field is kept.
// Every sum is exact in cents. Fault: "updating tenant record"
// (kAmountOutOfRange) when an amount of the record or the receipt does not
// read exactly or a field would pass the largest amount; *after is then
// untouched.
MaybeFault tryTenantAfterReceipt(const std::string& tenant, const FieldTable& receipt,
                                 const ReceiptDues& dues, std::string_view date,
                                 std::string* after);

// Posts the receipt of a batch entry (key and record id as filed, fields in
// `entry`) and removes the entry, as one unit of work. Reads the tenant by
// key and record id; the dues are computed with the item rates of the
// receipt's own property. Requires gReceiptFiles open, gLedgerDefaults and
// receiptCashAccount set. On a fault nothing of the receipt is written.
// Faults: "finding tenant record for receipt", "updating tenant record"
// (also for a tenant amount that does not read exactly), "reading property
// record", "locating property", "deleting record", and those of the
// posting engine.
MaybeFault tryPostReceipt(const FieldTable& entry, std::string_view key, std::int32_t recordId);

// Posts every entry of the batch in key order, each through
// tryPostReceipt, until the batch is empty or a receipt fails.
MaybeFault tryPostReceiptBatch();

// tryPostReceiptBatch; a fault ends the run through the fatal report.
void postReceiptBatch();

#endif  // RECEIPTS_RECEIPT_POSTING_H_
