/*
 * Reads keys one at a time into an entry buffer and keeps the drawn form and the cursor in step
 * with it. editField handles text with a template, editAmount figures whose integer part is
 * redrawn with commas at each change, and the prompt functions run both on the prompt line. The
 * buffer receives just typed characters, without template literals or commas, and is cleared
 * before the first key, so an old value is not offered for editing. Menus and yes/no questions
 * take a single key instead.
 */
#include "console/input.h"

#include <string>

#include "console/format.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "records/dates.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kEscape = 27;
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr int kDateDigits = 6;
constexpr int kMenuColumn = 22;
constexpr std::string_view kInvalidDate = ">> Invalid Date. Please re-enter";
constexpr std::string_view kContinuePrompt = "Press <Return> to continue: ";
constexpr std::string_view kMenuPrompt = "Enter Desired Choice or <Return> to End: ";

bool isPrintable(int k) { return k >= kFirstPrintable && k <= kLastPrintable; }

// Stops at a NUL inside the prompt, if there is one. The editors add this length to their column
// to find where entry begins.
int promptLength(std::string_view prompt) {
  size_t end = prompt.find('\0');
  return static_cast<int>(end == std::string_view::npos ? prompt.size() : end);
}

// Redraws the integer part of an amount entry so that it ends at lastColumn.
void drawIntegerPart(std::string_view digits, int width, int lastColumn, int row) {
  if (width <= 0) return;
  std::string field(static_cast<size_t>(width), ' ');
  // The plain figure style: an empty entry shows as blanks, not as "0".
  formatFigure(field.data(), digits, width, 0, 'N');
  putAt(field, lastColumn - width + 1, row);
  // Leaves the cursor on the last integer column, where editAmount expects it after each redraw.
  gotoXY(lastColumn, row);
}

}  // namespace

// A 0 from getKey marks an extended key that arrives in two reads. Both are dropped, as the second
// could otherwise pass for a typed character.
int readPlainKey() {
  for (;;) {
    int k = getKey();
    if (k != 0) return k;
    getKey();  // the second half of the extended key
  }
}

int upperCaseKey(int k) { return k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k; }

// tpos is the cursor's offset from the end of the prompt and must change with each cursor move.
// With template "  /  /" and width 6 the form is "__/__/__"; after two characters tpos is 2, on a
// literal, and steps on to 3. '?' asks for the list just as the first key; later, or with
// listAllowed false, it is an ordinary character.
int editField(std::string_view prompt, std::string_view templ, std::string& buffer, int width,
              int column, int row, bool listAllowed) {
  const int tlen = static_cast<int>(templ.size());
  gotoXY(column, row);
  putText(prompt);
  int shown = 0;
  for (char c : templ) {
    if (c == ' ') {
      putChar('_');
      ++shown;
    } else {
      putChar(c == '*' ? ' ' : c);
    }
  }
  for (; shown < width; ++shown) putChar('_');

  int tpos = indexOfChar(templ, ' ', 0);
  // A template without blanks is all literal, so entry begins behind it.
  if (tpos < 0) tpos = tlen;
  gotoXY(column + promptLength(prompt) + tpos, row);
  const auto literalAt = [&](int p) { return p >= 0 && p < tlen && templ[p] != ' '; };

  buffer.clear();
  for (;;) {
    int k = readPlainKey();
    const int length = static_cast<int>(buffer.size());
    if (k == kReturnKey) return length;
    if (k == '?' && listAllowed && length == 0) return kListRequested;
    if (k == kEscape) {
      if (length == 0) return kEscaped;
      continue;
    }
    if (k == kBackspace) {
      if (length == 0) continue;
      buffer.pop_back();
      cursorLeft();
      --tpos;
      // Steps back over literals to the place of the removed character: from 3 in the example,
      // past the "/" at 2, to 1.
      while (literalAt(tpos)) {
        cursorLeft();
        --tpos;
      }
      putChar('_');
      cursorLeft();
      continue;
    }
    if (isPrintable(k) && length < width) {
      putChar(static_cast<char>(k));
      buffer.push_back(static_cast<char>(k));
      ++tpos;
      // Once the value is full, the cursor stays right behind its last character instead of
      // skipping trailing literals.
      while (static_cast<int>(buffer.size()) < width && literalAt(tpos)) {
        ++tpos;
        cursorRight();
      }
    }
  }
}

