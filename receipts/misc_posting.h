// Posting a miscellaneous batch straight to the ledger: for each entry the
// cash account of the batch is debited and the entry's account credited
// with the entry's amount (for returned checks the sides are swapped), each
// posting with its transaction (source "CR", the payer as the other party,
// the entry's description). No tenant is read or written.
//
// Each entry is one unit of work together with the removal of its batch
// entry (posting_steps.h), so after a stop anywhere the batch holds exactly
// the entries not yet posted.
#ifndef RECEIPTS_MISC_POSTING_H_
#define RECEIPTS_MISC_POSTING_H_

#include <cstdint>
#include <string_view>

#include "records/file_fault.h"
#include "records/records.h"

// Posts the entry (fields 1 to 7, filed under key and record id) as a
// receipt, or as a returned check when gBatchKind says so, and removes it
// from gReceiptFiles.journal, as one unit of work. Requires the ledger and
// transaction files open and receiptCashAccount set. Faults: "deleting
// record", "adding transaction record" for a refused commit, and those of
// the posting engine.
MaybeFault tryPostMiscEntry(const FieldTable& entry, std::string_view key, std::int32_t recordId);

// Posts every entry of the batch in entry-number order until the batch is
// empty or an entry fails.
MaybeFault tryPostMiscBatch();

// tryPostMiscBatch; a fault ends the run through the fatal report.
void postMiscBatch();

#endif  // RECEIPTS_MISC_POSTING_H_
