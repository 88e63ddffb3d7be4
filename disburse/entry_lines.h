// The distribution lines of the check in the working copy: entering new
// lines and the loop that changes, adds and deletes lines. Both keep the
// line table's count, field 3 (the sum of the lines) and the lines on the
// check screen up to date.
#ifndef DISBURSE_ENTRY_LINES_H_
#define DISBURSE_ENTRY_LINES_H_

#include <string_view>

// The prompt on the prompt line, then keys until Return or one of the
// accepted characters (letters taken in either case); the character is
// echoed. Returns kReturnKey or the character.
int askKeyAmong(std::string_view prompt, std::string_view accepted);

// Adds lines after the last one until Return at the account question or
// nine lines; with at least one line, field 3 and the check amount are
// brought up to date. Returns the line count.
int enterLines();

// While the check has lines: asks which line to change (1 to count, and
// count + 1 for a new line while there are fewer than nine). An account
// re-asks that line; Return at the account deletes it, the lines below
// moving up. Returns the line count.
int changeLines();

#endif  // DISBURSE_ENTRY_LINES_H_
