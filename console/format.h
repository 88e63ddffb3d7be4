// Number and text formatting: the conversions between amounts held as
// doubles, amount and date texts as stored in records, and the fixed-width
// display forms of screens and reports.
//
// The display routines (formatFigure and the routines built on it,
// formatDateField, formatPhone, copyPadded, fillChars) write into a caller's
// buffer and add no terminator, so a figure can be placed in the middle of a
// prepared report line. The caller provides room for the width written.
#ifndef CONSOLE_FORMAT_H_
#define CONSOLE_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

// Writes exactly `width` characters into out: the integer characters of
// `text` right-aligned with thousands commas, `decimals` digits after a
// point (cut, never rounded; missing ones are "0"), and for style '$' a
// dollar sign in the first free column (before the minus sign's old place).
// Digits that do not fit are lost on the left. No validation of `text`.
void formatFigure(char* out, std::string_view text, int width, int decimals, char style);
// formatFigure with style 'N'; an empty text counts as "0".
void formatNumberField(char* out, std::string_view text, int width, int decimals);
// formatFigure with style '$'; an empty text counts as "0".
void formatMoneyField(char* out, std::string_view text, int width, int decimals);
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

std::string intToText(std::int16_t value);
std::string longToText(std::int32_t value);
// Fixed-point text with exactly `decimals` decimals (0 to 9), rounded to the
// nearest; an empty result becomes "0". Record amounts use 2 decimals.
std::string amountToText(double amount, int decimals);
// The amount parser of the records: leading blanks, tabs and line feeds
// skipped, optional sign, integer and fraction digits read as one integer
// until the first other character, divided by ten per fraction digit.
double textToAmount(std::string_view text);
// Leading blanks, tabs and line feeds skipped, optional sign, decimal digits
// up to the first other character.
std::int32_t textToLong(std::string_view text);
// As textToLong, reading at most maxDigits digits, into 16 bits.
std::int16_t textToInt(std::string_view text, int maxDigits);

#endif  // CONSOLE_FORMAT_H_
