// Screen tests of the real programs: a program runs in a pseudo-terminal of
// 80 by 25 (or another size), its output is fed to a terminal emulator, and
// the test reads the screen the user would see.
//
// Typical use:
//
//   screentest::ScreenSession s;
//   ASSERT_TRUE(s.start({.program = PAYDESK_PATH, .workingDirectory = dir,
//                        .env = {{"PRN", "|cat > printed.txt"}}})) << s.error();
//   ASSERT_TRUE(s.waitForText("CASH DISBURSEMENTS", 0)) << s.screen().text();
//   s.send("A");
//   s.send(screentest::keys::kReturn);
//   ...
//   auto status = s.waitForExit();
//   ASSERT_TRUE(status.has_value());
//   EXPECT_EQ(status->code, 0);
//   std::string why;
//   EXPECT_TRUE(s.terminalRestored(&why)) << why;
//
// Nothing here sleeps for a fixed time: every wait polls the terminal and
// the process until what is asked for shows up or the timeout runs out.
// After a key that should change nothing (a refused key), send a key that
// does change the screen and wait for that, then look.
//
// The programs say when they wait for a key: the session passes them a
// socket in the environment, and the console layer reports on it each read
// of the terminal and each wait for a key (platform/console_input.h).
// waitForKeyWait() rests on those reports alone, so a program asleep for
// any other reason (writing to a printer command, waiting for one to end,
// inside the wait for the rest of an Escape sequence) never passes for
// one that waits for a key.
#ifndef TESTS_HARNESS_SCREEN_SESSION_H_
#define TESTS_HARNESS_SCREEN_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace screentest {

// What a terminal sends for the keys the programs know.
namespace keys {
inline constexpr std::string_view kReturn = "\r";
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kBackspace = "\x7f";   // what most terminals send
inline constexpr std::string_view kCtrlH = "\x08";       // the other Backspace
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kDelete = "\x1b[3~";
inline constexpr std::string_view kPageUp = "\x1b[5~";
inline constexpr std::string_view kPageDown = "\x1b[6~";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kF3 = "\x1bOR";
inline constexpr std::string_view kF4 = "\x1bOS";
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kCtrlC = "\x03";
}  // namespace keys

inline constexpr std::chrono::milliseconds kDefaultTimeout{10000};

struct LaunchOptions {
  std::string program{};               // path of the executable
  std::vector<std::string> args{};     // arguments after the program name
  std::string workingDirectory{};      // empty: the test's own
  // Added to, or replacing, the base environment: PATH and HOME of the test,
  // TERM=xterm, LANG=C.UTF-8 and the report socket's CONSOLE_KEY_WAIT_FD. A
  // value of nullopt removes the variable.
  std::vector<std::pair<std::string, std::optional<std::string>>> env{};
  int columns = 80;
  int rows = 25;
};

// The screen as the emulator shows it.
struct Screen {
  std::vector<std::string> rows;             // one per row, UTF-8, empty cells as blanks
  std::vector<std::vector<bool>> reversed;   // [row][column]: cell in reverse video
  int cursorColumn = 0;
  int cursorRow = 0;

  // The text anywhere on the screen (it does not run across rows).
  bool contains(std::string_view text) const;
  // The row's text with trailing blanks removed; empty for a row outside.
  std::string trimmedRow(int row) const;
  // The cells of a row that are in reverse video, as text (runs joined).
  std::string reversedText(int row) const;
  // Every row, numbered, for failure messages.
  std::string text() const;
};

struct ExitStatus {
  bool exited = false;  // ended through exit(); else killed by `signal`
  int code = 0;
  int signal = 0;
};

class ScreenSession {
 public:
  ScreenSession();
  ~ScreenSession();  // kills a program still running
  ScreenSession(const ScreenSession&) = delete;
  ScreenSession& operator=(const ScreenSession&) = delete;

  // Starts the program in a new pseudo-terminal as its controlling
  // terminal (standard input, output and error). False with error() set
  // when that fails.
  bool start(const LaunchOptions& options);
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // Types bytes as the terminal's keyboard would send them.
  void send(std::string_view bytes);

  // Waits until the text is on the given row (-1: anywhere). False on
  // timeout or when the program has ended without showing it.
  bool waitForText(std::string_view text, int row = -1,
                   std::chrono::milliseconds timeout = kDefaultTimeout);
  // Waits until the program waits for a key: the programs in the terminal
  // (the one started, and those of ours it starts in turn) have read every
  // byte sent, the last report was a wait for a key, and every byte they
  // wrote before it has been read here, so screen() shows all of it. True
  // as well when the program has ended; false on timeout, and always false
  // for a program that does not report (one not built on the console
  // layer). A step that counts how often a text was written calls this
  // first, so a text the program is still writing in answer to the previous
  // keys is not taken for the answer to the next ones.
  bool waitForKeyWait(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Waits until the predicate holds for the screen.
  bool waitUntil(const std::function<bool(const Screen&)>& ready,
                 std::chrono::milliseconds timeout = kDefaultTimeout);
  // The screen now (after reading what output is waiting).
  Screen screen();
  // Every byte the program wrote so far.
  const std::string& output() const { return output_; }
  // How often the text occurs in output() (a text written again counts again).
  int timesWritten(std::string_view text) const;

  // Sends a signal to the program. Its last wait for a key no longer
  // counts: the signal may wake it.
  void signal(int signal);
  // Closes the terminal's master side: the program's terminal goes away
  // (hangup, and end of input).
  void hangUp();

  // Waits for the program to end, reading its output meanwhile; nullopt on
  // timeout.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);

  // After the program ended: true when the terminal's mode is the one it
  // had before the program started and the emulator's pen has no reverse
  // video and default colours. Otherwise false, with the reason in *why.
  // Only meaningful when the terminal was not hung up.
  bool terminalRestored(std::string* why);

 private:
  // What one process has reported: its totals of bytes read from the
  // terminal and written to it.
  struct ConsoleCounts {
    std::uint64_t read = 0;
    std::uint64_t written = 0;
  };

  // The emulator's answers to the program's queries go back as keyboard
  // input, counted as sent.
  static void answerProgram(const char* bytes, size_t length, void* session);
  void writeToProgram(std::string_view bytes);
  // Reads output for at most timeoutMs (0: what is there), and the
  // reports; false when the terminal can no longer be read.
  bool pump(int timeoutMs);
  void readReports();
  // True when the reports show the program waiting for a key with every
  // byte sent read and every byte written read here.
  bool programWaitsForKey() const;
  bool reap(bool wait);
  void closeTerminal();

  VTerm* vt_ = nullptr;
  VTermScreen* vtScreen_ = nullptr;
  int master_ = -1;
  int slave_ = -1;  // held open so the terminal's mode can still be read at the end
  int pidFd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  ExitStatus status_;
  termios startMode_ = {};
  std::string output_;
  std::string error_;
  int reports_ = -1;                          // our end of the report socket
  std::map<long, ConsoleCounts> counts_;      // by process id
  bool lastReportWasKeyWait_ = false;
  std::uint64_t sent_ = 0;                    // bytes written to the terminal's input
};

}  // namespace screentest

#endif  // TESTS_HARNESS_SCREEN_SESSION_H_
