// The input routines on a real terminal emulator: console_driver runs one
// routine in a pseudo-terminal of 80 by 25 and shows its result on row 10
// as "RESULT <value> [<buffer>]".
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/screen_session.h"
#include "tests/harness/temp_dir.h"

namespace {

using screentest::Screen;
using screentest::ScreenSession;
namespace keys = screentest::keys;

constexpr int kPromptRow = 21;
constexpr int kResultRow = 10;

class InputRoutine : public ::testing::Test {
 protected:
  // Starts the driver and waits for the prompt.
  void run(std::vector<std::string> args, const std::string& prompt) {
    ASSERT_TRUE(session_->start({.program = CONSOLE_DRIVER, .args = std::move(args)}))
        << session_->error();
    ASSERT_TRUE(session_->waitForText(prompt, kPromptRow)) << session_->screen().text();
  }

  // Waits until the prompt line reads `text` (trailing blanks aside) with
  // the cursor at `column`.
  void expectPromptLine(const std::string& text, int column) {
    EXPECT_TRUE(session_->waitUntil([&](const Screen& s) {
      return s.trimmedRow(kPromptRow) == text && s.cursorRow == kPromptRow &&
             s.cursorColumn == column;
    })) << "expected \"" << text << "\" with the cursor at column " << column << "\n"
        << session_->screen().text() << "cursor at " << session_->screen().cursorColumn;
  }

  // Waits for the routine's result, the normal end and the terminal as it was.
  void expectResult(const std::string& result) {
    EXPECT_TRUE(session_->waitForText("RESULT " + result, kResultRow)) << session_->screen().text();
    expectEnd(0, true);
  }

  void expectEnd(int code, bool checkTerminal) {
    auto status = session_->waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
    EXPECT_EQ(status->code, code);
    std::string why;
    if (checkTerminal) {
      EXPECT_TRUE(session_->terminalRestored(&why)) << why;
    }
  }

  // A new session for the next run of a test that runs the driver more
  // than once.
  void restart() { session_ = std::make_unique<ScreenSession>(); }

  std::unique_ptr<ScreenSession> session_ = std::make_unique<ScreenSession>();
};

TEST_F(InputRoutine, DateTemplateSkipsAndBacksOverTheSlashes) {
  run({"date"}, "Date: ");
  expectPromptLine("Date: __/__/__", 6);
  session_->send("12");
  expectPromptLine("Date: 12/__/__", 9);  // the cursor moved over the "/"
  session_->send("3");
  expectPromptLine("Date: 12/3_/__", 10);
  session_->send(keys::kBackspace);
  expectPromptLine("Date: 12/__/__", 9);  // the fourth column after the prompt
  session_->send(keys::kBackspace);
  expectPromptLine("Date: 1_/__/__", 7);  // back over the "/" as well
  session_->send(keys::kCtrlH);            // the other Backspace
  expectPromptLine("Date: __/__/__", 6);
  session_->send("123195\r");
  expectResult("6 [123195]");
}

TEST_F(InputRoutine, InvalidDateIsAskedAgainAndEscapeGivesUp) {
  run({"date"}, "Date: ");
  session_->send("023095\r");
  ASSERT_TRUE(session_->waitForText(">> Invalid Date. Please re-enter", 23))
      << session_->screen().text();
  expectPromptLine("Date: __/__/__", 6);  // asked again, empty
  session_->send("0615\r");                // too short: also invalid
  // The screen reads as before, so wait for the message written a second time.
  ASSERT_TRUE(session_->waitUntil([&](const Screen&) {
    return session_->timesWritten(">> Invalid Date. Please re-enter") >= 2;
  })) << session_->screen().text();
  expectPromptLine("Date: __/__/__", 6);
  session_->send(keys::kEscape);
  expectResult("0 []");
  EXPECT_EQ(session_->screen().trimmedRow(23), "");  // the message line is cleared
}

TEST_F(InputRoutine, AmountGrowsLeftwardWithItsCommas) {
  run({"amount", "9", "2"}, "Amount: ");
  // Integer part of 6 columns ending at column 13, then the point.
  expectPromptLine("Amount:       .", 13);
  session_->send("12");
  expectPromptLine("Amount:     12.", 13);
  session_->send("345");
  expectPromptLine("Amount: 12,345.", 13);
  session_->send("6-");  // a sixth digit does not fit; "-" only comes first
  session_->send(".");
  expectPromptLine("Amount: 12,345.", 15);
  session_->send("759");  // two decimals only
  expectPromptLine("Amount: 12,345.75", 17);
  session_->send(keys::kBackspace);
  expectPromptLine("Amount: 12,345.7", 16);
  session_->send("\r");
  expectResult("7 [12345.7]");
}

TEST_F(InputRoutine, AmountSignPointAndBackspace) {
  struct Case {
    std::string typed;
    std::string result;
  };
  const Case cases[] = {
      {"-5\r", "2 [-5]"},
      {".\r", "1 [.]"},
      {"5-\r", "1 [5]"},
      {"12.\x7f\x7f" "3\r", "2 [13]"},  // Backspace over the point goes back into the integer part
  };
  for (const Case& c : cases) {
    restart();
    run({"amount", "9", "2"}, "Amount: ");
    session_->send(c.typed);
    expectResult(c.result);
  }
}

TEST_F(InputRoutine, EscapeOnAnEmptyFieldGivesItUp) {
  run({"field", "10"}, "Enter: ");
  expectPromptLine("Enter: __________", 7);
  session_->send(keys::kEscape);
  expectResult("-10 []");
}

TEST_F(InputRoutine, EscapeAfterInputAndFunctionKeysAreIgnored) {
  run({"field", "10"}, "Enter: ");
  session_->send("a");
  for (std::string_view key : {keys::kLeft, keys::kUp, keys::kF1, keys::kF5, keys::kDelete,
                               keys::kHome, keys::kPageDown, keys::kEscape, keys::kCtrlC}) {
    session_->send(key);
  }
  session_->send("b");
  expectPromptLine("Enter: ab________", 9);
  session_->send("\r");
  expectResult("2 [ab]");
}

TEST_F(InputRoutine, QuestionMarkAsksForTheListOnlyOnAnEmptyEntry) {
  run({"list", "5"}, "Enter: ");
  session_->send("?");
  expectResult("-1 []");

  restart();
  run({"list", "5"}, "Enter: ");
  session_->send("a?\r");
  expectResult("2 [a?]");
}

TEST_F(InputRoutine, MenuOfFourItemsTakesAToDOnly) {
  run({"menu", "Apple", "Banana", "Cherry", "Date"}, "Enter Desired Choice or <Return> to End: ");
  Screen s = session_->screen();
  EXPECT_EQ(s.reversedText(0), " TEST MENU ");
  EXPECT_EQ(s.trimmedRow(3), std::string(22, ' ') + "<A>  Apple");
  EXPECT_EQ(s.trimmedRow(6), std::string(22, ' ') + "<D>  Date");
  EXPECT_EQ(s.trimmedRow(7), "");
  session_->send("eZ1");
  session_->send(keys::kDown);
  session_->send("d");
  expectResult(std::to_string('D') + " []");
}

TEST_F(InputRoutine, ChoiceTakesReturnBlankAndQuestionMarkOutsideTheRange) {
  for (const std::string key : {"\r", " ", "?"}) {
    restart();
    run({"choice", "A", "C"}, "Choice: ");
    session_->send("x" + key);
    expectResult(std::to_string(static_cast<int>(key[0])) + " []");
  }
}

TEST_F(InputRoutine, YesNoWaitsForYOrN) {
  run({"yesno"}, "Sure? ");
  session_->send("\rxn");
  expectResult(std::to_string('N') + " []");
  EXPECT_EQ(session_->screen().trimmedRow(kPromptRow), "Sure? N");
}

TEST_F(InputRoutine, HeaderLineShowsTheBoxCharacter) {
  run({"field", "3"}, "Enter: ");
  std::string line;
  for (int i = 0; i < 79; ++i) line += "\u2500";
  EXPECT_EQ(session_->screen().trimmedRow(1), line);
  session_->send(keys::kEscape);
  expectResult("-10 []");
}

TEST_F(InputRoutine, TerminalDefinitionFromTheSampleSystemFile) {
  screentest::TempDir dir;
  ASSERT_TRUE(dir.copyIn(SAMPLES_DIR "/suite/system.fle", "system.fle"));
  run({"--system", dir.file("system.fle"), "date"}, "Date: ");
  expectPromptLine("Date: __/__/__", 6);
  session_->send("0615");
  expectPromptLine("Date: 06/15/__", 12);
  session_->send("95\r");
  expectResult("6 [061595]");
}

TEST_F(InputRoutine, TerminationSignalEndsTheRunThroughTheHandler) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    restart();
    run({"field", "10"}, "Enter: ");
    session_->send("ab");
    expectPromptLine("Enter: ab________", 9);
    session_->signal(signal);
    expectEnd(3, true);
  }
}

