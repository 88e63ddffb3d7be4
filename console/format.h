// Number and text formatting: the fixed-width display forms of amounts,
// dates and telephone numbers on screens and reports. The conversions
// between amounts and their stored texts are records/numbers.h.
//
// The display routines (formatFigure and the routines built on it,
// formatDateField, formatPhone, copyPadded, fillChars) write into a caller's
// buffer and add no terminator, so a figure can be placed in the middle of a
// prepared report line. The caller provides room for the width written.
#ifndef CONSOLE_FORMAT_H_
#define CONSOLE_FORMAT_H_

#include <string>
#include <string_view>

// Writes exactly `width` characters into out: the integer characters of
// `text` right-aligned with thousands commas, `decimals` digits after a
// point (cut, never rounded; missing ones are "0"), and for style '$' a
// dollar sign in the first free column (before the minus sign's old place;
// without a free column there is no "$"). A figure whose integer
// characters and commas do not fit left of the point (or a field too
// narrow for the point and the decimals) is shown as `width` asterisks,
// never cut. No validation of `text`.
void formatFigure(char* out, std::string_view text, int width, int decimals, char style);
// formatFigure with style 'N'; an empty text counts as "0".
void formatNumberField(char* out, std::string_view text, int width, int decimals);
// formatFigure with style '$'; an empty text counts as "0".
void formatMoneyField(char* out, std::string_view text, int width, int decimals);
// The money form of an amount text with 2 decimals and its leading blanks
// dropped ("$1,250.00"), as a message names a sum.
std::string moneyInText(std::string_view amount);
// 8 characters MM/DD/YY from an MMDDYY text; 8 blanks unless it has exactly 6.
void formatDateField(char* out, std::string_view date);
// The telephone form of a digit text, chosen by its length; returns the
// number of characters written.
int formatPhone(char* out, std::string_view digits);
// Merges a value into a template: a template blank takes the next value
// character, "*" gives a blank, other characters are copied; value left
// over after the template is appended, template left over is copied.
std::string mergeTemplate(std::string_view value, std::string_view templ);
// At most width characters of text, then blanks up to width.
void copyPadded(char* out, std::string_view text, int width);
// Copies characters of a terminated text until the terminator or n have
// been copied; returns the count. Adds no terminator.
int copyAtMost(char* out, const char* text, int n);
// count copies of c.
void fillChars(char* out, int count, char c);
// Index of the first c at or after start, or -1.
int indexOfChar(std::string_view text, char c, int start);

#endif  // CONSOLE_FORMAT_H_
