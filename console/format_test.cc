/*
 * Compares what the display routines write with exact expected strings. The figure tests are
 * tables: expectFigures passes each row to shown, which calls the row's routine through a pointer
 * on a buffer of '#' one character longer than the field, then returns the field alone. A column
 * left unwritten therefore shows up as '#' in the comparison. Dates, telephone numbers, template
 * merging and the copy, fill and search helpers have tests of their own.
 */
#include "console/format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// The characters a display routine writes, with a guard byte behind them
// that must stay untouched.
std::string shown(void (*format)(char*, std::string_view, int, int), std::string_view text,
                  int width, int decimals) {
  std::string out(static_cast<std::size_t>(width) + 1, '#');
  format(out.data(), text, width, decimals);
  EXPECT_EQ(out.back(), '#') << "wrote past the field";
  out.pop_back();
  return out;
}

void number(char* out, std::string_view text, int width, int decimals) {
  formatNumberField(out, text, width, decimals);
}
void money(char* out, std::string_view text, int width, int decimals) {
  formatMoneyField(out, text, width, decimals);
}
// Fixes the style so that formatFigure fits the pointer type in FigureCase. Unlike number, it
// bypasses the step that turns an empty text into "0".
void plain(char* out, std::string_view text, int width, int decimals) {
  formatFigure(out, text, width, decimals, 'N');
}

// One row of a figure table. expected must be exactly width characters long, blanks included,
// because shown returns the whole field.
struct FigureCase {
  void (*format)(char*, std::string_view, int, int);
  const char* text;
  int width;
  int decimals;
  const char* expected;
};

// N follows from the array passed by reference, so rows can be added without keeping a count.
// EXPECT_EQ does not end the loop, so one run reports every failing row.
template <std::size_t N>
void expectFigures(const FigureCase (&cases)[N]) {
  for (const FigureCase& c : cases) {
    EXPECT_EQ(shown(c.format, c.text, c.width, c.decimals), c.expected)
        << '"' << c.text << "\" width " << c.width << " decimals " << c.decimals;
  }
}

// The two "-1234.5" rows differ by one column. At width 10 the point is in column 7, counted from
// 0, and "-1,234" starts in column 1, so the sign can move left and "$" take its place. At width 9
// the figure starts in column 0 and gets no "$".
TEST(FormatFigure, Columns) {
  const FigureCase cases[] = {
      {number, "1234567.891", 14, 2, "  1,234,567.89"},  // cut, not rounded
      {money, "-1234.5", 10, 2, "-$1,234.50"},
      {money, "-1234.5", 9, 2, "-1,234.50"},  // no free column: no "$"
      {number, "-123", 6, 0, "  -123"},
      {number, "", 6, 2, "  0.00"},
      {number, "-123456", 9, 0, " -123,456"},
      {number, "1000", 6, 0, " 1,000"},
      {number, "999", 3, 0, "999"},
      {number, "12.999", 8, 1, "    12.9"},
      {number, "5", 6, 3, " 5.000"},
      {number, "1234.56", 8, 0, "   1,234"},  // fraction dropped
      {money, "1234.56", 10, 2, " $1,234.56"},
      {money, "", 6, 2, " $0.00"},
      {money, "0", 1, 0, "0"},
      {money, "1234", 5, 0, "1,234"},
      {number, "-1234567", 10, 0, "-1,234,567"},
      {number, "abc", 5, 0, "  abc"},  // no validation
      {number, "7.25", 4, 2, "7.25"},
  };
  expectFigures(cases);
}

