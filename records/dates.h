// Dates as the suite stores them: six characters MMDDYY. Keys hold the
// YYMMDD sort form, which stays exactly as stored.
//
// Wherever a date is interpreted (weekday, leap year, comparison, day
// arithmetic) the two-digit year YY means 1950 to 1999 for 50 to 99 and
// 2000 to 2049 for 00 to 49, so dates of this century order and validate
// correctly while every date of 1950 to 1999 keeps its old meaning.
#ifndef RECORDS_DATES_H_
#define RECORDS_DATES_H_

#include <string>
#include <string_view>

// The four-digit year of a two-digit year 0 to 99.
int fullYear(int yy);
// YYMMDD from MMDDYY: characters 5-6, then 1-4. A text shorter than 6
// characters gives what those positions hold (missing ones left out).
std::string dateSortForm(std::string_view mmddyy);
// Negative, 0 or positive as date a lies before, on or after date b, by
// calendar (four-digit years as above).
int compareDates(std::string_view a, std::string_view b);
// 1 when the text is exactly six digits forming a real calendar date, else 0.
int isValidDate(std::string_view date);
// "Tuesday Jan 1 1980": weekday, month, day without a leading zero, year.
// Requires a valid date.
std::string longDate(std::string_view mmddyy);
// The MMDDYY date `days` days after (negative: before) a valid date. Years
// outside 1950 to 2049 wrap into that window by their last two digits.
std::string addDays(std::string_view mmddyy, int days);
// Today's date of the system clock as MMDDYY.
std::string todayDate();

#endif  // RECORDS_DATES_H_
