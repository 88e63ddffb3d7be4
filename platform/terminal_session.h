// The terminal for the length of a run: raw mode at the start, and the
// terminal given back as it was on every way the run can end.
//
// startConsole() puts a terminal on the standard input into raw mode (no
// echo, no line editing, no signal keys, no output processing) and arranges
// that restoreConsole() runs on a normal end (return from main or exit()),
// on SIGTERM, SIGHUP and SIGINT sent from outside (their handlers only note
// the signal and wake the input; the next wait for a key ends the run
// through the end-of-run handler of console_input.h, and the exit restores),
// and on the crash signals SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL, and SIGQUIT
// (restored with async-signal-safe calls only, then the signal is raised
// again so the process ends as it would have).
#ifndef PLATFORM_TERMINAL_SESSION_H_
#define PLATFORM_TERMINAL_SESSION_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The screens are this size.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Sets up the console for a run. Reads the locale (LC_CTYPE from the
// environment) and turns on UTF-8 mode when its character set is UTF-8.
// When the standard input is a terminal: checks its size and, when it is
// smaller than 80 by 25, writes screenSizeProblem()'s text and a line end to
// the standard error and returns false without touching the terminal;
// otherwise enters raw mode. When the standard input is not a terminal, raw
// mode and the size check are skipped. Installs the signal handlers and
// the restore at exit. Returns true when the run can go on.
bool startConsole();

// The complaint about a terminal of `columns` by `rows`, or an empty text
// when it is large enough: "This program needs a terminal of at least 80
// columns and 25 rows; this one has 70 columns and 20 rows."
std::string screenSizeProblem(int columns, int rows);

// Flushes the output, sends the normal-video sequence when the output is a
// terminal, and puts the terminal back into the mode it had before
// startConsole(). Safe to call more than once and without startConsole().
void restoreConsole();

// The bytes that bring the terminal back to normal video at the end of the
// run (at most 31 are kept). Until set: ESC "[0m".
void setRestoreSequence(std::string_view bytes);

// Every byte this process has written to the terminal on its standard
// output: the console output's and the restore's.
std::uint64_t terminalBytesWritten();

// True once SIGTERM, SIGHUP or SIGINT has arrived.
bool terminationRequested();
// The read end of the pipe that the termination signals write to, so a
// wait for input wakes up; -1 before startConsole().
int wakeFd();
// Empties the wake-up pipe.
void drainWakeFd();

}  // namespace platform

#endif  // PLATFORM_TERMINAL_SESSION_H_
