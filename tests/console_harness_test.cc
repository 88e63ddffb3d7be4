// The screen-test harness itself, on small shell programs and the console
// driver: what it starts the program with, what it reads from the screen,
// when the program waits for a key, and that its terminal check does catch
// a program that leaves the terminal changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/screen_session.h"
#include "tests/harness/temp_dir.h"

namespace {

using screentest::ScreenSession;

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

bool startProgram(ScreenSession& s, std::string program, std::vector<std::string> args,
                  const std::string& directory, Environment env) {
  return s.start({.program = std::move(program),
                  .args = std::move(args),
                  .workingDirectory = directory,
                  .env = std::move(env)});
}

// Runs a shell command line in the harness's terminal.
bool startShell(ScreenSession& s, const std::string& command, const std::string& directory = "",
                Environment env = {}) {
  return startProgram(s, "/bin/sh", {"-c", command}, directory, std::move(env));
}

// Starts the console driver (console_driver.cc) with the arguments.
bool startDriver(ScreenSession& s, std::vector<std::string> args, const std::string& directory = "",
                 Environment env = {}) {
  return startProgram(s, CONSOLE_DRIVER, std::move(args), directory, std::move(env));
}

constexpr int kPromptRow = 21;
constexpr int kResultRow = 10;
constexpr std::chrono::milliseconds kNoWait{300};

TEST(ScreenHarness, StartsWithArgumentsDirectoryAndEnvironment) {
  screentest::TempDir dir;
  ScreenSession s;
  ASSERT_TRUE(startShell(s, "printf 'dir=%s prn=%s term=%s lang=%s' \"$(pwd)\" \"$PRN\" "
                            "\"$TERM\" \"${LANG-unset}\"; read x",
                         dir.path(), {{"PRN", "|lp"}, {"LANG", std::nullopt}}))
      << s.error();
  EXPECT_TRUE(s.waitForText("dir=" + dir.path() + " prn=|lp term=xterm lang=unset", 0))
      << s.screen().text();
  s.send("\r");
  auto status = s.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  std::string why;
  EXPECT_TRUE(s.terminalRestored(&why)) << why;
}

// The wait for a key comes once the program has read every key sent and
// everything it wrote before it waits again has reached the screen: what
// it shows can be read at once, with no wait for a text.
TEST(ScreenHarness, WaitsUntilTheProgramWaitsForAKey) {
  ScreenSession s;
  std::vector<std::string> menu = {"menu"};
  for (char item = 'A'; item <= 'L'; ++item) menu.push_back(std::string("ITEM ") + item);
  ASSERT_TRUE(startDriver(s, menu)) << s.error();
  ASSERT_TRUE(s.waitForKeyWait());
  screentest::Screen screen = s.screen();
  EXPECT_EQ(screen.trimmedRow(14), "                      <L>  ITEM L") << screen.text();
  EXPECT_EQ(screen.trimmedRow(kPromptRow), "Enter Desired Choice or <Return> to End:");
  s.send("L");
  ASSERT_TRUE(s.waitForExit().has_value());
  EXPECT_TRUE(s.screen().contains("RESULT 76 []")) << s.screen().text();
  EXPECT_TRUE(s.waitForKeyWait()) << "an ended program waits for nothing";
}

// A program of ours started by another process in the same terminal: each
// process's reads count, and the wait is the second program's.
TEST(ScreenHarness, WaitsForTheProgramsThatTakeTurnsInTheTerminal) {
  ScreenSession s;
  const std::string driver = CONSOLE_DRIVER;
  ASSERT_TRUE(startShell(s, "'" + driver + "' field 5; '" + driver + "' date")) << s.error();
  ASSERT_TRUE(s.waitForKeyWait());
  EXPECT_EQ(s.screen().trimmedRow(kPromptRow), "Enter: _____") << s.screen().text();
  s.send("ab\r");
  ASSERT_TRUE(s.waitForKeyWait());
  EXPECT_EQ(s.screen().trimmedRow(kPromptRow), "Date: __/__/__") << s.screen().text();
  EXPECT_EQ(s.screen().trimmedRow(kResultRow), "") << "the second program cleared the screen";
  s.send("123195\r");
  auto status = s.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(s.screen().contains("RESULT 6 [123195]")) << s.screen().text();
}

// Asleep is not waiting for a key: a program that does not report its
// waits (a shell, or ours started without the report socket) never passes
// for one, though it works as ever.
TEST(ScreenHarness, AProgramThatDoesNotReportNeverWaitsForAKey) {
  struct Case {
    const char* what;
    bool shell;
  };
  for (const Case& c : {Case{"a shell reading a line", true},
                        Case{"the driver without the report socket", false}}) {
    ScreenSession s;
    if (c.shell) {
      ASSERT_TRUE(startShell(s, "printf 'Enter: '; read x; printf 'RESULT %s' \"$x\""))
          << s.error();
    } else {
      ASSERT_TRUE(startDriver(s, {"field", "5"}, "", {{"CONSOLE_KEY_WAIT_FD", std::nullopt}}))
          << s.error();
    }
    ASSERT_TRUE(s.waitForText("Enter: ")) << c.what;
    EXPECT_FALSE(s.waitForKeyWait(kNoWait)) << c.what;
    s.send("ab\r");
    EXPECT_TRUE(s.waitForText("RESULT")) << c.what << "\n" << s.screen().text();
    ASSERT_TRUE(s.waitForExit().has_value()) << c.what;
  }
}

// A program held up while it prints does not wait for a key: neither while
// its writes to a printer command that does not read yet are held up, nor
// while it waits for the command to end. The command waits at a gate, a
// pipe this test holds open and closes to let it go on.
TEST(ScreenHarness, AProgramHeldUpByAPrinterCommandDoesNotWaitForAKey) {
  struct Case {
    const char* what;
    const char* command;
    int lines;  // 2000 lines are more than a pipe holds
  };
  const Case cases[] = {
      {"writing to a command that does not read yet", "|cat gate; cat > printed.txt", 2000},
      {"waiting for the command to end", "|cat > printed.txt; cat gate", 1},
  };
  for (const Case& c : cases) {
    screentest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("gate").c_str(), 0600), 0);
    // Open for reading and writing, the gate lets the command's "cat gate"
    // open it at once and read until it is closed here.
    const int gate = ::open(dir.file("gate").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(gate, 0);
    ScreenSession s;
    ASSERT_TRUE(startDriver(s, {"print", std::to_string(c.lines)}, dir.path(),
                            {{"PRN", c.command}}))
        << s.error();
    EXPECT_FALSE(s.waitForKeyWait(kNoWait)) << c.what;
    EXPECT_EQ(s.screen().trimmedRow(kPromptRow), "") << c.what;
    ::close(gate);
    ASSERT_TRUE(s.waitForKeyWait()) << c.what;
    EXPECT_EQ(s.screen().trimmedRow(kPromptRow), "Press <Return> to continue:") << c.what;
    s.send("\r");
    EXPECT_TRUE(s.waitForText("RESULT 1 []", kResultRow)) << c.what << "\n" << s.screen().text();
    ASSERT_TRUE(s.waitForExit().has_value()) << c.what;
    std::ifstream printed(dir.file("printed.txt"), std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(printed)),
                          std::istreambuf_iterator<char>());
    const std::string last = "PRINTED LINE " + std::to_string(c.lines) + "\r\n";
    EXPECT_TRUE(job.ends_with(last)) << c.what << ": " << job.size() << " bytes printed";
  }
}

