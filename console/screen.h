// The fixed lines of every screen and the routines that write them.
//
// Layout (80 columns, rows 0 to 24): row 0 the screen title and the module
// header, row 2 the header items (the group field is the ten columns from
// column 31), rows 3 to 19 the body (body line n, 1 to 17, is row n + 2),
// row 21 the prompt line, row 22 the secondary line, row 23 the message
// line, row 24 the cause line below it. Every routine positions before it
// writes.
#ifndef CONSOLE_SCREEN_H_
#define CONSOLE_SCREEN_H_

#include <span>
#include <string_view>

inline constexpr int kPromptRow = 21;
inline constexpr int kSecondaryRow = 22;
inline constexpr int kMessageRow = 23;
// Below the message line: why a file could not be used, in plain words.
inline constexpr int kCauseRow = 24;
inline constexpr int kFirstBodyLine = 1;
inline constexpr int kLastBodyLine = 17;

// Body line n is on this row.
constexpr int bodyRow(int line) { return line + 2; }

// Set by cashdesk at start-up: showBodyLine then writes dots after the text
// until 25 characters stand on the line.
extern bool dottedBodyLines;
// Set while a receipt screen uses items: showValue and showValueReversed
// then put body lines beyond 17 in the right half of the screen (column +
// 40, line - 10), and a value of lines 8 to 12, whose rows the right half
// shares, blanks its columns instead of clearing to the end of the line.
extern bool twoColumnLayout;

// Column 0 of row 21, 22 or 23, then clear to the end of the line.
void clearPromptLine();
void clearRow22();
void clearMessageLine();
// The cleared line, then the text.
void showPrompt(std::string_view text);
void showOnRow22(std::string_view text);
// As above; the message is on the screen when this returns, since it often
// announces work that takes a while.
void showMessage(std::string_view text);
// The cleared message line, then a blank, the text and a blank in reverse
// video; on the screen when this returns.
void showError(std::string_view text);
// The cleared cause line (row 24), then the text, cut to 79 columns so the
// last row never scrolls the screen; on the screen when this returns.
void showCause(std::string_view text);
void clearCauseLine();
// Clears the prompt line and shows "Please wait..." on the message line.
void showPleaseWait();

// Clears body lines first to last.
void clearBodyRows(int first, int last);
// Column 0 of the body line's row, cleared, then the text (and the dots,
// see dottedBodyLines).
void showBodyLine(std::string_view text, int line);
// Width blanks at the position, and back to it.
void blankField(int column, int row, int width);
// The money form of an amount text (empty counts as "0") in 29 columns with
// the leading blanks dropped, at the position; when reversed, between a
// blank and a blank in reverse video. The field ends at the screen's edge
// when that comes first: a figure too wide for it is shown as asterisks,
// and one that fits only without its "$" is shown without it.
void showAmountAt(std::string_view amount, int decimals, int column, int row, bool reversed);
// MM/DD/YY of an MMDDYY text at the position (8 blanks unless 6 characters).
void showDateAt(std::string_view date, int column, int row);
// The title in reverse video between blanks, centred in the 30 columns
// from column 25 of row 0 (with blanks written around it).
void showScreenTitle(std::string_view title);
// Clears the prompt line, the message line, the group field of row 2 and
// body lines 1 to 17.
void clearWorkArea();

// The items of a lettered menu: item n (from 0) as "<", the letter 'A' + n,
// ">  " and its text, at column 22 of body line n + 1.
void showLetteredItems(std::span<const std::string_view> items);

// The value of body line n of a data screen: at column 26 after clearing to
// the end of the line (in the right half, and on a row shared with it: 14
// blanks instead).
void showValue(std::string_view text, int line);
// showValue of the money form of an amount text (29 columns, leading
// blanks dropped), kept within the screen's edge as showAmountAt is.
void showMoneyValue(std::string_view amount, int line);
// showValue of a value merged into a template (the telephone forms).
void showTemplateValue(std::string_view value, std::string_view templ, int line);
// At column 25 after clearing to the end of the line (in the right half,
// and on a row shared with it: 15 blanks instead), the text between blanks
// in reverse video; nothing more when the text is empty.
void showValueReversed(std::string_view text, int line);

#endif  // CONSOLE_SCREEN_H_
