// Clearing the check journal: erasing the one-time checks that are
// finished (posted or not to be posted, and for one rule also cleared by
// the bank) over a range of entry dates, or emptying the journal whole.
// Permanent checks are never erased by a range.
#ifndef DISBURSE_ERASE_CHECKS_H_
#define DISBURSE_ERASE_CHECKS_H_

#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// The three erase choices of journal maintenance, by their menu letters.
inline constexpr char kEraseCleared = 'B';
inline constexpr char kEraseOneTime = 'C';
inline constexpr char kEraseAll = 'D';

// Whether the range rule (kEraseCleared or kEraseOneTime) erases the
// packed check: its entry date lies from `from` through `to` (MMDDYY, by
// calendar, so a range may span the turn of the century), its type begins
// with "O", its post status begins neither with "Y" nor with "A", and for
// kEraseCleared its cleared mark begins with "Y".
bool isErasable(std::string_view packed, char rule, std::string_view from, std::string_view to);

// Erases the check current in index 1 of `checks` with all its index
// entries as one unit of work: afterwards the check is gone whole, or on a
// fault still there whole. Index 1 is left where next() gives the check
// after it.
MaybeFault tryEraseCheck(kf::KeyedFile& checks);

// How emptying the journal ended.
enum class Renewal {
  kDone,         // the new empty journal is in place and open
  kNotCreated,   // it could not be made; the old journal is in place and open
  kNotReopened,  // the journal at `path` (old or new, whole) did not open again
};

// Empties the journal `checks`, open at `path`: a new empty keyed file is
// made beside it holding only the old one's check-number counter and its
// issue register (issue_register.h), and only when it is whole does it take
// the old one's place, in one step. So a failure at any point leaves the
// old journal or the new one, never none; the next check is never numbered
// from the start again, and a void the bank has not been told of yet is
// still in the next positive-pay file.
Renewal renewJournal(kf::KeyedFile& checks, const std::string& path);

// Choices B, C and D of journal maintenance (after the user confirmed): B
// and C ask the range of entry dates and erase the checks their rule
// erases, going on after each one erased; D empties the journal. A refused
// delete ends the run through the fatal report.
void eraseChecks(char rule);

#endif  // DISBURSE_ERASE_CHECKS_H_