TEST_F(InputRoutine, CrashRestoresTheTerminalAndStillEndsByTheSignal) {
  run({"crash"}, "Crash? ");
  session_->send("x");
  auto status = session_->waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGABRT);
  std::string why;
  EXPECT_TRUE(session_->terminalRestored(&why)) << why;
}

TEST_F(InputRoutine, QuitSignalRestoresTheTerminalAndStillEndsByTheSignal) {
  run({"field", "10"}, "Enter: ");
  session_->send("ab");
  expectPromptLine("Enter: ab________", 9);
  session_->signal(SIGQUIT);
  auto status = session_->waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGQUIT);
  std::string why;
  EXPECT_TRUE(session_->terminalRestored(&why)) << why;
}

TEST_F(InputRoutine, LostTerminalEndsTheRunThroughTheHandler) {
  run({"field", "10"}, "Enter: ");
  session_->hangUp();
  expectEnd(3, false);  // the terminal is gone: nothing left to restore
}

TEST(InputWithoutATerminal, EndOfFileEndsTheRunThroughTheHandler) {
  // Not a terminal: no raw mode, no size check; the keys run out.
  const int status = std::system(CONSOLE_DRIVER " field 5 < /dev/null > /dev/null 2>&1");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const int typed = std::system("printf 'ab\\r' | " CONSOLE_DRIVER " field 5 > /dev/null 2>&1");
  ASSERT_TRUE(WIFEXITED(typed));
  EXPECT_EQ(WEXITSTATUS(typed), 0);
}

TEST_F(InputRoutine, TooSmallATerminalIsRefused) {
  ASSERT_TRUE(session_->start(
      {.program = CONSOLE_DRIVER, .args = {"field", "10"}, .columns = 70, .rows = 20}))
      << session_->error();
  EXPECT_TRUE(session_->waitForText("This program needs a terminal of at least 80 columns"))
      << session_->screen().text();
  EXPECT_TRUE(session_->waitForText("one has 70 columns and 20 rows."))
      << session_->screen().text();
  expectEnd(2, true);
}

}  // namespace
