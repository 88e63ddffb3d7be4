// Whether a returned tenant check reverses a receipt the books have: the
// tenant check history holds each receipt posted (a positive amount) and
// each returned check reversed (the same amount, negative), under the
// tenant's property, name key and record id. A returned check that matches
// no receipt left unreversed would take back a payment never recorded, so
// the user is told and asked before it goes into the batch.
#ifndef RECEIPTS_RETURNED_CHECK_H_
#define RECEIPTS_RETURNED_CHECK_H_

#include <cstdint>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"
#include "records/numbers.h"

enum class ReceivedCheck {
  kReceived,         // a receipt of the check is posted and not yet reversed
  kNeverPosted,      // no receipt of that number and amount from the tenant
  kReturnedAlready,  // every such receipt has been reversed already
};

// What the history says of check `number` for `amount` from the tenant
// (property, name as stored, record id), into *found. Amounts match to the
// cent; an entry whose amount does not read exactly matches none. Fault:
// "locating tenant check" when the history cannot be read.
MaybeFault tryFindReceivedCheck(kf::KeyedFile& tchecks, std::string_view property,
                                std::string_view name, std::int32_t tenantId,
                                std::string_view number, Cents amount, ReceivedCheck* found);

// The question before the receipt being worked on goes into the batch, or
// its change is saved (`question` is the add or the save question); true
// for Y. For a returned check that is no receipt left to reverse the
// message line says why first, and the question is preceded by "Reverse
// it anyway? ".
bool askToKeepReceipt(std::string_view question);

#endif  // RECEIPTS_RETURNED_CHECK_H_
