// Numbers and amounts as the records store them: texts of decimal digits,
// amounts with two decimals ("1000.00"), read and written here. Display
// forms with commas and "$" are the console's (console/format.h).
#ifndef RECORDS_NUMBERS_H_
#define RECORDS_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

std::string intToText(std::int16_t value);
std::string longToText(std::int32_t value);
// Fixed-point text with exactly `decimals` decimals (0 to 9), rounded to the
// nearest; an empty result becomes "0". Record amounts use 2 decimals.
std::string amountToText(double amount, int decimals);
// The amount parser of the records: leading blanks, tabs and line feeds
// skipped, optional sign, integer and fraction digits read as one integer
// until the first other character, divided by ten per fraction digit.
double textToAmount(std::string_view text);
// The same reading in whole cents, with no rounding error: "12.5" gives
// 1250. A text with three or four decimals is rounded to the cent, half
// away from zero ("1.005" gives 101).
std::int64_t textToCents(std::string_view text);
// Cents as two-decimal text, "-1250" as "-12.50"; 0 as "0.00".
std::string centsToText(std::int64_t cents);
// Leading blanks, tabs and line feeds skipped, optional sign, decimal digits
// up to the first other character.
std::int32_t textToLong(std::string_view text);
// As textToLong, reading at most maxDigits digits, into 16 bits.
std::int16_t textToInt(std::string_view text, int maxDigits);

#endif  // RECORDS_NUMBERS_H_