int editAmount(std::string_view prompt, std::string& buffer, int width, int decimals, int column,
               int row, bool listAllowed) {
  // width counts the point too: width 10 with 2 decimals leaves 7 integer columns.
  const int integerWidth = width - decimals - (decimals > 0 ? 1 : 0);
  gotoXY(column, row);
  putText(prompt);
  for (int i = 0; i < integerWidth; ++i) putChar(' ');
  if (decimals > 0) {
    putChar('.');
    for (int i = 0; i < decimals; ++i) putChar(' ');
  }
  const int lastColumn = column + promptLength(prompt) + integerWidth - 1;
  gotoXY(lastColumn, row);

  buffer.clear();
  bool inDecimals = false;
  int n = 0;  // integer characters
  int d = 0;  // decimal digits
  for (;;) {
    int k = readPlainKey();
    const bool empty = buffer.empty();
    if (k == kReturnKey) return static_cast<int>(buffer.size());
    if (k == '?' && listAllowed && empty) return kListRequested;
    if (k == kEscape) {
      if (empty) return kEscaped;
      continue;
    }
    if (k == '.') {
      if (!inDecimals && decimals > 0) {
        buffer.push_back('.');
        inDecimals = true;
        gotoXY(lastColumn + 2, row);
      }
      continue;
    }
    if (k == kBackspace) {
      if (empty) continue;
      if (!inDecimals) {
        buffer.pop_back();
        --n;
        // Outside the decimals the buffer holds no point, so it can be drawn whole as the integer
        // part.
        drawIntegerPart(buffer, integerWidth, lastColumn, row);
      } else if (d == 0) {
        buffer.pop_back();  // the point
        inDecimals = false;
        gotoXY(lastColumn, row);
      } else {
        buffer.pop_back();
        --d;
        cursorLeft();
        putChar(' ');
        cursorLeft();
      }
      continue;
    }
    const bool digit = k >= '0' && k <= '9';
    if (!digit && !(k == '-' && empty)) continue;
    if (!inDecimals) {
      // The room the figure needs with its commas once this character is in.
      const int room = n + (n - 1) / 3 + (n % 3 == 0 ? 1 : 0);
      // With three digits in, room is 3 + 0 + 1 = 4, so a fourth is taken from integerWidth 5 on,
      // the length of "1,234". The check also keeps drawIntegerPart from showing asterisks.
      if (room < integerWidth) {
        buffer.push_back(static_cast<char>(k));
        ++n;
        drawIntegerPart(buffer, integerWidth, lastColumn, row);
      }
    } else if (digit && d < decimals) {
      buffer.push_back(static_cast<char>(k));
      ++d;
      putChar(static_cast<char>(k));
    }
  }
}

int askChoice(std::string_view prompt, int column, int row, char lowest, char highest) {
  putAt(prompt, column, row);
  for (;;) {
    int k = readPlainKey();
    // Return, blank and '?' are accepted whatever the range, so callers must expect them besides
    // the choices.
    if (k != kReturnKey && k != ' ' && k != '?') {
      k = upperCaseKey(k);
      if (k < lowest || k > highest) continue;
    }
    if (k != kReturnKey) putChar(static_cast<char>(k));
    return k;
  }
}

char askYesNo(std::string_view prompt) {
  showPrompt(prompt);
  for (;;) {
    int k = upperCaseKey(readPlainKey());
    if (k == 'Y' || k == 'N') {
      putChar(static_cast<char>(k));
      return static_cast<char>(k);
    }
  }
}

int promptField(std::string_view prompt, std::string_view templ, std::string& buffer, int width) {
  clearPromptLine();
  return editField(prompt, templ, buffer, width, 0, kPromptRow, false);
}

int promptFieldOrList(std::string_view prompt, std::string_view templ, std::string& buffer,
                      int width) {
  clearPromptLine();
  return editField(prompt, templ, buffer, width, 0, kPromptRow, true);
}

int promptAmount(std::string_view prompt, std::string& buffer, int width, int decimals) {
  clearPromptLine();
  return editAmount(prompt, buffer, width, decimals, 0, kPromptRow, false);
}

int promptChoice(std::string_view prompt, char lowest, char highest) {
  clearPromptLine();
  return askChoice(prompt, 0, kPromptRow, lowest, highest);
}

int promptDate(std::string_view prompt, std::string& buffer) {
  int result;
  for (;;) {
    result = promptField(prompt, kDateTemplate, buffer, kDateDigits);
    if (result <= 0 || isValidDate(buffer) == 1) break;
    showMessage(kInvalidDate);
  }
  clearMessageLine();
  // Whatever ended the loop, the caller gets either 6 with a filled buffer or 0 with an empty one.
  if (result != kDateDigits) {
    buffer.clear();
    return 0;
  }
  return kDateDigits;
}

// Any plain key ends the wait, not Return alone.
void waitForKey() {
  showPrompt(kContinuePrompt);
  readPlainKey();
  clearPromptLine();
}

int runMenu(const MenuList& menu) {
  showScreenTitle(menu.empty() ? std::string_view() : std::string_view(menu[0]));
  clearWorkArea();
  int items = 0;
  for (size_t k = 1; k < menu.size() && !menu[k].empty(); ++k) {
    ++items;
    gotoXY(kMenuColumn, bodyRow(items));
    clearToEndOfLine();
    putChar('<');
    putChar(static_cast<char>('A' + items - 1));
    putText(">  ");
    putText(menu[k]);
  }
  // The returned letter gives the entry as menu[key - 'A' + 1], since menu[0] is the title.
  // Without entries the upper limit falls below 'A', and no letter is accepted.
  return promptChoice(kMenuPrompt, 'A', static_cast<char>('A' + items - 1));
}
