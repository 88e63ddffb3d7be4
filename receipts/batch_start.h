// The start of a batch: the batch file opened, and what an earlier batch
// left in it dealt with. Entries that an earlier run did not post (the
// user said no to posting, or the run stopped) are never dropped without
// the user's word: they are offered to go on with, or deleted on a
// confirmed request. Receipts are never taken for returned checks, nor
// returned checks for receipts.
#ifndef RECEIPTS_BATCH_START_H_
#define RECEIPTS_BATCH_START_H_

#include "receipts/batch_file.h"
#include "receipts/run_state.h"

// What starting a batch gave.
enum class BatchStart {
  kEmpty,       // a batch without entries
  kContinued,   // the entries an earlier batch of the kind left, to go on with
  kNotStarted,  // the function returns to the menu
};

// Opens the batch file for a batch of the kind. A file without the batch
// mark (left by a program that keeps posted entries in it) is replaced by
// a new one, as is one without entries, and one is made where there is
// none. A marked file with entries of this kind shows how many and their
// total and asks whether to go on with them or to delete them (asked
// twice); with entries of the other kind it offers only to delete them, or
// to go back to the menu with them kept. A file another program has open,
// one that is there but does not open (its cause on the line below), or
// one that cannot be made, is named on the message line and the batch does
// not start. A file that opens but cannot be read ends the run through the
// fatal report ("locating entry").
BatchStart startBatch(const BatchFile& batch, BatchKind kind);

#endif  // RECEIPTS_BATCH_START_H_
