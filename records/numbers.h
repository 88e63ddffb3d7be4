// Numbers and amounts as the records store them: texts of decimal digits,
// amounts with two decimals ("1000.00"), read and written here. Display
// forms with commas and "$" are the console's (console/format.h).
#ifndef RECORDS_NUMBERS_H_
#define RECORDS_NUMBERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Money held exactly: a signed number of cents. Amount texts are read into
// it without loss and amounts are added in it, so a balance keeps every
// cent however large it grows.
using Cents = std::int64_t;

// The largest amount an amount text may hold, 9,999,999,999,999.99: fifteen
// digits, which a double holds exactly as well.
inline constexpr Cents kMaxCents = 999'999'999'999'999;

std::string intToText(std::int16_t value);
std::string longToText(std::int32_t value);
// Fixed-point text with exactly `decimals` decimals (0 to 9), rounded to the
// nearest; an empty result becomes "0". Record amounts use 2 decimals.
std::string amountToText(double amount, int decimals);
// The amount parser of the records: leading blanks, tabs and line feeds
// skipped, optional sign, integer and fraction digits read as one 64-bit
// integer until the first other character, divided by ten per fraction
// digit. Fraction digits beyond the eighteen digits the integer holds are
// passed over; an integer part beyond them ends the reading there.
double textToAmount(std::string_view text);

// The same reading in whole cents, exactly: "12.5" gives 1250; digits past
// the cent round half away from zero ("1.005" gives 101, "0.125" 13). An
// integer part of more digits than 64 bits of cents hold ends the reading
// where it would overflow, as in textToAmount.
Cents textToCents(std::string_view text);
// The reading of textToCents for amounts that must be right: empty when
// the amount lies beyond kMaxCents either way (or its digits beyond what
// 64 bits hold). Such a text is refused where it is typed and reported
// where it is stored, never guessed at.
std::optional<Cents> readCents(std::string_view text);
// The two-decimal text of an amount of cents ("1000.00", "-0.05", "0.00"),
// as amountToText writes it with 2 decimals.
std::string centsToText(Cents cents);
// The amount of cents as a double, for the figures held as doubles; exact
// to the cent over the whole range.
inline double centsToAmount(Cents cents) { return static_cast<double>(cents) / 100; }
// Is the amount within what an amount text may hold?
inline bool centsInRange(Cents cents) { return cents >= -kMaxCents && cents <= kMaxCents; }
// a + b for the totals of listings and screens, which add many amounts:
// held at the limits of 64 bits instead of overflowing, so a total past
// kMaxCents shows as a figure too wide for its field, never as a wrong one.
Cents addToTotal(Cents total, Cents amount);
// Leading blanks, tabs and line feeds skipped, optional sign, decimal digits
// up to the first other character.
std::int32_t textToLong(std::string_view text);
// The reading of textToLong for a number that must be right: empty when its
// digits go past what 32 bits hold, where textToLong stops before the digit
// that would overflow and so gives a smaller number.
std::optional<std::int32_t> readLong(std::string_view text);
// As textToLong, reading at most maxDigits digits, into 16 bits.
std::int16_t textToInt(std::string_view text, int maxDigits);

#endif  // RECORDS_NUMBERS_H_
