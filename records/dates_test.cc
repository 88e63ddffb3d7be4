/*
 * Checks the date routines mostly with tables of cases, where a failure names the input that
 * caused it. The cases gather around the edges of the 1950 to 2049 window, leap days and malformed
 * texts. Today's date depends on the clock, so its test checks form and validity alone.
 */
#include "records/dates.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

TEST(FullYear, CenturyWindow) {
  const std::pair<int, int> cases[] = {{50, 1950}, {80, 1980}, {99, 1999},
                                       {0, 2000},  {26, 2026}, {49, 2049}};
  for (auto [yy, year] : cases) EXPECT_EQ(fullYear(yy), year) << yy;
}

TEST(DateSortForm, YearFirstAsStored) {
  // The short texts show that missing positions are left out: 01018 has one year digit, which
  // still moves to the front as 80101.
  const std::pair<const char*, const char*> cases[] = {
      {"010180", "800101"}, {"122199", "991221"}, {"022900", "000229"},
      {"0101", "0101"},     {"01018", "80101"},   {"", ""},
  };
  for (auto [date, sortForm] : cases) EXPECT_EQ(dateSortForm(date), sortForm) << date;
}

TEST(CompareDates, ByCalendar) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"010180", "123179", 1},   // MMDDYY text compares the other way
      {"123179", "010180", -1},
      {"061595", "061595", 0},
      {"022900", "123199", 1},   // 2000 after 1999
      {"010150", "123149", -1},  // 1950 before 2049
      {"010126", "122199", 1},
      {"030195", "022895", 1},
      {"", "010180", -1},
  };
  for (const Case& c : cases) {
    int result = compareDates(c.a, c.b);
    // compareDates promises just a sign, so its result is reduced to -1, 0 or 1 first.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(IsValidDate, GregorianMonthLengths) {
  // Year 50 is 1950, no leap year, while 48 is 2048, which is one. The text with a leading blank
  // fails because a blank is no digit.
  const std::pair<const char*, int> cases[] = {
      {"022980", 1}, {"022981", 0}, {"022900", 1},  // 2000 is a leap year
      {"022996", 1}, {"022950", 0}, {"022948", 1},
      {"003180", 0}, {"133180", 0}, {"013280", 0},  {"013180", 1},
      {"043080", 1}, {"043180", 0}, {"010080", 0},  {"12319", 0},
      {"1231999", 0}, {"1a0180", 0}, {" 10180", 0}, {"", 0},
  };
  for (auto [date, valid] : cases) EXPECT_EQ(isValidDate(date), valid) << '"' << date << '"';
}

TEST(LongDate, WeekdayMonthDayYear) {
  const std::pair<const char*, const char*> cases[] = {
      {"010180", "Tuesday Jan 1 1980"},
      {"122126", "Monday Dec 21 2026"},
      {"022900", "Tuesday Feb 29 2000"},
      {"070450", "Tuesday Jul 4 1950"},
      {"123149", "Friday Dec 31 2049"},
      {"061595", "Thursday Jun 15 1995"},
  };
  for (auto [date, text] : cases) EXPECT_EQ(longDate(date), text) << date;
  EXPECT_EQ(longDate("023080"), "");
}

TEST(AddDays, CalendarArithmetic) {
  struct Case {
    const char* date;
    int days;
    const char* expected;
  };
  // Rows cross month, leap-day and century ends. Two of them wrap: the day after 123149 falls in
  // 2050, whose last two digits read back as 1950, and the day before 010150 wraps the other way.
  const Case cases[] = {
      {"061595", -60, "041695"}, {"061595", -30, "051695"}, {"061595", 0, "061595"},
      {"022880", 1, "022980"},   {"022881", 1, "030181"},   {"123199", 1, "010100"},
      {"010100", -1, "123199"},  {"022800", 1, "022900"},   {"123149", 1, "010150"},
      {"010150", -1, "123149"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addDays(c.date, c.days), c.expected) << c.date << " + " << c.days;
  }
}

TEST(TodayDate, IsAValidDateText) {
  std::string today = todayDate();
  ASSERT_EQ(today.size(), 6u);
  // isdigit is undefined for most negative values, which a plain char may hold, hence the cast.
  for (char c : today) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << today;
  EXPECT_EQ(isValidDate(today), 1) << today;
}

}  // namespace
