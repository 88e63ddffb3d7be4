#include "records/numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

TEST(NumberText, IntegersAndAmounts) {
  EXPECT_EQ(intToText(-32768), "-32768");
  EXPECT_EQ(longToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");

  struct Case {
    double amount;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {-12.5, 2, "-12.50"},   {0, 2, "0.00"},          {1000, 2, "1000.00"},
      {2.675, 2, "2.67"},     {0.125, 2, "0.12"},      {1.005001, 2, "1.01"},
      {1234.5678, 0, "1235"}, {1.5, 9, "1.500000000"}, {19.999, 2, "20.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(amountToText(c.amount, c.decimals), c.expected) << c.amount;
}

TEST(TextToAmount, ParserRules) {
  const std::pair<const char*, double> cases[] = {
      {" -12.5", -12.5},
      {"  -12.50abc", -12.5},
      {"1.2.3", 1.2},
      {"", 0},
      {"abc", 0},
      {"+7", 7},
      {"\t\n 3.25", 3.25},
      {"1000.00", 1000},
      {".5", 0.5},
      {"- 5", 0},
      {"21474836.47", 21474836.47},
      {"99999999.99", 99999999.99},  // past 32 bits: still every digit
      {"2147483647", 2147483647.0},
      {"2147483648", 2147483648.0},
      {"-214748.3647", -214748.3647},
      {"12345.6789", 12345.6789},
      {"1.23456", 1.23456},  // more than four decimals
      {"0.00001", 0.00001},
      {"99999999999.5", 99999999999.5},
      {"9223372036854775807", 9223372036854775807.0},
      {"92233720368547758079", 9223372036854775807.0},  // no digit that would overflow
      {"1.12345678901234567890", 1.12345678901234567},   // decimals past 18 digits passed over
  };
  for (auto [text, expected] : cases) {
    EXPECT_DOUBLE_EQ(textToAmount(text), expected) << '"' << text << '"';
  }
  EXPECT_EQ(amountToText(textToAmount(" -12.5"), 2), "-12.50");
  EXPECT_EQ(amountToText(textToAmount(""), 2), "0.00");
  EXPECT_EQ(amountToText(textToAmount("-0.00"), 2), "0.00");
}

// Cents are read by the same rules as textToAmount, but exactly: each case
// also holds where the double would not (0.29 * 100 is 28.999...), and past
// the 32 bits of the old reader.
TEST(TextToCents, SameReadingExactly) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"1000.00", 100000},        {" -12.5", -1250},  {"0.29", 29},        {"7", 700},
      {"", 0},                    {"abc", 0},         {"-0.00", 0},        {".5", 50},
      {"1.2.3", 120},             {"1.005", 101},     {"-1.005", -101},    {"1.0049", 100},
      {"12345.6789", 1234568},    {"0.00001", 0},     {"21474836.47", 2147483647},
      {"2147483647", 214748364700}, {"99999999999.5", 9999999999950},
      {"92233720368547758070", 922337203685477500},  // no digit that would overflow is read
  };
  for (auto [text, expected] : cases) EXPECT_EQ(textToCents(text), expected) << '"' << text << '"';
}

TEST(CentsToText, TwoDecimals) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0.00"},          {5, "0.05"},      {-5, "-0.05"},
      {-1250, "-12.50"},    {100000, "1000.00"},
      {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
  };
  for (auto [cents, expected] : cases) EXPECT_EQ(centsToText(cents), expected) << cents;
  for (const char* text : {"0.00", "-12.50", "21474836.47", "0.29"}) {
    EXPECT_EQ(centsToText(textToCents(text)), text);
  }
}

// The amounts money is kept in: each text read exactly to the cent, and
// written back as two-decimal text; the range ends at 9,999,999,999,999.99.
TEST(ReadCents, RangeEdgesReadExactly) {
  struct Case {
    const char* text;
    std::optional<Cents> cents;
    const char* written;  // centsToText of the cents
  };
  const Case cases[] = {
      {"21474836.47", 2147483647, "21474836.47"},  // the old reader's last exact amount
      {"21474836.48", 2147483648, "21474836.48"},
      {"21474837.47", 2147483747, "21474837.47"},
      {"-21474836.49", -2147483649, "-21474836.49"},
      {"99999999999.99", 9999999999999, "99999999999.99"},
      {"9999999999999.99", kMaxCents, "9999999999999.99"},
      {"-9999999999999.99", -kMaxCents, "-9999999999999.99"},
      {"10000000000000.00", std::nullopt, ""},  // a digit more than an amount holds
      {"9999999999999.995", std::nullopt, ""},   // rounds past the largest
      {"123456789012345678901234567890", std::nullopt, ""},
      {"-0.00", 0, "0.00"},
      {"-0.004", 0, "0.00"},
      {"0.125", 13, "0.13"},  // halves away from zero
      {"-0.125", -13, "-0.13"},
      {"2.675", 268, "2.68"},
      {"1.2345678901234567890123", 123, "1.23"},  // many decimals: the third decides
      {"1.2350000000000000000001", 124, "1.24"},
      {"0.999", 100, "1.00"},
      {"  -12.5abc", -1250, "-12.50"},
      {"7.", 700, "7.00"},
      {".05", 5, "0.05"},
      {"", 0, "0.00"},
      {"abc", 0, "0.00"},
      {"1.2.3", 120, "1.20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readCents(c.text), c.cents);
    if (c.cents) {
      EXPECT_EQ(centsToText(*c.cents), c.written);
    }
  }
}

// Within the range, cents read back from their text are the same cents,
// and the text is the one the double path writes.
TEST(ReadCents, TextsRoundTripAsTheDoublePathWritesThem) {
  for (Cents cents : {Cents{0}, Cents{1}, Cents{-1}, Cents{99}, Cents{100}, Cents{-105},
                      Cents{2147483647}, Cents{2147483648}, Cents{123456789012345}, kMaxCents,
                      -kMaxCents}) {
    const std::string text = centsToText(cents);
    EXPECT_EQ(readCents(text), cents) << text;
    EXPECT_EQ(amountToText(textToAmount(text), 2), text);
  }
}

TEST(TextToLong, SignAndDigits) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"  -42x", -42},
      {"+17", 17},
      {"", 0},
      {"12.9", 12},
      {"2147483647", 2147483647},
      {"21474836470", 2147483647},  // the digit that would overflow is not read
      {"-2147483647", -2147483647},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(textToLong(text), expected) << text;
}

// The exact form reads what fits as textToLong does and refuses the rest.
TEST(ReadLong, AllOrNothing) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"  -42x", -42},
      {"", 0},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"9999999999", std::nullopt},
      {"21474836470", std::nullopt},
      {"00000000000002147483647", 2147483647},  // leading zeros are no digits past 32 bits
      {"-2147483647", -2147483647},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(readLong(text), expected) << text;
}

TEST(TextToInt, AtMostNDigits) {
  struct Case {
    const char* text;
    int maxDigits;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"12345", 3, 123},  {" -0042", 4, -42}, {"9", 1, 9},    {"32767", 5, 32767},
      {"32768", 5, 3276}, {"77", 0, 0},       {"\t5a", 2, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(textToInt(c.text, c.maxDigits), c.expected) << c.text;
}

}  // namespace
