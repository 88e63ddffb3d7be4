// The screen-test harness itself, on small shell programs: what it starts
// the program with, what it reads from the screen, and that its terminal
// check does catch a program that leaves the terminal changed.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/harness/screen_session.h"
#include "tests/harness/temp_dir.h"

namespace {

using screentest::ScreenSession;

// Runs a shell command line in the harness's terminal.
bool startShell(ScreenSession& s, const std::string& command, const std::string& directory = "",
                std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
  return s.start({.program = "/bin/sh",
                  .args = {"-c", command},
                  .workingDirectory = directory,
                  .env = std::move(env)});
}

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

// The wait for a key holds while the program is still at work on the keys
// sent, and never comes for a program that keeps working.
TEST(ScreenHarness, WaitsUntilTheProgramWaitsForAKey) {
  ScreenSession s;
  ASSERT_TRUE(startShell(s, "read x; i=0; while [ $i -lt 30000 ]; do i=$((i+1)); done; "
                            "printf 'done %s' \"$x\"; read y"))
      << s.error();
  ASSERT_TRUE(s.waitForKeyWait());
  s.send("ab\r");
  ASSERT_TRUE(s.waitForKeyWait());
  EXPECT_TRUE(s.screen().contains("done ab")) << s.screen().text();
  s.send("\r");
  EXPECT_TRUE(s.waitForExit().has_value());
  EXPECT_TRUE(s.waitForKeyWait()) << "an ended program waits for nothing";

  ScreenSession busy;
  ASSERT_TRUE(startShell(busy, "while :; do :; done")) << busy.error();
  EXPECT_FALSE(busy.waitForKeyWait(std::chrono::milliseconds(300)));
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
