/*
 * Runs a program in a pseudo-terminal and keeps two records of its output: the raw bytes and the
 * screen of a libvterm emulator. start() sets up the terminal, emulator, report socket and
 * process, in that order. The waits then call pump(), which takes in reports and output, and
 * reap(), which collects the exit status once. Bytes sent, bytes received and the reported totals
 * together decide whether the program waits for a key. All of it runs on the caller's thread, so
 * output is read only while a method of the session is called.
 */
#include "tests/harness/screen_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/console_input.h"

extern char** environ;

namespace screentest {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as no limit. Fractions are cut, so less
// than a millisecond left counts as none.
int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Encodes one code point as UTF-8. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3 and 0x80 |
// 0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Here `a` is the mode before the program and `b` the mode now; *why names the first difference
// and is left alone when there is none.
bool sameMode(const termios& a, const termios& b, std::string* why) {
  struct Flag {
    const char* name;
    tcflag_t a, b;
  };
  const Flag flags[] = {{"c_iflag", a.c_iflag, b.c_iflag},
                        {"c_oflag", a.c_oflag, b.c_oflag},
                        {"c_cflag", a.c_cflag, b.c_cflag},
                        {"c_lflag", a.c_lflag, b.c_lflag}};
  for (const Flag& f : flags) {
    if (f.a != f.b) {
      *why = std::string("terminal mode ") + f.name + " is " + std::to_string(f.b) +
             ", was " + std::to_string(f.a) + " before the program started";
      return false;
    }
  }
  for (int i : {VMIN, VTIME, VINTR, VEOF, VERASE}) {
    if (a.c_cc[i] != b.c_cc[i]) {
      *why = "terminal control character " + std::to_string(i) + " changed";
      return false;
    }
  }
  return true;
}

}  // namespace

