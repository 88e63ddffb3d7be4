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
int readDigits(std::string_view text, std::size_t& i, std::int64_t limit, int maxDigits,
               std::int64_t& value) {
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
constexpr std::int64_t kAccumulatorLimit = std::numeric_limits<std::int64_t>::max();
constexpr int kCentDigits = 2;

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
  std::size_t i = skipLeadingSpace(text);
  const int sign = readSign(text, i);
  std::int64_t value = 0;
  readDigits(text, i, kAccumulatorLimit, kUnlimitedDigits, value);
  // A digit left unread would have overflowed: the integer part ends there
  // and no fraction follows.
  const bool integerComplete = i >= text.size() || !isDigit(text[i]);
  int fractionDigits = 0;
  if (integerComplete && i < text.size() && text[i] == '.') {
    ++i;
    fractionDigits = readDigits(text, i, kAccumulatorLimit, kUnlimitedDigits, value);
  }
  double divisor = 1;
  for (int d = 0; d < fractionDigits; ++d) divisor *= 10;
  // The sign multiplies the integer before the division, so "-0.00" reads
  // as 0 and is written back as "0.00", not "-0.00".
  return static_cast<double>(sign * value) / divisor;
}

namespace {

// An amount text in cents, and whether every digit of its integer part was
// read (none left over for want of room).
struct CentsRead {
  Cents cents = 0;
  bool whole = true;
};

CentsRead scanCents(std::string_view text) {
  std::size_t i = skipLeadingSpace(text);
  const int sign = readSign(text, i);
  // Room for the cents of the largest integer part, and their rounding.
  constexpr std::int64_t kMaxUnits = (kAccumulatorLimit - 100) / 100;
  std::int64_t units = 0;
  readDigits(text, i, kMaxUnits, kUnlimitedDigits, units);
  CentsRead read;
  if (i < text.size() && isDigit(text[i])) {
    // A digit left unread would have overflowed: the integer part ends
    // there and no fraction follows.
    read.whole = false;
    read.cents = sign * units * 100;
    return read;
  }
  std::int64_t hundredths = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int digits = readDigits(text, i, kAccumulatorLimit, kCentDigits, hundredths);
    for (; digits < kCentDigits; ++digits) hundredths *= 10;
    // The digit after the cent decides the rounding; the later ones cannot.
    if (i < text.size() && isDigit(text[i]) && text[i] >= '5') ++hundredths;
  }
  // The sign multiplies the magnitude, so "-0.00" reads as 0.
  read.cents = sign * (units * 100 + hundredths);
  return read;
}

}  // namespace

Cents textToCents(std::string_view text) { return scanCents(text).cents; }

std::optional<Cents> readCents(std::string_view text) {
  const CentsRead read = scanCents(text);
  if (!read.whole || !centsInRange(read.cents)) return std::nullopt;
  return read.cents;
}

std::string centsToText(Cents cents) {
  // Unsigned, so that the lowest total (addToTotal) has a magnitude too.
  const std::uint64_t magnitude =
      cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  std::string text = cents < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text.push_back('.');
  text.push_back(static_cast<char>('0' + magnitude / 10 % 10));
  text.push_back(static_cast<char>('0' + magnitude % 10));
  return text;
}

Cents addToTotal(Cents total, Cents amount) {
  Cents sum = 0;
  if (__builtin_add_overflow(total, amount, &sum)) {
    return amount < 0 ? std::numeric_limits<Cents>::min() : std::numeric_limits<Cents>::max();
  }
  return sum;
}

std::int32_t textToLong(std::string_view text) {
  std::size_t i = skipLeadingSpace(text);
  int sign = readSign(text, i);
  std::int64_t value = 0;
  readDigits(text, i, std::numeric_limits<std::int32_t>::max(), kUnlimitedDigits, value);
  return static_cast<std::int32_t>(sign * value);
}

std::optional<std::int32_t> readLong(std::string_view text) {
  std::size_t i = skipLeadingSpace(text);
  const int sign = readSign(text, i);
  std::int64_t value = 0;
  readDigits(text, i, std::numeric_limits<std::int32_t>::max(), kUnlimitedDigits, value);
  if (i < text.size() && isDigit(text[i])) return std::nullopt;
  return static_cast<std::int32_t>(sign * value);
}

std::int16_t textToInt(std::string_view text, int maxDigits) {
  std::size_t i = skipLeadingSpace(text);
  int sign = readSign(text, i);
  std::int64_t value = 0;
  readDigits(text, i, std::numeric_limits<std::int16_t>::max(), maxDigits, value);
  return static_cast<std::int16_t>(sign * value);
}
