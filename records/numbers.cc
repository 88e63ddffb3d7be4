#include "records/numbers.h"

#include <cstdio>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the blanks, tabs and line feeds the number parsers allow in front.
std::size_t skipLeadingSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  return i;
}

// Reads an optional "+" or "-" at i; returns -1 for "-", else 1.
int readSign(std::string_view text, std::size_t& i) {
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-' ? -1 : 1;
  return 1;
}

// Accumulates the decimal digits at i into value, at most maxDigits of them,
// stopping before a digit that would take value past limit. Returns the
// number of digits read.
int readDigits(std::string_view text, std::size_t& i, std::int32_t limit, int maxDigits,
               std::int32_t& value) {
  int read = 0;
  while (read < maxDigits && i < text.size() && isDigit(text[i])) {
    int digit = text[i] - '0';
    if (value > (limit - digit) / 10) break;
    value = value * 10 + digit;
    ++i;
    ++read;
  }
  return read;
}

// No count limit: the overflow check ends the reading.
constexpr int kUnlimitedDigits = std::numeric_limits<int>::max();
// Fraction digits kept by textToAmount: its divisor stays at most 10^4.
constexpr int kMaxFractionDigits = 4;

// The digits of an amount text as textToAmount reads them: the signed
// integer of all its digits and the number of them after the point.
struct AmountDigits {
  std::int32_t value = 0;
  int fractionDigits = 0;
};

AmountDigits readAmountDigits(std::string_view text) {
  std::size_t i = skipLeadingSpace(text);
  int sign = readSign(text, i);
  AmountDigits digits;
  constexpr std::int32_t kLimit = std::numeric_limits<std::int32_t>::max();
  readDigits(text, i, kLimit, kUnlimitedDigits, digits.value);
  // A digit left unread would have overflowed: the integer part ends there
  // and no fraction follows.
  bool integerComplete = i >= text.size() || !isDigit(text[i]);
  if (integerComplete && i < text.size() && text[i] == '.') {
    ++i;
    digits.fractionDigits = readDigits(text, i, kLimit, kMaxFractionDigits, digits.value);
  }
  // The sign multiplies the integer before any division, so "-0.00" reads
  // as 0 and is written back as "0.00", not "-0.00".
  digits.value *= sign;
  return digits;
}

}  // namespace

std::string intToText(std::int16_t value) { return std::to_string(value); }

std::string longToText(std::int32_t value) { return std::to_string(value); }

std::string amountToText(double amount, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  char text[400];  // the widest double in fixed form with 9 decimals fits
  int length = std::snprintf(text, sizeof text, "%.*f", decimals, amount);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return "0";
  return std::string(text, static_cast<std::size_t>(length));
}

double textToAmount(std::string_view text) {
  const AmountDigits digits = readAmountDigits(text);
  double divisor = 1;
  for (int d = 0; d < digits.fractionDigits; ++d) divisor *= 10;
  return static_cast<double>(digits.value) / divisor;
}

std::int64_t textToCents(std::string_view text) {
  const AmountDigits digits = readAmountDigits(text);
  std::int64_t cents = digits.value;
  for (int d = digits.fractionDigits; d < 2; ++d) cents *= 10;
  if (digits.fractionDigits <= 2) return cents;
  std::int64_t divisor = 1;
  for (int d = 2; d < digits.fractionDigits; ++d) divisor *= 10;
  const std::int64_t half = divisor / 2;
  return cents >= 0 ? (cents + half) / divisor : -((-cents + half) / divisor);
}

std::string centsToText(std::int64_t cents) {
  // The magnitude as unsigned, so that the most negative value has one too.
  const std::uint64_t magnitude =
      cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string text = std::to_string(magnitude / 100);
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  text += '.';
  text += static_cast<char>('0' + fraction / 10);
  text += static_cast<char>('0' + fraction % 10);
  return cents < 0 ? "-" + text : text;
}

std::int32_t textToLong(std::string_view text) {
  std::size_t i = skipLeadingSpace(text);
  int sign = readSign(text, i);
  std::int32_t value = 0;
  readDigits(text, i, std::numeric_limits<std::int32_t>::max(), kUnlimitedDigits, value);
  return sign * value;
}

std::int16_t textToInt(std::string_view text, int maxDigits) {
  std::size_t i = skipLeadingSpace(text);
  int sign = readSign(text, i);
  std::int32_t value = 0;
  readDigits(text, i, std::numeric_limits<std::int16_t>::max(), maxDigits, value);
  return static_cast<std::int16_t>(sign * value);
}
