// The entry screen of a miscellaneous batch, drawn from the entry being
// worked on (field table entries 1 to 7): below the title, body lines 1 to
// 7 (rows 3 to 9) at column 0, each label dotted to 25 columns and its
// value at column 26:
//
//   "  Entry Number"       entry 1
//   "A - Account #"        entry 2, shown with " - " and the account's name
//   "B - Check Number"     entry 3
//   "C - Amount"           entry 4
//   "D - From"             entry 5
//   "E - Description"      entry 6
//   "F - Property Name"    entry 7, the property id
#ifndef RECEIPTS_MISC_SCREEN_H_
#define RECEIPTS_MISC_SCREEN_H_

#include <string_view>

// The letters of the lines.
inline constexpr char kFirstMiscLetter = 'A';
inline constexpr char kLastMiscLetter = 'F';

// The title, a clean work area and every label of the screen.
void drawMiscScreen(std::string_view title);

// The value of the entry number (letter ' ') or of a line.
void showMiscLine(char letter);
// Every value of the entry.
void showMiscEntry();
// Empties entries 1 to 7, blanks every value; no entry is shown.
void clearMiscEntry();

// Asks for the line of the letter and shows it. The account must be one of
// the ledger (an empty answer is refused as well); the property is a known
// one, or Return for the current property.
void enterMiscLine(char letter);

// "Enter Letter to change or <Return> if done: " (A to F) until Return;
// each letter enters its line again. True when any letter was entered.
bool changeMiscLines();

#endif  // RECEIPTS_MISC_SCREEN_H_
