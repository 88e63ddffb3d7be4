// The number offered to the next manually numbered check, from which check
// printing also numbers its checks. It lives in memory between its load and
// its store; on disk it is the "NEXT" entry of index 10 of the checks file,
// the number as decimal text with its terminator.
#ifndef DISBURSE_CHECK_NUMBER_H_
#define DISBURSE_CHECK_NUMBER_H_

#include "disburse/run_state.h"
#include "keyedfile/keyed_file.h"

// The counter itself is paydesk's run state (run_state.h).

// Reads the counter from gChecksFile; a file without the entry (a new
// journal, or one erased whole) starts at 1.
void loadNextCheckNumber();

// Writes the counter back to gChecksFile (add or replace) and returns the
// status. storeNextCheckNumberOrEnd ends the run through the fatal report
// when it is refused, so that no number is offered twice.
[[nodiscard]] kf::Status storeNextCheckNumber();
void storeNextCheckNumberOrEnd();

#endif  // DISBURSE_CHECK_NUMBER_H_