bool Screen::contains(std::string_view text) const {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Screen::trimmedRow(int row) const {
  if (row < 0 || row >= static_cast<int>(rows.size())) return "";
  std::string r = rows[static_cast<size_t>(row)];
  // For a row of blanks only, find_last_not_of() gives npos, and npos + 1 wraps to 0, so the whole
  // row is erased.
  r.erase(r.find_last_not_of(' ') + 1);
  return r;
}

std::string Screen::reversedText(int row) const {
  std::string out;
  if (row < 0 || row >= static_cast<int>(rows.size())) return out;
  // Rows are UTF-8; walk them cell by cell.
  const std::string& r = rows[static_cast<size_t>(row)];
  size_t i = 0;
  for (size_t column = 0; i < r.size() && column < reversed[static_cast<size_t>(row)].size();
       ++column) {
    // The lead byte tells how many bytes the character takes: 0xE2 is at least 0xE0 but below
    // 0xF0, so 3.
    size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(r[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    if (reversed[static_cast<size_t>(row)][column]) out.append(r, i, length);
    i += length;
  }
  return out;
}

std::string Screen::text() const {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    out += (i < 10 ? " " : "") + std::to_string(i) + "|" + rows[i] + "|\n";
  }
  return out;
}

ScreenSession::ScreenSession() = default;

ScreenSession::~ScreenSession() {
  // SIGKILL cannot be caught, so the blocking reap() that follows ends and no zombie process stays
  // behind.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  closeTerminal();
  if (slave_ >= 0) ::close(slave_);
  if (pidFd_ >= 0) ::close(pidFd_);
  if (reports_ >= 0) ::close(reports_);
  if (vt_ != nullptr) vterm_free(vt_);
}

// The emulator calls this from inside vterm_input_write(), so a pump() that reads a query also
// writes the answer to the program.
void ScreenSession::answerProgram(const char* bytes, size_t length, void* session) {
  static_cast<ScreenSession*>(session)->writeToProgram(std::string_view(bytes, length));
}

bool ScreenSession::start(const LaunchOptions& options) {
  // pid_ is not cleared when the program ends, so one session object starts one program; a further
  // run needs a new session.
  if (pid_ > 0) {
    error_ = "a program is already running in this session";
    return false;
  }
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    error_ = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) {
    error_ = "cannot name the pseudo-terminal";
    return false;
  }
  // The size is set before the fork, so the program finds it at its first query.
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
  // The mode read here is what terminalRestored() compares with, so it must be read before the
  // program can change it. O_NOCTTY keeps the terminal from becoming the test's own. As this side
  // stays open here, the end of the program shows through its process and not as a read error on
  // the master.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0 || ::tcgetattr(slave_, &startMode_) != 0) {
    error_ = std::string("cannot open the terminal side: ") + std::strerror(errno);
    return false;
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  vtScreen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(vtScreen_, 1);
  vterm_output_set_callback(vt_, answerProgram, this);

  // The report socket: ours stays here, the program's end is handed on
  // through exec (see the child below) and named in the environment.
  int reportEnds[2];
  // SOCK_SEQPACKET keeps message boundaries, so each recv() in readReports() yields one whole
  // report.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, reportEnds) != 0) {
    error_ = std::string("cannot make the report socket: ") + std::strerror(errno);
    return false;
  }
  reports_ = reportEnds[0];
  const int programReports = reportEnds[1];
  ::fcntl(reports_, F_SETFL, ::fcntl(reports_, F_GETFL) | O_NONBLOCK);

  // Everything the child needs is built before the fork.
  std::map<std::string, std::string> env;
  // The map starts empty, so other variables of the test's environment do not reach the program by
  // themselves.
  for (const char* keep : {"PATH", "HOME"}) {
    if (const char* v = std::getenv(keep)) env[keep] = v;
  }
  env["TERM"] = "xterm";
  env["LANG"] = "C.UTF-8";
  env[platform::kKeyWaitReportVariable] = std::to_string(programReports);
  // Applied last, so a test can replace or remove the base variables as well.
  for (const auto& [key, value] : options.env) {
    if (value) env[key] = *value;
    else env.erase(key);
  }
  // The strings are all in place before pointers to them are taken; a later push_back could move
  // them and leave envp dangling. The arguments below follow the same order.
  std::vector<std::string> envText;
  for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{options.program};
  argText.insert(argText.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string directory = options.workingDirectory;

  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(programReports);
    error_ = std::string("fork failed: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    ::fcntl(programReports, F_SETFD, 0);  // kept open through exec
    ::setsid();
    int tty = ::open(name, O_RDWR);  // the session leader's first terminal becomes its own
    if (tty < 0) ::_exit(126);
    ::ioctl(tty, TIOCSCTTY, 0);
    ::dup2(tty, STDIN_FILENO);
    ::dup2(tty, STDOUT_FILENO);
    ::dup2(tty, STDERR_FILENO);
    // If the terminal opened as descriptor 0, 1 or 2, closing it would take away a standard
    // stream.
    if (tty > STDERR_FILENO) ::close(tty);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(programReports);
  pid_ = pid;
  // This descriptor becomes readable when the process ends, so one poll() can watch output and
  // exit together. If the call fails it is -1, and the waits look at the process in short slices
  // instead.
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return true;
}

void ScreenSession::send(std::string_view bytes) { writeToProgram(bytes); }

void ScreenSession::writeToProgram(std::string_view bytes) {
  // A write may take only part of the bytes, so the loop goes on with the rest. With the terminal
  // closed nothing is sent.
  while (master_ >= 0 && !bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      // Only accepted bytes count, because programWaitsForKey() needs this total to equal what the
      // programs report as read.
      sent_ += static_cast<std::uint64_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // A program that cannot hand on its reports reads no keys either.
      readReports();
      // poll() skips a negative descriptor, so a closed report socket does not matter. Its result
      // is not needed: the loop tries the write again in any case.
      pollfd p[2] = {{master_, POLLOUT, 0}, {reports_, POLLIN, 0}};
      ::poll(p, 2, 1000);
    } else {
      return;
    }
  }
}

void ScreenSession::readReports() {
  while (reports_ >= 0) {
    char message[128];
    // One byte is held back for the terminator that sscanf() needs.
    const ssize_t n = ::recv(reports_, message, sizeof message - 1, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {  // every process that could report has ended
      ::close(reports_);
      reports_ = -1;
    }
    if (n <= 0) return;
    message[n] = '\0';
    char kind = 0;
    long pid = 0;
    unsigned long long read = 0;
    unsigned long long written = 0;
    if (std::sscanf(message, "%c %ld %llu %llu", &kind, &pid, &read, &written) != 4) continue;
    // Reports carry running totals, so the new one replaces the old: a process reporting 3 and
    // then 5 bytes read counts as 5.
    counts_[pid] = {read, written};
    // One flag serves all processes: a report of another kind, from whichever process, cancels an
    // earlier wait for a key.
    lastReportWasKeyWait_ = kind == platform::kKeyWaitReport;
  }
}

// Adds up the totals of all processes that reported. With 4 bytes sent, one process having read 3
// and another 1, the input is used up. The output may be longer than the reported total, since a
// process that does not report can write to the terminal too.
bool ScreenSession::programWaitsForKey() const {
  if (!lastReportWasKeyWait_) return false;
  std::uint64_t read = 0;
  std::uint64_t written = 0;
  for (const auto& [pid, counts] : counts_) {
    read += counts.read;
    written += counts.written;
  }
  return read == sent_ && output_.size() >= written;
}

bool ScreenSession::pump(int timeoutMs) {
  // Reports come before output: what a program wrote before reporting is already in the terminal,
  // so the read below can catch up with the reported total.
  readReports();
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeoutMs);
  // A timeout or an interrupting signal does not mean the terminal is gone.
  if (ready <= 0) return ready == 0 || errno == EINTR;
  bool any = false;
  for (;;) {
    char bytes[4096];
    ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n > 0) {
      any = true;
      output_.append(bytes, static_cast<size_t>(n));
      vterm_input_write(vt_, bytes, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The master is non-blocking, so EAGAIN means that all waiting output has been taken.
    if (n < 0 && errno == EAGAIN) return true;
    return any;  // EIO: nobody has the terminal open any more
  }
}

bool ScreenSession::reap(bool wait) {
  // The status can be collected only once; later calls rely on status_.
  if (reaped_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  // With WNOHANG a program still running gives 0 and ends up here.
  if (r != pid_) return false;
  reaped_ = true;
  status_.exited = WIFEXITED(status);
  // A killed program has code 0 as well, so `exited` must be looked at before the code.
  status_.code = status_.exited ? WEXITSTATUS(status) : 0;
  status_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

bool ScreenSession::waitUntil(const std::function<bool(const Screen&)>& ready,
                              std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pump(0);
    // Checked before the deadline, so even a timeout of 0 looks at the screen once.
    if (ready(screen())) return true;
    if (reaped_ || Clock::now() >= deadline) return false;
    pollfd fds[2] = {{master_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
    // Without a process descriptor the end of the program wakes nothing, so each sleep is limited
    // to 50 ms.
    const int wait = pidFd_ >= 0 ? millisecondsLeft(deadline) : std::min(millisecondsLeft(deadline), 50);
    ::poll(fds, pidFd_ >= 0 ? 2 : 1, wait);
    if (pidFd_ >= 0 && (fds[1].revents & POLLIN) != 0) {
      // The text waited for may be in the program's last output, so that is read and the predicate
      // asked once more before giving up.
      pump(0);
      reap(true);
      return ready(screen());
    }
    if (pidFd_ < 0) reap(false);
  }
}

bool ScreenSession::waitForKeyWait(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pump(0);
    // An ended program counts as success here; the caller's next check shows what became of it.
    if (reaped_ || reap(false)) return true;
    if (programWaitsForKey()) return true;
    const int left = millisecondsLeft(deadline);
    if (left == 0) return false;
    pollfd fds[3] = {{master_, POLLIN, 0}, {reports_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
    // Without a process descriptor the process is looked at in short slices.
    ::poll(fds, 3, pidFd_ >= 0 ? left : std::min(left, 20));
  }
}

int ScreenSession::timesWritten(std::string_view text) const {
  int n = 0;
  // The search goes on one byte after each match, so overlapping matches count: "aa" occurs twice
  // in "aaa".
  for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) {
    ++n;
  }
  return n;
}

bool ScreenSession::waitForText(std::string_view text, int row, std::chrono::milliseconds timeout) {
  // It is enough that the row contains the text. A row number beyond the screen does not match and
  // runs into the timeout.
  return waitUntil(
      [&](const Screen& s) {
        if (row < 0) return s.contains(text);
        return row < static_cast<int>(s.rows.size()) &&
               s.rows[static_cast<size_t>(row)].find(text) != std::string::npos;
      },
      timeout);
}

Screen ScreenSession::screen() {
  pump(0);
  Screen s;
  // Before start() has made the emulator, the result has no rows.
  if (vt_ == nullptr) return s;
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  for (int r = 0; r < rows; ++r) {
    std::string text;
    std::vector<bool> reversed(static_cast<size_t>(columns), false);
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(vtScreen_, VTermPos{r, c}, &cell);
      reversed[static_cast<size_t>(c)] = cell.attrs.reverse != 0;
      // An empty cell still adds a blank, so that later text keeps its column.
      if (cell.chars[0] == 0) {
        text.push_back(' ');
        continue;
      }
      // A cell can hold a base character followed by combining ones; a zero ends the list when it
      // is not full.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        appendUtf8(text, cell.chars[i]);
      }
    }
    s.rows.push_back(std::move(text));
    s.reversed.push_back(std::move(reversed));
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
  s.cursorColumn = cursor.col;
  s.cursorRow = cursor.row;
  return s;
}

void ScreenSession::signal(int signal) {
  lastReportWasKeyWait_ = false;
  // Once reaped, the process id may belong to another process, so it gets no signal.
  if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

void ScreenSession::closeTerminal() {
  if (master_ >= 0) ::close(master_);
  // The -1 makes later writes and pumps do nothing and keeps the destructor from closing the
  // descriptor twice.
  master_ = -1;
}

void ScreenSession::hangUp() {
  // Output still waiting is lost once the master is closed, so it is read first.
  pump(0);
  closeTerminal();
  lastReportWasKeyWait_ = false;
}

std::optional<ExitStatus> ScreenSession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reaped_) {
    // Reading goes on during the wait; otherwise a program with much output could block on a full
    // terminal and not end.
    pump(0);
    if (reap(false)) break;
    const int left = millisecondsLeft(deadline);
    if (left == 0) return std::nullopt;
    pollfd fds[2] = {{pidFd_, POLLIN, 0}, {master_, POLLIN, 0}};
    // The master stands last in the array, so a count of 1 leaves it out after hangUp().
    const nfds_t count = master_ >= 0 ? 2 : 1;
    // Without a process descriptor the process is looked at in short slices.
    ::poll(fds, count, pidFd_ >= 0 ? left : std::min(left, 20));
  }
  // The program may have written between the last pump() and its end.
  pump(0);
  return status_;
}

bool ScreenSession::terminalRestored(std::string* why) {
  std::string ignored;
  if (why == nullptr) why = &ignored;
  // While the program runs, its own terminal mode is still in force, so a comparison would say
  // nothing.
  if (!reaped_) {
    *why = "the program is still running";
    return false;
  }
  termios now;
  if (slave_ < 0 || ::tcgetattr(slave_, &now) != 0) {
    *why = "the terminal's mode cannot be read";
    return false;
  }
  if (!sameMode(startMode_, now, why)) return false;
  // A program often resets its colours in its last bytes, which the emulator must have seen before
  // its pen is read.
  pump(0);
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue value;
  // The pen is what the next character would be drawn with; cells already on the screen may stay
  // reversed or coloured.
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  if (value.boolean != 0) {
    *why = "reverse video is still on";
    return false;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) {
    *why = "a foreground colour is still set";
    return false;
  }
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_BG(&value.color)) {
    *why = "a background colour is still set";
    return false;
  }
  return true;
}

}  // namespace screentest
