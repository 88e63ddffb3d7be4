// The number offered to the next manually numbered check, from which check
// printing also numbers its checks. It lives in memory between its load and
// its store; on disk it is the "NEXT" entry of index 10 of the checks file,
// the number as decimal text with its terminator.
#ifndef DISBURSE_CHECK_NUMBER_H_
#define DISBURSE_CHECK_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "disburse/run_state.h"
#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// The counter itself is paydesk's run state (run_state.h).

// Reads the counter from gChecksFile; a file without the entry (a new
// journal, or one erased whole) starts at 1.
void loadNextCheckNumber();

// The counter once a manual check has taken `number`: the number after it
// when that lies above the counter, else the counter as it was, so the
// number offered never goes below one used (a number without leading
// digits, such as an "A" number, leaves the counter alone). Empty when the
// number after it is more than the counter holds (kHighestManualNumber).
std::optional<std::int32_t> counterAfter(std::int32_t counter, std::string_view number);
// The highest number a manual check may have, the counter holding the
// number after it.
inline constexpr std::int32_t kHighestManualNumber = 2147483646;
// Can the counter follow a check of this number (counterAfter not empty)?
inline bool counterCanFollow(std::string_view number) {
  return counterAfter(kHighestManualNumber, number).has_value();
}

// Has a check of the journal this number (index 4, the number zero-filled
// to 10), a check other than the one with record id `except` when given?
// A checks file that cannot be read ends the run through the fatal report
// ("locating disbursement").
bool checkNumberInJournal(std::string_view number,
                          std::optional<std::int32_t> except = std::nullopt);

// Writes the counter back to `checks` (add or replace) and returns the
// status. storeNextCheckNumberOrEnd writes it to gChecksFile and ends the
// run through the fatal report when it is refused, so that no number is
// offered twice.
[[nodiscard]] kf::Status storeNextCheckNumber(kf::KeyedFile& checks);
void storeNextCheckNumberOrEnd();

// Adds the check in the working copy as a new check (tryAddCheckRecord)
// and stores the counter with it, as one unit of work: once a check has
// taken a number, the file offers the next one, also after a crash at any
// instant, and a number is used up only by a check that is there. Faults
// as for tryAddCheckRecord, and "storing next check number". The form
// without "try" ends the run through the fatal report on a fault.
MaybeFault tryAddCheckAndCounter(kf::KeyedFile& checks, int lineCount);
void addCheckAndCounter(int lineCount);

// Rewrites the check current in index 1 of `checks` from the working copy
// (tryRewriteCheckRecord) and stores the counter with it, as one unit of
// work. Faults as for tryRewriteCheckRecord, and "storing next check
// number".
MaybeFault tryRewriteCheckAndCounter(kf::KeyedFile& checks, int lineCount);
// The rewrite of a check whose number was changed (change and delete):
// when the counter stored in gChecksFile would offer that number or one
// below it later, the counter moves past it, written with the check;
// otherwise the rewrite alone (rewriteCheckRecord). Ends the run through
// the fatal report on a fault.
void rewriteRenumberedCheck(int lineCount);

#endif  // DISBURSE_CHECK_NUMBER_H_
