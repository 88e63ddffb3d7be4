// The frame of the programs' screen tests: a data set, the program running
// on it in a pseudo-terminal, and the checks of how it ended.
#ifndef TESTS_HARNESS_PROGRAM_TEST_H_
#define TESTS_HARNESS_PROGRAM_TEST_H_

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/harness/data_set.h"
#include "tests/harness/screen_session.h"

namespace startuptest {

inline constexpr int kPromptRow = 21;
inline constexpr int kRow22 = 22;
inline constexpr int kMessageRow = 23;
inline constexpr std::string_view kPaydeskMenuPrompt = "Enter Desired Choice or <Return> to End:";
inline constexpr std::string_view kCashdeskMenuPrompt =
    "Enter Desired Selection or <Return> to end:";
inline constexpr int kPaydeskStatus = 0;
inline constexpr int kCashdeskStatus = 1;
inline constexpr int kCannotStartStatus = 2;  // a terminal smaller than 80 by 25

// What the tests that run on both programs need to know of each.
struct ProgramCase {
  const char* name;
  const char* path;
  const char* menuPrompt;
  char propertyChoice;  // "Set Current Property"
  char dateChoice;      // "Set Current Date"
  int status;
};

inline const ProgramCase kPaydesk{
    "Paydesk", PAYDESK_PROGRAM, "Enter Desired Choice or <Return> to End:", 'K',
    'L',       kPaydeskStatus};
inline const ProgramCase kCashdesk{
    "Cashdesk", CASHDESK_PROGRAM, "Enter Desired Selection or <Return> to end:", 'E',
    'F',        kCashdeskStatus};

inline void PrintTo(const ProgramCase& p, std::ostream* os) { *os << p.name; }

// Names the instances of a test run on both programs.
inline std::string programName(const ::testing::TestParamInfo<ProgramCase>& info) {
  return info.param.name;
}

class ProgramTest : public ::testing::Test {
 protected:
  // Makes the data set from a description of the fixtures folder of the
  // test (FIXTURES_DIR, set by the test program).
  void makeData(std::string_view description) {
    data_ = std::make_unique<DataSet>(std::string(FIXTURES_DIR "/") + std::string(description));
    ASSERT_TRUE(data_->ok()) << data_->why();
  }
  DataSet& data() { return *data_; }

  // Starts the program on the data set and waits for the text on the row.
  void startProgram(const std::string& program, std::string_view text, int row) {
    ASSERT_TRUE(data_->start(session_, program)) << session_.error();
    ASSERT_TRUE(session_.waitForText(text, row)) << "waiting for \"" << text << "\"\n"
                                                 << session_.screen().text();
  }

  // Sends keys and waits for the text on the row.
  void sendAndWait(std::string_view keys, std::string_view text, int row) {
    ASSERT_TRUE(session_.waitForKeyWait()) << "the program is still busy\n"
                                           << session_.screen().text();
    session_.send(keys);
    ASSERT_TRUE(session_.waitForText(text, row)) << "waiting for \"" << text << "\"\n"
                                                 << session_.screen().text();
  }

  // Waits until the row reads exactly `text` (trailing blanks aside).
  void expectRow(int row, const std::string& text) {
    EXPECT_TRUE(session_.waitUntil([&](const screentest::Screen& s) {
      return s.trimmedRow(row) == text;
    })) << "row "
        << row << " should read \"" << text << "\"\n"
        << session_.screen().text();
  }

  // Waits for the end of the program: ended by exit with the code, and,
  // when the terminal is still there, given back as it was.
  void expectEnd(int code, bool terminalStillThere = true) {
    auto status = session_.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end\n" << session_.screen().text();
    EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
    EXPECT_EQ(status->code, code);
    if (terminalStillThere) {
      std::string why;
      EXPECT_TRUE(session_.terminalRestored(&why)) << why;
    }
  }

  std::unique_ptr<DataSet> data_;
  screentest::ScreenSession session_;
};

}  // namespace startuptest

#endif  // TESTS_HARNESS_PROGRAM_TEST_H_