// The rest of an Escape sequence may follow within a short wait; in that
// wait the program does not wait for a key, so keys sent once the wait for
// a key has come are keys of their own, not the rest of a sequence.
TEST(ScreenHarness, TheWaitAfterALoneEscapeIsNoWaitForAKey) {
  ScreenSession s;
  ASSERT_TRUE(startDriver(s, {"field", "10"})) << s.error();
  ASSERT_TRUE(s.waitForKeyWait());
  s.send("ab");
  ASSERT_TRUE(s.waitForKeyWait());
  s.send(screentest::keys::kEscape);  // ignored after input, once it is known to stand alone
  ASSERT_TRUE(s.waitForKeyWait());
  s.send("[A\r");  // within the Escape wait, "[A" would have made the Up key
  EXPECT_TRUE(s.waitForText("RESULT 4 [ab[A]", kResultRow)) << s.screen().text();
  EXPECT_TRUE(s.waitForExit().has_value());
}

TEST(ScreenHarness, ReadsRowsReverseCellsAndTheCursor) {
  ScreenSession s;
  ASSERT_TRUE(startShell(s, "printf '\\033[5;11Hplain \\033[7m rev \\033[0m end\\033[3;4H'; read x"))
      << s.error();
  ASSERT_TRUE(s.waitForText("plain  rev  end", 4)) << s.screen().text();
  EXPECT_TRUE(s.waitUntil([](const screentest::Screen& screen) {
    return screen.cursorRow == 2 && screen.cursorColumn == 3;
  }));
  screentest::Screen screen = s.screen();
  EXPECT_EQ(screen.rows.size(), 25u);
  EXPECT_EQ(screen.rows[4].size(), 80u);
  EXPECT_EQ(screen.reversedText(4), " rev ");
  EXPECT_TRUE(screen.reversed[4][16]);
  EXPECT_FALSE(screen.reversed[4][15]);
  EXPECT_FALSE(s.waitForText("not there", -1, std::chrono::milliseconds(200)));
  s.send("\r");
  EXPECT_TRUE(s.waitForExit().has_value());
}

TEST(ScreenHarness, CatchesATerminalLeftChanged) {
  struct Case {
    const char* command;
    const char* reason;
  };
  const Case cases[] = {
      {"stty raw -echo", "terminal mode"},
      {"printf '\\033[7mX'", "reverse video"},
      {"printf '\\033[44mX'", "background colour"},
  };
  for (const Case& c : cases) {
    ScreenSession s;
    ASSERT_TRUE(startShell(s, c.command)) << s.error();
    auto status = s.waitForExit();
    ASSERT_TRUE(status.has_value()) << c.command;
    std::string why;
    EXPECT_FALSE(s.terminalRestored(&why)) << c.command;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.command << ": " << why;
  }
}

TEST(ScreenHarness, ReportsAProgramKilledByASignal) {
  ScreenSession s;
  ASSERT_TRUE(startShell(s, "echo ready; exec sleep 60")) << s.error();
  ASSERT_TRUE(s.waitForText("ready"));
  s.signal(SIGKILL);
  auto status = s.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGKILL);
}

}  // namespace
