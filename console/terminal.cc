/*
 * Drives the terminal through the platform's output and key routines, using the control strings
 * and numbers in gTerminal. loadTerminalDefinition fills these from the system file and should run
 * before screen output that relies on them. Text goes out through putChar and control strings
 * through sendControl, and both advance the remembered column; gotoXY sets column and row afresh,
 * and the relative cursor moves start from them.
 */
#include "console/terminal.h"

#include <cstring>
#include <string>

#include "keyedfile/keyed_file.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/terminal_session.h"
#include "records/layouts.h"

TerminalDefinition gTerminal;

namespace {

namespace system = layout::system;

constexpr const char* kColorSelect = "\x1b[=3h";
constexpr const char* kColorNormal = "\x1b[37;44m";
constexpr std::string_view kPlainNormal = "\x1b[0m";

// The remembered cursor position, 16 bits like the definition's numbers.
std::int16_t gColumn = 0;
// Set only by gotoXY; newLine does not change it.
std::int16_t gRow = 0;

void advanceColumn(size_t count) {
  gColumn = static_cast<std::int16_t>(gColumn + static_cast<int>(count));
}

// Sends one byte of cursor addressing as it is.
void sendAddressByte(int value) {
  // Sent with an explicit length of one, so a zero byte goes out too, which sendControl would take
  // as the end of its string.
  char c = static_cast<char>(value);
  platform::writeControl(std::string_view(&c, 1));
}

void loadControlString(kf::KeyedFile& file, const char* name, char* item) {
  // Read into a local buffer first, so a failed find leaves the item untouched. The item must have
  // kControlStringSize bytes.
  char bytes[kControlStringSize] = {};
  kf::Status s = file.find(system::kTerminalIndex, name, 0, bytes, kControlStringSize);
  if (s < 0) return;  // nothing at or after the name: keep what is there
  int n = file.bytesRead();
  if (n > kControlStringSize) n = kControlStringSize;
  std::memcpy(item, bytes, static_cast<size_t>(n > 0 ? n : 0));
  // Strings written by other programs need not end inside the buffer.
  item[kControlStringSize - 1] = '\0';
}

// The number is not in the record's data: it is the low 16 bits of the record id under that name,
// so no bytes are read. An id of 65537 gives 1, and 65535 gives -1.
void loadNumber(kf::KeyedFile& file, const char* name, std::int16_t& item) {
  kf::Status s = file.find(system::kTerminalIndex, name, 0, nullptr, 0);
  if (s < 0) return;
  item = static_cast<std::int16_t>(file.currentRecordId() & 0xFFFF);
}

}  // namespace

void loadTerminalDefinition(kf::KeyedFile& systemFile) {
  struct StringItem {
    const char* name;
    char* buffer;
  };
  TerminalDefinition& t = gTerminal;
  const StringItem strings[] = {
      {system::kClear, t.clear},
      {system::kClearToEndOfLine, t.cel},
      {system::kLeadIn, t.leadin},
      {system::kBell, t.bell},
      {system::kNormal, t.normal},
      {system::kBright, t.brite},
      {system::kReverse, t.reverse},
      {system::kCursorForward, t.curfor},
      {system::kCursorBack, t.curbak},
      {system::kCursorSave, t.cursave},
      {system::kCursorRestore, t.restore}};
  for (const StringItem& item : strings) loadControlString(systemFile, item.name, item.buffer);

  struct NumberItem {
    const char* name;
    std::int16_t* value;
  };
  const NumberItem numbers[] = {{system::kAddressingMethod, &t.tertype},
                                {system::kBetweenRowAndColumn, &t.curint},
                                {system::kAfterColumn, &t.curend},
                                {system::kColumnOffset, &t.offcol},
                                {system::kRowOffset, &t.offrow}};
  for (const NumberItem& item : numbers) loadNumber(systemFile, item.name, *item.value);

  // The end of the run gives back the terminal's own normal video, also
  // after colour mode has replaced the "normal" string.
  platform::setRestoreSequence(t.normal[0] != '\0' ? std::string_view(t.normal) : kPlainNormal);

  // One byte more than is read, all zero, so the text is terminated even when the setting fills
  // its whole size.
  char screenType[system::kScreenTypeSize + 1] = {};
  kf::Status s = systemFile.find(system::kSettingIndex, system::kScreenTypeSetting, 0, screenType,
                                 system::kScreenTypeSize);
  if (s == 0 && std::string_view(screenType) == system::kColorScreenType) setColorMode();
}

// Must come after the strings are loaded, or the loaded "normal" would replace the colour one.
// With the copy in place setNormal returns to white on blue; it takes 9 bytes with its zero.
void setColorMode() {
  sendControl(kColorSelect);
  sendControl(kColorNormal);
  std::strcpy(gTerminal.normal, kColorNormal);
}

void putChar(char c) {
  platform::writeTextByte(static_cast<unsigned char>(c));
  advanceColumn(1);
}

void putText(std::string_view text) {
  // Stopping at a zero byte lets a zero-padded field be passed whole.
  for (char c : text) {
    if (c == '\0') break;
    putChar(c);
  }
}

void sendControl(const char* control) {
  // The string must end in a zero byte; an empty one sends nothing and leaves the column alone.
  size_t n = std::strlen(control);
  platform::writeControl(std::string_view(control, n));
  advanceColumn(n);
}

void newLine() { sendControl("\r\n"); }

int getKey() { return platform::readKey(); }

int keyWaiting() { return platform::keyWaiting(); }

void gotoXY(int column, int row) {
  const TerminalDefinition& t = gTerminal;
  sendControl(t.leadin);
  // Methods 1 and 2 send each coordinate as one byte plus its offset: with an offset of 32, column
  // 5 goes out as byte 37. Method 3 sends decimal text counted from 1 and uses no offsets: with
  // curint ";" and curend "H", column 0 of row 21 becomes "22;1H" after the lead-in.
  switch (t.tertype) {
    case 1:
      sendAddressByte(column + t.offcol);
      sendAddressByte(row + t.offrow);
      break;
    case 2:
      sendAddressByte(row + t.offrow);
      sendAddressByte(column + t.offcol);
      break;
    case 3:
      platform::writeControl(std::to_string(row + 1));
      sendAddressByte(t.curint);
      platform::writeControl(std::to_string(column + 1));
      sendAddressByte(t.curend);
      break;
    default:
      break;
  }
  // Set last, because sending the lead-in has advanced the column.
  gColumn = static_cast<std::int16_t>(column);
  gRow = static_cast<std::int16_t>(row);
}

// Moves by addressing the new position in full, not with the curfor string. Neither this nor
// cursorLeft checks the screen's edge, so the caller keeps the column in range.
void cursorRight() {
  advanceColumn(1);
  gotoXY(gColumn, gRow);
}

void cursorLeft() {
  gColumn = static_cast<std::int16_t>(gColumn - 1);
  gotoXY(gColumn, gRow);
}

void putAt(std::string_view text, int column, int row) {
  gotoXY(column, row);
  putText(text);
}

void clearScreen() { sendControl(gTerminal.clear); }
void clearToEndOfLine() { sendControl(gTerminal.cel); }
void ringBell() { sendControl(gTerminal.bell); }
void setNormal() { sendControl(gTerminal.normal); }
void setReverse() { sendControl(gTerminal.reverse); }

// The difference between two calls around a putText is the number of characters written, which is
// how showBodyLine works out its dots.
int cursorColumn() { return gColumn; }
int cursorRow() { return gRow; }