// A figure wider than its field is a field of asterisks: never a figure
// with its leading digits or its sign cut off. The figure that just fits
// stands beside the one that just does not.
TEST(FormatFigure, TooWideIsAsterisks) {
  // "-163,242,594" needs 12 integer columns. Widths 16, 15 and 14 with two decimals leave 13, 12
  // and 11, which gives a figure with "$", one without it, and asterisks.
  const FigureCase cases[] = {
      {plain, "1234567", 4, 0, "****"},
      {plain, "1234567", 9, 0, "1,234,567"},
      {plain, "1234567", 8, 0, "********"},
      {number, "123456789", 11, 0, "123,456,789"},
      {number, "123456789", 10, 0, "**********"},
      {number, "1000", 4, 0, "****"},
      {number, "-123456", 8, 0, "-123,456"},
      {number, "-123456", 7, 0, "*******"},  // the sign alone would be lost
      {number, "-123", 4, 0, "-123"},
      {number, "-123", 3, 0, "***"},
      {number, "17.25", 4, 2, "****"},
      {number, "12.999", 4, 1, "12.9"},
      {number, "123.999", 4, 1, "****"},
      {number, ".5", 3, 2, ".50"},
      {number, "0.5", 3, 2, "***"},
      {number, "0.5", 2, 2, "**"},   // no room for the point
      {number, "", 2, 2, "**"},
      {number, "", 4, 2, "0.00"},
      {money, "", 4, 2, "0.00"},     // fits, without a column for "$"
      {money, "", 5, 2, "$0.00"},
      {money, "-1234.5", 8, 2, "********"},
      {money, "-163242594.83", 16, 2, "-$163,242,594.83"},
      {money, "-163242594.83", 15, 2, "-163,242,594.83"},
      {money, "-163242594.83", 14, 2, "**************"},
      {money, "21474836.47", 13, 2, "21,474,836.47"},
      {money, "21474836.47", 12, 2, "************"},
      {money, "1234567", 10, 0, "$1,234,567"},
      {money, "1234567", 8, 0, "********"},
      {plain, "1234567", 1, 0, "*"},
  };
  expectFigures(cases);
}

// The field starts just behind the opening bracket, so a terminator or one column too many would
// overwrite the closing one.
TEST(FormatFigure, WritesIntoTheMiddleOfALine) {
  std::string line = "[..........]";
  formatMoneyField(line.data() + 1, "42.5", 10, 2);
  EXPECT_EQ(line, "[    $42.50]");
}

TEST(FormatDateField, SlashesOrBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"061595", "06/15/95"}, {"06159", "        "}, {"", "        "}, {"0615955", "        "}};
  for (auto [date, expected] : cases) {
    std::string out(9, '#');
    formatDateField(out.data(), date);
    EXPECT_EQ(out, std::string(expected) + "#") << date;
  }
}

// Up to 7 digits take the short form, 8 to 10 the area code form, and longer texts the extension
// form. "55512345" therefore already shows an area code, and the last two of twelve digits are
// appended behind "ext.".
TEST(FormatPhone, TemplateByLength) {
  const std::pair<const char*, const char*> cases[] = {
      {"5551234567", "(555) 123-4567"},
      {"5551234", "555-1234"},
      {"", "   -"},
      {"555123456789", "(555) 123-4567 ext.89"},
      {"55512", "555-12"},
      {"55512345", "(555) 123-45"},
  };
  for (auto [digits, expected] : cases) {
    std::string out(32, '#');
    int written = formatPhone(out.data(), digits);
    EXPECT_EQ(out.substr(0, static_cast<std::size_t>(written)), expected) << digits;
    EXPECT_EQ(out[static_cast<std::size_t>(written)], '#');
  }
}

TEST(MergeTemplate, BlanksTakeValueCharacters) {
  struct Case {
    const char* value;
    const char* templ;
    const char* expected;
  };
  const Case cases[] = {
      {"061595", "  /  /", "06/15/95"},  // value left over is appended
      {"0615", "  /  /", "06/15/"},
      {"", "  /  /", "  /  /"},
      {"12", "a*b  ", "a b12"},
      {"1", "* *-", " 1 -"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mergeTemplate(c.value, c.templ), c.expected) << c.value << " into " << c.templ;
  }
}

TEST(TextRoutines, CopyFillAndSearch) {
  std::string out(6, '#');
  copyPadded(out.data(), "ABCDEFG", 4);
  EXPECT_EQ(out, "ABCD##");
  copyPadded(out.data(), "AB", 5);
  EXPECT_EQ(out, "AB   #");

  out.assign(6, '#');
  EXPECT_EQ(copyAtMost(out.data(), "ABC", 5), 3);
  EXPECT_EQ(out, "ABC###");
  // The buffer is not refilled first: the "C" left from the copy above shows that exactly two
  // characters were written and no terminator.
  EXPECT_EQ(copyAtMost(out.data(), "WXYZ", 2), 2);
  EXPECT_EQ(out, "WXC###");

  fillChars(out.data(), 3, '-');
  EXPECT_EQ(out, "---###");

  EXPECT_EQ(indexOfChar("a.b.c", '.', 0), 1);
  EXPECT_EQ(indexOfChar("a.b.c", '.', 2), 3);
  EXPECT_EQ(indexOfChar("a.b.c", '.', 4), -1);
  EXPECT_EQ(indexOfChar("a.b.c", '.', 9), -1);
  EXPECT_EQ(indexOfChar("abc", 'x', 0), -1);
}

}  // namespace
