// Posting a batch of returned (NSF) tenant checks: each reverses what
// posting the check as a receipt did. The cash account is credited with the
// check amount (line B) and each breakdown line's account debited (the
// account table of posting_steps.h), every posting with its transaction
// (source "CR", description "NSF CHECK"); the tenant's balance, dues,
// deposits and totals are put back, its count of returned checks raised by
// one, and the tenant check history gets the check with a negative amount.
//
// Each returned check is one unit of work together with the removal of its
// batch entry, as each receipt is (posting_steps.h).
#ifndef RECEIPTS_NSF_POSTING_H_
#define RECEIPTS_NSF_POSTING_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "records/file_fault.h"
#include "records/records.h"

// The tenant record after the returned check (table entries 1 to 19, its
// amounts entered positive) is reversed, on `date`, into *after:
//   balance += C + D + F + K..O (F moves the balance, not a due)
//   returned checks + 1, written without decimals
//   I  security deposit -= I, its date = date
//   G  last month's rent held -= G
//   E  late fee due += E
//   B  total received -= B
//   H  cleaning deposit -= H
//   C  rent due += C;  D  other fees due += D;  K..O  item due i += item i
//   received to date -= C + D + K..O
// Only non-empty lines count; the dues have no upper limit, so a rent line
// that exceeded the rent due when it was posted raises the rent due by all
// of it. Charges pending and every other field are kept. Every sum is exact
// in cents. Fault: "updating tenant record" (kAmountOutOfRange) when an
// amount of the record or the check does not read exactly or a sum would
// pass the largest amount; *after is then untouched.
MaybeFault tryTenantAfterNsf(const std::string& tenant, const FieldTable& check,
                             std::string_view date, std::string* after);

// Posts the returned check of a batch entry (key and record id as filed,
// fields in `entry`) and removes the entry, as one unit of work. Reads the
// tenant by key and record id. Requires gReceiptFiles open, gLedgerDefaults
// and receiptCashAccount set. On a fault nothing of the check is written.
// Faults: "finding tenant record for receipt", "updating tenant record",
// "deleting record", and those of the posting engine.
MaybeFault tryPostNsfCheck(const FieldTable& entry, std::string_view key, std::int32_t recordId);

// Posts every entry of the batch in key order, each through
// tryPostNsfCheck, until the batch is empty or a check fails.
MaybeFault tryPostNsfBatch();

// tryPostNsfBatch; a fault ends the run through the fatal report.
void postNsfBatch();

#endif  // RECEIPTS_NSF_POSTING_H_
