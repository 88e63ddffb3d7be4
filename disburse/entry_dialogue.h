// The dialogue that enters one check into the working copy (field table
// and line table) on the check screen, and the questions of it that other
// screens ask too.
#ifndef DISBURSE_ENTRY_DIALOGUE_H_
#define DISBURSE_ENTRY_DIALOGUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "Is this check to be printed by the system? (Y/N): " with its note on the
// message line: Y sets field 6 to "Y"; N sets "N" when it was "Y" or empty
// and keeps a print date.
void askPrintStatus();

// Takes an answer "O" or "P" (either case) as the check type (field 2) and
// returns true; any other answer shows "Check type must be either 'O' or
// 'P'" on the message line and returns false.
bool acceptCheckType(char answer);

// "Enter check number [offered] : " with help ("Press '?' for help" on the
// message line unless showHelpLine is false): the number typed, or the
// offered one as text for an empty answer.
std::string askCheckNumber(std::int32_t offered, bool showHelpLine = true);

// The number of a manual check, asked until one the journal may take
// (mayTakeCheckNumber).
std::string askManualCheckNumber(std::int32_t offered);

// May the check with record id `ownId` (none for a new check) take the
// number typed? A number above kHighestManualNumber is refused with a
// message; one that another check of the journal has is named on the
// message line with "Use this check number again? (Y/N): ". False when the
// number is refused or the answer is N: the number is to be asked again.
bool mayTakeCheckNumber(std::string_view number, std::optional<std::int32_t> ownId);
// ">> Check number <number> is too high: the highest is 2147483646." on the
// message line, for a number the counter cannot follow.
void showCheckNumberTooHigh(std::string_view number);

// "Enter due date or <Return> for today: ": the date entered, or the
// current date for Return, becomes field 13 and is shown.
void askDueDate();

// Enters one check: print status, for a manual check its number (which
// moves nextCheckNumber on), type, due date, payee, then the lines; the
// entry and update dates become the current date. Requires the check's
// fields emptied by clearCheck. Returns the line count (0: nothing to add).
int enterOneCheck();

#endif  // DISBURSE_ENTRY_DIALOGUE_H_
