// The frame of the disbursement journal's screen tests: a data set made by
// suite init from fixtures/journal.json with checks written into it, paydesk
// (or the journal driver) running on it in a pseudo-terminal with its
// printer going to a file, and the steps of a dialogue.
#ifndef TESTS_PAYDESK_JOURNAL_SCREEN_TEST_H_
#define TESTS_PAYDESK_JOURNAL_SCREEN_TEST_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/data_set.h"
#include "tests/harness/screen_session.h"
#include "tests/paydesk/journal_fixture.h"

namespace disbursetest {

inline constexpr int kPromptRow = 21;
inline constexpr int kRow22 = 22;
inline constexpr int kMessageRow = 23;
inline constexpr std::string_view kMainPrompt = "Enter Desired Choice or <Return> to End:";
inline constexpr std::string_view kPressReturn = "Press <Return> to continue:";
inline constexpr std::string_view kReturn = screentest::keys::kReturn;
inline constexpr char kPrintedFile[] = "printed.txt";

class JournalScreenTest : public ::testing::Test {
 protected:
  // The data set of the description (by default fixtures/journal.json)
  // with the checks in its checks file.
  void makeData(const std::vector<CheckSpec>& checks,
                std::string_view description = JOURNAL_DESCRIPTION) {
    data_ = std::make_unique<startuptest::DataSet>(description);
    ASSERT_TRUE(data_->ok()) << data_->why();
    ASSERT_EQ(writeChecks(data_->file("checksa.fle"), checks), "");
  }
  const startuptest::DataSet& data() const { return *data_; }

  // Starts the program on the data set in a new terminal, its printer
  // being printerFile_ there, and waits for the text on the prompt line.
  void start(const std::string& program, const std::vector<std::string>& args,
             std::string_view firstText) {
    session_ = std::make_unique<screentest::ScreenSession>();
    ASSERT_TRUE(session_->start(
        {.program = program,
         .args = args,
         .workingDirectory = data_->path(),
         .env = {{"PRN", !printerDestination_.empty()    ? printerDestination_
                         : printerFile_.starts_with('|') ? printerFile_
                                                         : data_->file(printerFile_)}}}))
        << session_->error();
    ASSERT_TRUE(session_->waitForText(firstText, kPromptRow)) << session_->screen().text();
  }

  // Sends the keys and waits until the text has been written once more than
  // before and stands on the row.
  void step(std::string_view keys, std::string_view text, int row = kPromptRow) {
    ASSERT_TRUE(session_->waitForKeyWait()) << "the program is still busy\n"
                                            << session_->screen().text();
    const int before = session_->timesWritten(text);
    session_->send(keys);
    waitWritten(text, before, row);
  }

  // Waits until the text has been written more than `before` times and
  // stands on the row (kAnyRow: anywhere; kOutputOnly: written, whatever
  // the screen shows now).
  static constexpr int kAnyRow = -1;
  static constexpr int kOutputOnly = -2;
  void waitWritten(std::string_view text, int before, int row) {
    ASSERT_TRUE(session_->waitUntil([&](const screentest::Screen& s) {
      if (session_->timesWritten(text) <= before) return false;
      if (row == kOutputOnly) return true;
      return row == kAnyRow ? s.contains(text) : s.trimmedRow(row).find(text) != std::string::npos;
    })) << "waiting for \""
        << text << "\"\n"
        << session_->screen().text();
  }

  // Return at the main menu, and the run's normal end.
  void leave() {
    session_->send(kReturn);
    auto status = session_->waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end\n" << session_->screen().text();
    EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
    EXPECT_EQ(status->code, 0);
    std::string why;
    EXPECT_TRUE(session_->terminalRestored(&why)) << why;
  }

  // Everything the printer received so far.
  std::string printed() const { return readFile(data_->file(kPrintedFile)); }

  std::unique_ptr<startuptest::DataSet> data_;
  std::unique_ptr<screentest::ScreenSession> session_;
  // In the data set; a text beginning with "|" is a printer command.
  std::string printerFile_ = kPrintedFile;
  std::string printerDestination_;  // set: PRN as it is, in place of printerFile_
};

}  // namespace disbursetest

#endif  // TESTS_PAYDESK_JOURNAL_SCREEN_TEST_H_
