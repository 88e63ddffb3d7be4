#include "platform/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console_output.h"

namespace platform {
namespace {

constexpr int kRestoreMax = 31;

// Everything the restore needs is kept in plain static storage so the crash
// handlers can use it without allocating.
termios gSavedMode;
volatile sig_atomic_t gModeSaved = 0;
volatile sig_atomic_t gOutputIsTerminal = 0;
char gRestoreBytes[kRestoreMax + 1] = "\x1b[0m";
volatile sig_atomic_t gRestoreLength = 4;
volatile sig_atomic_t gTermination = 0;
int gWakePipe[2] = {-1, -1};
bool gStarted = false;

// The bytes the restore wrote to the standard output.
std::uint64_t gRestoreBytesWritten = 0;

// Returns the number of bytes written.
size_t writeAll(int fd, const char* bytes, size_t length) {
  size_t written = 0;
  while (written < length) {
    ssize_t n = ::write(fd, bytes + written, length - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return written;
}

// Async-signal-safe: only write() and tcsetattr().
void restoreTerminalRaw() {
  if (gOutputIsTerminal != 0) {
    gRestoreBytesWritten +=
        writeAll(STDOUT_FILENO, gRestoreBytes, static_cast<size_t>(gRestoreLength));
  }
  if (gModeSaved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedMode);
}

void onTermination(int) {
  const int savedErrno = errno;
  gTermination = 1;
  if (gWakePipe[1] >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], &b, 1);
  }
  errno = savedErrno;
}

void onCrash(int signal) {
  restoreTerminalRaw();
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered as soon as this handler returns
}

void installHandlers() {
  struct sigaction termination = {};
  termination.sa_handler = onTermination;
  sigemptyset(&termination.sa_mask);
  termination.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &termination, nullptr);

  struct sigaction crash = {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  // SIGQUIT asks for an end with a core image, as a crash gives one: it
  // keeps that end, with the terminal restored first.
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) sigaction(s, &crash, nullptr);
}

bool enterRawMode() {
  termios mode;
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return false;
  gSavedMode = mode;
  gModeSaved = 1;
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                         ICRNL | IXON | IXOFF);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return ::tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0;
}

}  // namespace

std::string screenSizeProblem(int columns, int rows) {
  if (columns >= kScreenColumns && rows >= kScreenRows) return "";
  return "This program needs a terminal of at least " + std::to_string(kScreenColumns) +
         " columns and " + std::to_string(kScreenRows) + " rows; this one has " +
         std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.";
}

bool startConsole() {
  if (gStarted) return true;
  std::setlocale(LC_CTYPE, "");
  setUtf8Mode(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);

  gOutputIsTerminal = ::isatty(STDOUT_FILENO) == 1 ? 1 : 0;
  if (::isatty(STDIN_FILENO) == 1) {
    winsize size = {};
    // A terminal that reports no size at all (0 by 0) is taken as it comes.
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && (size.ws_col != 0 || size.ws_row != 0)) {
      std::string problem = screenSizeProblem(size.ws_col, size.ws_row);
      if (!problem.empty()) {
        problem += "\n";
        writeAll(STDERR_FILENO, problem.data(), problem.size());
        return false;
      }
    }
    enterRawMode();
  }
  if (::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
  installHandlers();
  std::atexit(restoreConsole);
  gStarted = true;
  return true;
}

void restoreConsole() {
  flushOutput();
  if (gStarted) restoreTerminalRaw();
}

void setRestoreSequence(std::string_view bytes) {
  size_t n = bytes.size() < static_cast<size_t>(kRestoreMax) ? bytes.size() : kRestoreMax;
  gRestoreLength = 0;  // a crash meanwhile sends nothing rather than half a sequence
  std::memcpy(gRestoreBytes, bytes.data(), n);
  gRestoreBytes[n] = '\0';
  gRestoreLength = static_cast<sig_atomic_t>(n);
}

std::uint64_t terminalBytesWritten() {
  return standardOutputBytesWritten() + gRestoreBytesWritten;
}

bool terminationRequested() { return gTermination != 0; }

int wakeFd() { return gWakePipe[0]; }

void drainWakeFd() {
  if (gWakePipe[0] < 0) return;
  char bytes[64];
  while (::read(gWakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace platform
