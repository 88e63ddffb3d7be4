/*
 * Turns MMDDYY texts into calendar dates and back. twoDigits reads the parts and signals failure
 * with -1, and fullYear sets the century for validation, comparison and conversion. longDate and
 * addDays call isValidDate before calendarDate, which does no checking itself. compareDates skips
 * validation and works on sort forms, so short or empty texts still get an order.
 */
#include "records/dates.h"

#include <chrono>
#include <ctime>

namespace {

namespace chr = std::chrono;

// Indexed by weekday::c_encoding(), where Sunday is 0, so the order must stay.
constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The two-digit number at pos, or -1 when either character is no digit.
int twoDigits(std::string_view text, std::size_t pos) {
  // The length test comes first, so a short text gives -1 without a read past its end.
  if (pos + 2 > text.size() || !isDigit(text[pos]) || !isDigit(text[pos + 1])) return -1;
  return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

// The calendar date of an MMDDYY text that isValidDate accepts.
chr::year_month_day calendarDate(std::string_view mmddyy) {
  return chr::year_month_day{chr::year{fullYear(twoDigits(mmddyy, 4))},
                             chr::month{static_cast<unsigned>(twoDigits(mmddyy, 0))},
                             chr::day{static_cast<unsigned>(twoDigits(mmddyy, 2))}};
}

std::string twoDigitText(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string mmddyyText(chr::year_month_day date) {
  int year = static_cast<int>(date.year()) % 100;
  // The remainder of a negative year is negative; adding 100 brings it into 0 to 99, as
  // twoDigitText needs.
  if (year < 0) year += 100;
  return twoDigitText(static_cast<unsigned>(date.month())) +
         twoDigitText(static_cast<unsigned>(date.day())) + twoDigitText(static_cast<unsigned>(year));
}

// The century of a date text as its sort form should be read: "20" for a
// two-digit year 00 to 49, else "19" (also for texts without a year).
const char* centuryOf(std::string_view mmddyy) {
  int yy = twoDigits(mmddyy, 4);
  return yy >= 0 && fullYear(yy) >= 2000 ? "20" : "19";
}

}  // namespace

int fullYear(int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; }

std::string dateSortForm(std::string_view mmddyy) {
  std::string sortForm;
  if (mmddyy.size() > 4) sortForm.append(mmddyy.substr(4, 2));
  sortForm.append(mmddyy.substr(0, 4));
  return sortForm;
}

int compareDates(std::string_view a, std::string_view b) {
  // With the century in front of YYMMDD, plain text order is calendar order: 022900 becomes
  // 20000229 and 123199 becomes 19991231. An empty text leaves just "19", which sorts before
  // 19800101.
  std::string keyA = centuryOf(a) + dateSortForm(a);
  std::string keyB = centuryOf(b) + dateSortForm(b);
  int order = keyA.compare(keyB);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int isValidDate(std::string_view date) {
  if (date.size() != 6) return 0;
  int month = twoDigits(date, 0);
  int day = twoDigits(date, 2);
  int yy = twoDigits(date, 4);
  if (month < 0 || day < 0 || yy < 0) return 0;
  if (month < 1 || month > 12 || day < 1) return 0;
  // The month's last day depends on the full year: 022900 passes because 2000 is a leap year,
  // 022950 fails because February 1950 has 28 days.
  chr::year_month_day_last last{chr::year{fullYear(yy)},
                                chr::month_day_last{chr::month{static_cast<unsigned>(month)}}};
  return static_cast<unsigned>(day) <= static_cast<unsigned>(last.day()) ? 1 : 0;
}

std::string longDate(std::string_view mmddyy) {
  if (!isValidDate(mmddyy)) return {};
  chr::year_month_day date = calendarDate(mmddyy);
  chr::weekday weekday{chr::sys_days{date}};
  return std::string(kWeekdayNames[weekday.c_encoding()]) + " " +
         kMonthNames[static_cast<unsigned>(date.month()) - 1] + " " +
         std::to_string(static_cast<unsigned>(date.day())) + " " +
         std::to_string(static_cast<int>(date.year()));
}

std::string addDays(std::string_view mmddyy, int days) {
  // An invalid text comes back unchanged, whatever the number of days.
  if (!isValidDate(mmddyy)) return std::string(mmddyy);
  // sys_days is a count of days, so chrono carries months and years: 022881 plus 1 gives 030181.
  chr::sys_days moved = chr::sys_days{calendarDate(mmddyy)} + chr::days{days};
  return mmddyyText(chr::year_month_day{moved});
}

std::string todayDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    // No local time to be had: the date of the system clock in UTC.
    return mmddyyText(chr::year_month_day{chr::floor<chr::days>(chr::system_clock::now())});
  }
  // tm_mon counts from 0 and tm_year from 1900, so 2026 is held as 126 and gives 26.
  return twoDigitText(static_cast<unsigned>(local.tm_mon + 1)) +
         twoDigitText(static_cast<unsigned>(local.tm_mday)) +
         twoDigitText(static_cast<unsigned>(local.tm_year % 100));
}
