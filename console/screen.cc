#include "console/screen.h"

#include <algorithm>
#include <string>

#include "console/format.h"
#include "console/terminal.h"
#include "platform/console_output.h"
#include "platform/terminal_session.h"

bool dottedBodyLines = false;
bool twoColumnLayout = false;

namespace {

constexpr int kMoneyWidth = 29;
constexpr int kDateWidth = 8;
constexpr int kTitleColumn = 25;
constexpr int kTitleArea = 30;
constexpr int kGroupColumn = 31;
constexpr int kGroupWidth = 10;
constexpr int kDottedWidth = 25;
constexpr int kValueColumn = 26;
constexpr int kReversedValueColumn = 25;
constexpr int kRightHalfShift = 40;
constexpr int kRightHalfLineShift = 10;
constexpr int kValueBlank = 14;
constexpr int kReversedValueBlank = 15;
// The right half holds body lines 18 to 22 on the rows of lines 8 to 12.
constexpr int kLastRightHalfLine = kLastBodyLine + 5;

void putBlanks(int count) {
  for (int i = 0; i < count; ++i) putChar(' ');
}

void clearLineAt(int row) {
  gotoXY(0, row);
  clearToEndOfLine();
}

// The money form of an amount text with its leading blanks dropped, in at
// most `room` columns: the figure written from a column never runs past the
// screen's edge, and one too wide for the room is shown as asterisks.
std::string moneyText(std::string_view amount, int decimals, int room) {
  const int width = std::clamp(room, 0, kMoneyWidth);
  std::string field(static_cast<size_t>(width), ' ');
  formatMoneyField(field.data(), amount, width, decimals);
  size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first);
}

// The columns from `column` to the screen's edge.
int roomFrom(int column) { return platform::kScreenColumns - column; }

bool inRightHalf(int line) { return twoColumnLayout && line > kLastBodyLine; }

// Positions for a body value: in the right half for lines beyond 17 when
// two columns are in use (blanking `blank` columns). A value on the left of
// a row the right half shares blanks `blank` columns as well, so that it
// never wipes out the right half's label and value; any other value clears
// to the end of the line.
void placeValue(int column, int line, int blank) {
  const bool sharedRow = line + kRightHalfLineShift > kLastBodyLine &&
                         line + kRightHalfLineShift <= kLastRightHalfLine;
  if (inRightHalf(line)) {
    blankField(column + kRightHalfShift, bodyRow(line - kRightHalfLineShift), blank);
  } else if (twoColumnLayout && sharedRow) {
    blankField(column, bodyRow(line), blank);
  } else {
    gotoXY(column, bodyRow(line));
    clearToEndOfLine();
  }
}

}  // namespace

void clearPromptLine() { clearLineAt(kPromptRow); }
void clearRow22() { clearLineAt(kSecondaryRow); }
void clearMessageLine() { clearLineAt(kMessageRow); }

void showPrompt(std::string_view text) {
  clearPromptLine();
  putText(text);
}

void showOnRow22(std::string_view text) {
  clearRow22();
  putText(text);
}

// A message often announces work that takes a while, so it goes to the
// screen at once rather than at the next wait for a key.
void showMessage(std::string_view text) {
  clearMessageLine();
  putText(text);
  platform::flushOutput();
}

void showCause(std::string_view text) {
  constexpr std::size_t kLastRowWidth = 79;
  clearCauseLine();
  putText(text.substr(0, std::min(text.size(), kLastRowWidth)));
  platform::flushOutput();
}

void clearCauseLine() { clearLineAt(kCauseRow); }

void showError(std::string_view text) {
  clearMessageLine();
  setReverse();
  putChar(' ');
  putText(text);
  putChar(' ');
  setNormal();
  platform::flushOutput();
}

void showPleaseWait() {
  clearPromptLine();
  showMessage("Please wait...");
}

void clearBodyRows(int first, int last) {
  for (int line = first; line <= last; ++line) clearLineAt(bodyRow(line));
}

void showBodyLine(std::string_view text, int line) {
  clearLineAt(bodyRow(line));
  const int before = cursorColumn();
  putText(text);
  if (!dottedBodyLines) return;
  for (int written = cursorColumn() - before; written < kDottedWidth; ++written) {
    putChar('.');
  }
}

void blankField(int column, int row, int width) {
  gotoXY(column, row);
  putBlanks(width);
  gotoXY(column, row);
}

void showAmountAt(std::string_view amount, int decimals, int column, int row, bool reversed) {
  const int framing = reversed ? 2 : 0;  // the blanks around a reversed figure
  std::string text = moneyText(amount, decimals, roomFrom(column) - framing);
  gotoXY(column, row);
  if (reversed) {
    setReverse();
    putChar(' ');
    putText(text);
    putChar(' ');
    setNormal();
  } else {
    putText(text);
  }
}

void showDateAt(std::string_view date, int column, int row) {
  char field[kDateWidth];
  formatDateField(field, date);
  putAt(std::string_view(field, kDateWidth), column, row);
}

void showScreenTitle(std::string_view title) {
  const int pad = (kTitleArea - static_cast<int>(title.size())) / 2;
  gotoXY(kTitleColumn, 0);
  putBlanks(pad - 1);
  setReverse();
  putChar(' ');
  putText(title);
  putChar(' ');
  setNormal();
  putBlanks(pad + 1);
}

void clearWorkArea() {
  clearPromptLine();
  clearMessageLine();
  gotoXY(kGroupColumn, 2);
  putBlanks(kGroupWidth);
  clearBodyRows(kFirstBodyLine, kLastBodyLine);
}

void showLetteredItems(std::span<const std::string_view> items) {
  constexpr int kMenuColumn = 22;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const int line = static_cast<int>(n) + 1;
    gotoXY(kMenuColumn, bodyRow(line));
    putChar('<');
    putChar(static_cast<char>('A' + line - 1));
    putText(">  ");
    putText(items[n]);
  }
}

void showValue(std::string_view text, int line) {
  placeValue(kValueColumn, line, kValueBlank);
  putText(text);
}

void showMoneyValue(std::string_view amount, int line) {
  const int column = inRightHalf(line) ? kValueColumn + kRightHalfShift : kValueColumn;
  showValue(moneyText(amount, 2, roomFrom(column)), line);
}

void showTemplateValue(std::string_view value, std::string_view templ, int line) {
  showValue(mergeTemplate(value, templ), line);
}

void showValueReversed(std::string_view text, int line) {
  placeValue(kReversedValueColumn, line, kReversedValueBlank);
  if (text.empty()) return;
  setReverse();
  putChar(' ');
  putText(text);
  putChar(' ');
  setNormal();
}
