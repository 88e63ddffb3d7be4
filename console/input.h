// The input routines of every dialogue: a template-driven text field, a
// calculator-style amount field, one-key choices, Y/N questions, date entry,
// the pause for a key and the lettered menu.
//
// Field results: the number of characters entered (0 for an empty entry),
// kListRequested when "?" was pressed on an empty entry where a list is
// allowed, kEscaped when Escape was pressed on an empty entry (the buffer
// is then empty). The buffer starts empty (no previous value is shown) and
// never holds more than the field's width.
//
// Function and cursor keys (a key 0 and the key after it) are ignored
// everywhere; unacceptable keys are ignored without a signal.
#ifndef CONSOLE_INPUT_H_
#define CONSOLE_INPUT_H_

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kListRequested = -1;
inline constexpr int kEscaped = -10;
// What the one-key routines return for the Return key.
inline constexpr int kReturnKey = 13;

// The next key that is not part of a function or cursor key (those come
// as 0 and a code, and both halves are dropped).
int readPlainKey();
// The key with a to z turned to A to Z.
int upperCaseKey(int k);

// The date template: MM/DD/YY with the slashes supplied, six digits kept.
inline constexpr std::string_view kDateTemplate = "  /  /";

// Text field at (column, row): the prompt, then the template drawn with
// each blank as "_" (an input position), "*" as a blank and any other
// character as itself, then "_" until width positions are shown. Typed
// characters (32 to 126, up to width of them) fill the positions and skip
// the literal characters; Backspace takes the last one back. Return ends
// the entry.
int editField(std::string_view prompt, std::string_view templ, std::string& buffer, int width,
              int column, int row, bool listAllowed);

// Amount field at (column, row): an integer part of width - decimals
// columns (one less when decimals > 0, for the point) that grows leftward
// with its thousands commas as digits are typed, then "." and the decimal
// digits. "-" is taken only as the first character. The buffer holds the
// characters typed (sign, digits, point), never commas.
int editAmount(std::string_view prompt, std::string& buffer, int width, int decimals, int column,
               int row, bool listAllowed);

// Writes the prompt at the position and waits for Return, blank, "?" or a
// letter (turned to upper case) from lowest to highest; echoes the key
// unless it is Return and returns it.
int askChoice(std::string_view prompt, int column, int row, char lowest, char highest);

// The prompt on the prompt line, then keys until Y or N (either case); the
// letter is echoed and returned as 'Y' or 'N'. Return is ignored.
char askYesNo(std::string_view prompt);

// Field routines on the prompt line (cleared first), column 0.
// editField; "?" is an ordinary character.
int promptField(std::string_view prompt, std::string_view templ, std::string& buffer, int width);
// editField; "?" on an empty entry gives kListRequested.
int promptFieldOrList(std::string_view prompt, std::string_view templ, std::string& buffer,
                      int width);
// editAmount without the list.
int promptAmount(std::string_view prompt, std::string& buffer, int width, int decimals);
// askChoice.
int promptChoice(std::string_view prompt, char lowest, char highest);

// Date entry with the date template until the entry is empty, escaped or a
// valid date; an invalid one shows ">> Invalid Date. Please re-enter" on
// the message line and asks again. Clears the message line. Returns 6 with
// MMDDYY in the buffer, or 0 with an empty buffer.
int promptDate(std::string_view prompt, std::string& buffer);

// "Press <Return> to continue: " on the prompt line, any key, then the
// prompt line cleared.
void waitForKey();

// A menu: the title first, then the item texts; the list ends at its end
// or at the first empty entry. Item k (from 1) has the letter 'A' + k - 1.
using MenuList = std::vector<std::string>;

// Shows the title and the work area, the items from row 3 at column 22 as
// "<A>  text", and asks "Enter Desired Choice or <Return> to End: " for a
// letter of the items. Returns kReturnKey, the letter, or blank or "?"
// (which callers take as no choice of theirs).
int runMenu(const MenuList& menu);

#endif  // CONSOLE_INPUT_H_
