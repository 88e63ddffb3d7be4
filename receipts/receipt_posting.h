// Posting a batch of tenant receipts: for each receipt the cash account is
// debited, the tenant check history written, the tenant's dues, balance,
// deposits and totals brought up to date, and each breakdown line's account
// credited, every posting with its transaction (source "CR").
//
// Which account each line is posted to, and when:
//   B  cash side   receiptCashAccount   always, as the debit
//   C  rent        "RENT"               non-empty and not 0
//   D  other fees  "FEE"                non-empty and not 0
//   E  late fee    "LATE"               non-empty and not 0
//   F  advance     "RENT"               non-empty (so 0.00 posts 0.00)
//   G  last month  "LAST"               non-empty
//   H  cleaning    "CLEAN"              non-empty
//   I  security    "SEC"                non-empty
//   J  other       its own account      its amount non-empty
//   K-O items      "MULTI1".."MULTI5"   non-empty and not 0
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
std::string tenantAfterReceipt(std::string tenant, const FieldTable& receipt,
                               const ReceiptDues& dues, std::string_view date);

// Posts the receipt of a batch entry (key and record id as filed, fields in
// `entry`) and removes the entry, as one unit of work. Reads the tenant by
// key and record id; the dues are computed with the item rates of the
// receipt's own property. Requires gReceiptFiles open, gLedgerDefaults and
// receiptCashAccount set. On a fault nothing of the receipt is written.
// Faults: "finding tenant record for receipt", "updating tenant record",
// "deleting record", and those of the posting engine.
MaybeFault tryPostReceipt(const FieldTable& entry, std::string_view key, std::int32_t recordId);

// Posts every entry of the batch in key order, each through
// tryPostReceipt, until the batch is empty or a receipt fails.
MaybeFault tryPostReceiptBatch();

// tryPostReceiptBatch; a fault ends the run through the fatal report.
void postReceiptBatch();

// The posting question: under the title (none when empty) "Do you want to
// post the entries ? (Y/N) "; Y posts with `post` between "Posting. Do not
// interrupt !!" and a wait for a key, N says "Entries not posted at this
// time !!" and waits.
void askToPost(std::string_view title, void (*post)());

#endif  // RECEIPTS_RECEIPT_POSTING_H_
