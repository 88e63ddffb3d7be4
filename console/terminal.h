// Terminal control: the terminal definition kept in the system file, and
// the primitive output, cursor and keyboard operations every screen is
// built from. The screen is 80 columns by 25 rows, numbered from 0; column
// comes before row in every operation.
//
// Besides the definition this layer keeps the remembered cursor position,
// set by gotoXY and advanced by everything written. Sending a control
// string advances the remembered column by its length too (the terminal's
// cursor does not move that way), which is why every screen routine
// positions before it writes. clearScreen does not reset the position.
#ifndef CONSOLE_TERMINAL_H_
#define CONSOLE_TERMINAL_H_

#include <cstdint>
#include <string_view>

#include "records/layouts.h"

namespace kf {
class KeyedFile;
}

// One control string of the definition: at most 9 characters and the
// terminator.
inline constexpr int kControlStringSize = layout::system::kControlStringSize;

struct TerminalDefinition {
  char clear[kControlStringSize] = {};    // clear the whole screen
  char cel[kControlStringSize] = {};      // clear from the cursor to the end of the line
  char leadin[kControlStringSize] = {};   // sent at the start of every positioning
  char bell[kControlStringSize] = {};     // audible signal
  char normal[kControlStringSize] = {};   // back to normal display
  char brite[kControlStringSize] = {};    // bright display (loaded, not used)
  char reverse[kControlStringSize] = {};  // reverse display
  char curfor[kControlStringSize] = {};   // loaded, not used
  char curbak[kControlStringSize] = {};   // loaded, not used
  char cursave[kControlStringSize] = {};  // loaded, not used
  char restore[kControlStringSize] = {};  // loaded, not used
  std::int16_t tertype = 0;  // cursor-addressing method 1, 2 or 3
  std::int16_t curint = 0;   // sent between row and column (method 3)
  std::int16_t curend = 0;   // sent after the column (method 3)
  std::int16_t offcol = 0;   // added to the column (methods 1 and 2)
  std::int16_t offrow = 0;   // added to the row (methods 1 and 2)
};

// The run's terminal definition: empty strings and zero numbers until
// loadTerminalDefinition, so positioning sends nothing and the screen is
// written as a stream.
extern TerminalDefinition gTerminal;

// Fills gTerminal from the open system file. Each control string comes from
// the entry of index 2 that a find for its name reaches (not necessarily an
// exact match), at most 9 bytes of it; a name with nothing at or after it
// leaves the string as it was. Each number is the low 16 bits of the record
// id of the entry reached. A "SCRTYPE" setting of exactly "COLOR" (index 3)
// selects colour mode. Also tells the platform which sequence gives normal
// video back at the end of the run.
void loadTerminalDefinition(kf::KeyedFile& systemFile);

// Sends ESC "[=3h" and ESC "[37;44m", then makes ESC "[37;44m" the "normal"
// string.
void setColorMode();

// Writes one character of text; remembered column + 1. A control byte
// (below 32, or 127) is shown as a visible substitute, never sent.
void putChar(char c);
// putChar for each character up to the end or the first zero byte.
void putText(std::string_view text);
// Sends a control string of the definition as it is, up to its terminator;
// the remembered column advances by its length.
void sendControl(const char* control);
// The program's own line end, CR LF, sent as it is; the remembered column
// advances by 2, as for any two characters written.
void newLine();

// Waits for one key without echo: its code, 0 for the first half of an
// extended key. Everything written is on the screen before it waits.
int getKey();
// 1 if a key is waiting, else 0; the key stays waiting.
int keyWaiting();

// Positions the cursor by the definition's method and remembers column and
// row: method 1 sends column + offcol then row + offrow, method 2 the other
// way round, method 3 the decimal row + 1, curint, the decimal column + 1,
// curend; all after "leadin". Any other method sends "leadin" only.
void gotoXY(int column, int row);
// Remembered column + 1 (cursorRight) or - 1 (cursorLeft), then gotoXY to
// the remembered position.
void cursorRight();
void cursorLeft();
// gotoXY, then putText.
void putAt(std::string_view text, int column, int row);

void clearScreen();        // sends "clear"
void clearToEndOfLine();   // sends "cel"
void ringBell();           // sends "bell"
void setNormal();          // sends "normal"
void setReverse();         // sends "reverse"

// The remembered position.
int cursorColumn();
int cursorRow();

#endif  // CONSOLE_TERMINAL_H_
