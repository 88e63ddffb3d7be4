// The header at the top of every module screen (rows 0 to 2): the long
// date, the screen title, the property type, the line below them, the
// group and the current property; and the date areas that the record
// screens show on row 2 instead.
//
//   row 0   columns 0-20  long date padded to 21 characters
//           from 25       screen title (showScreenTitle)
//           60-78         property type name ending in column 78
//   row 1   0-78          79 line characters, then CR LF
//   row 2   0             "Version 2.4" (module main screens)
//           46            "Group " and the letter reversed between blanks
//           58-78         "Property " and the id reversed between blanks,
//                         ending in column 78
#ifndef STARTUP_HEADER_H_
#define STARTUP_HEADER_H_

#include <string_view>

// Writes the long form of an MMDDYY date ("Monday Dec 21 2026") at column
// 0 of row 0, padded with blanks to 21 characters. A text that is not a
// valid date gives 21 blanks.
void showDate(std::string_view date);

// The screen title, the date, the property type name of the run (nothing
// without one), the group area of row 2 (blank for group 'n') and the line
// of row 1. Does not touch the property area.
void showModuleHeader(std::string_view date, std::string_view title);

// Clears row 2 from column 58 and, unless the id is empty, writes
// "Property " and the id in reverse video between blanks, ending in
// column 78.
void showCurrentProperty(std::string_view propertyId);

// A module's main screen: the cleared screen, the header with the title
// and the current date, the current property and "Version 2.4". The menu
// follows.
void showModuleMainScreen(std::string_view title);

// Record screens: "Last Update " and the date (MM/DD/YY) reversed between
// blanks at column 0 of row 2, and "Entered " and the date at column 24;
// each area can be blanked again (22 blanks).
void showLastUpdateDate(std::string_view date);
void blankLastUpdateDate();
void showEnteredDate(std::string_view date);
void blankEnteredDate();

#endif  // STARTUP_HEADER_H_
