/*
 * Checks the padding of key parts for inputs shorter than, equal to and longer than the width, for
 * widths of zero and less, and for the extremes of 32-bit numbers. The last test looks at what the
 * padding is for: parts joined into keys must sort as their values do.
 */
#include "records/keys.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PadKeyText, BlankPadsAndCuts) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {"MAPLE", 10, "MAPLE     "}, {"", 3, "   "},         {"ABCDEFGHIJKL", 10, "ABCDEFGHIJ"},
      {"ABC", 3, "ABC"},          {"ABC", 0, ""},          {"ABC", -2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(padKeyText(c.text, c.width), c.expected) << c.text;
}

TEST(ZeroPadNumber, RightJustifiesWithZeros) {
  struct Case {
    const char* digits;
    int width;
    const char* expected;
  };
  const Case cases[] = {
      {"1001", 10, "0000001001"}, {"", 4, "0000"}, {"12345", 5, "12345"},
      {"123456", 4, "3456"},      {"7", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zeroPadNumber(c.digits, c.width), c.expected) << c.digits;

  EXPECT_EQ(zeroPadNumber(1001, 10), "0000001001");
  EXPECT_EQ(zeroPadNumber(0, 3), "000");
  EXPECT_EQ(zeroPadNumber(-42, 6), "-00042");
  // The magnitude 2147483648 has 10 digits, so with the sign it fills width 11 exactly and gets no
  // zeros.
  EXPECT_EQ(zeroPadNumber(std::numeric_limits<std::int32_t>::min(), 11), "-2147483648");
  EXPECT_EQ(zeroPadNumber(std::numeric_limits<std::int32_t>::max(), 10), "2147483647");
}

TEST(KeyParts, KeepTheirOrderWhenJoined) {
  // Padded parts compare like the values they hold.
  EXPECT_LT(padKeyText("AB", 10) + "1", padKeyText("ABC", 10) + "0");
  // Unpadded, "99" would sort after "100"; with the zeros the first difference falls at the
  // hundreds digit.
  EXPECT_LT(zeroPadNumber(99, 10), zeroPadNumber(100, 10));
}

}  // namespace
