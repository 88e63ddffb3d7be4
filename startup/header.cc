/*
 * Draws the top three screen rows from fixed columns and from the run's state in gChain. The main
 * screen clears everything first, then lays down the header, the property and the version text,
 * each in its own columns. Record screens put their dates on row 2, where the last update date
 * takes the columns of the version text.
 */
#include "startup/header.h"

#include <string>

#include "console/format.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "records/dates.h"
#include "records/run_state.h"

namespace {

constexpr int kDateWidth = 21;
constexpr int kTypeColumn = 60;
constexpr int kLastHeaderColumn = 78;
constexpr int kLineWidth = 79;
constexpr char kLineCharacter = '\xC4';  // the PC character set's horizontal line
constexpr int kGroupColumn = 46;
constexpr int kGroupArea = 9;
constexpr int kPropertyColumn = 58;
constexpr int kPropertyLabelEnd = 68;  // "Property " starts here less the id's length
constexpr std::string_view kVersion = "Version 2.4";
constexpr int kLastUpdateColumn = 0;
constexpr int kEnteredColumn = 24;
// Fits the longer label: "Last Update " takes 12 columns and the reversed date 10. From column 24
// the same width ends at 45, just before the group area.
constexpr int kDateAreaWidth = 22;
constexpr int kHeaderRow = 0;
constexpr int kLineRow = 1;
constexpr int kItemRow = 2;

// The text between blanks in reverse video at the cursor.
void putReversed(std::string_view text) {
  setReverse();
  putChar(' ');
  putText(text);
  putChar(' ');
  setNormal();
}

void showLabelledDate(std::string_view label, std::string_view date, int column) {
  // Exactly the eight characters of MM/DD/YY with no room for a terminator, so the view below is
  // given its size.
  char field[8];
  formatDateField(field, date);
  putAt(label, column, kItemRow);
  putReversed(std::string_view(field, sizeof field));
}

}  // namespace

void showDate(std::string_view date) {
  std::string text = isValidDate(date) == 1 ? longDate(date) : std::string();
  // Padding to a fixed width lets a short or invalid date wipe out a longer one shown before.
  text.resize(kDateWidth, ' ');
  putAt(text, 0, kHeaderRow);
}

void showModuleHeader(std::string_view date, std::string_view title) {
  showScreenTitle(title);
  showDate(date);

  gotoXY(kTypeColumn, kHeaderRow);
  clearToEndOfLine();
  std::string_view type = propertyTypeName(gChain.propertyType);
  // Right-aligned: a name of 11 characters starts at column 68 and ends in 78.
  if (!type.empty()) putAt(type, kLastHeaderColumn + 1 - static_cast<int>(type.size()), kHeaderRow);

  blankField(kGroupColumn, kItemRow, kGroupArea);
  if (gChain.groupLetter != 'n') {
    putText("Group ");
    putReversed(std::string_view(&gChain.groupLetter, 1));
  }

  gotoXY(0, kLineRow);
  for (int i = 0; i < kLineWidth; ++i) putChar(kLineCharacter);
  newLine();
}

void showCurrentProperty(std::string_view propertyId) {
  gotoXY(kPropertyColumn, kItemRow);
  clearToEndOfLine();
  if (propertyId.empty()) return;
  // For OAKS the label starts at 68 - 4 = 64 and ends in 72, then the blank, the id and the
  // closing blank fill 73 to 78. An id of more than 10 characters would start left of the cleared
  // area.
  putAt("Property ", kPropertyLabelEnd - static_cast<int>(propertyId.size()), kItemRow);
  putReversed(propertyId);
}

void showModuleMainScreen(std::string_view title) {
  clearScreen();
  showModuleHeader(gChain.currentDate, title);
  showCurrentProperty(gChain.currentProperty);
  putAt(kVersion, 0, kItemRow);
}

void showLastUpdateDate(std::string_view date) {
  showLabelledDate("Last Update ", date, kLastUpdateColumn);
}

void blankLastUpdateDate() { blankField(kLastUpdateColumn, kItemRow, kDateAreaWidth); }

void showEnteredDate(std::string_view date) { showLabelledDate("Entered ", date, kEnteredColumn); }

void blankEnteredDate() { blankField(kEnteredColumn, kItemRow, kDateAreaWidth); }
