// Marking a check printed, right after its sections went to the printer:
// the print date, the number key, the check-number counter and (with
// positive pay) the issue entry are written as one unit of work, so after a
// crash at any moment the journal and the counter agree: either the check
// is printed under its number and the counter is past it, or the check is
// still to be printed and the counter still offers that number. No number
// is given twice.
#ifndef CHECKWRITE_MARK_PRINTED_H_
#define CHECKWRITE_MARK_PRINTED_H_

#include <cstdint>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// The check in the working copy (field table and line table), current in
// index 1 of `checks` and numbered in field 1, printed today:
// - field 6 (print status) and field 5 (last update) := the current date,
//   and the packed check in place of the current index-1 entry;
// - its number key in index 4; a check printed again under a new number
//   loses the key of its old one, which would otherwise name it twice;
// - the counter "NEXT" := `nextNumber`, the number the next check gets;
// - with `positivePay`: the issue entry of the new number, and a void entry
//   for an old number the bank had been told of.
// The working copy keeps the payee of a known vendor, which is never stored
// in the check. A fault leaves every file as before the call.
MaybeFault tryMarkCheckPrinted(kf::KeyedFile& checks, std::int32_t nextNumber, bool positivePay);

// tryMarkCheckPrinted on the checks file with nextCheckNumber + 1 and
// positive pay as the system file sets it; a fault ends the run through the
// fatal report ("updating check record", "adding check number key", ...).
void markCheckPrinted();

#endif  // CHECKWRITE_MARK_PRINTED_H_
