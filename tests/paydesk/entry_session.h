// The frame of the check entry, change and delete screen tests: a data set
// made by suite init from fixtures/entry_company.json (checks can be
// written into it first), paydesk running on it in a pseudo-terminal, the
// steps of a dialogue, and the files read back once the program ended.
#ifndef TESTS_PAYDESK_ENTRY_SESSION_H_
#define TESTS_PAYDESK_ENTRY_SESSION_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/keyed_file.h"
#include "records/records.h"
#include "tests/harness/data_set.h"
#include "tests/harness/screen_session.h"

namespace entrytest {

inline constexpr int kPromptRow = 21;
inline constexpr int kMessageRow = 23;
inline constexpr std::string_view kReturn = screentest::keys::kReturn;
inline constexpr std::string_view kMenuPrompt = "Enter Desired Choice or <Return> to End:";
inline constexpr std::string_view kToday = "031526";  // the fixture's date

// A check written into the data set before the program starts: fields by
// number and the lines.
struct SeedCheck {
  std::map<int, std::string> field;
  std::vector<DistributionLine> lines;
};

inline DistributionLine line(std::string account, std::string amount, std::string description,
                             std::string property) {
  return {std::move(account), "", std::move(amount), std::move(description), std::move(property)};
}

using Entry = kf::testing::IndexEntry;

class EntrySessionTest : public ::testing::Test {
 protected:
  void makeData() {
    data_ = std::make_unique<startuptest::DataSet>(ENTRY_DESCRIPTION);
    ASSERT_TRUE(data_->ok()) << data_->why();
  }

  // Adds the checks to the data set's checks file with the check record
  // routines, under new record ids, in order.
  void seed(const std::vector<SeedCheck>& checks) {
    ASSERT_EQ(gChecksFile.open(data_->file("checksa.fle")), kf::kOk);
    for (const SeedCheck& c : checks) {
      gFields.clear();
      for (const auto& [n, text] : c.field) gFields.set(n, text);
      gLines = LineTable{};
      for (std::size_t i = 0; i < c.lines.size(); ++i) gLines.line[i + 1] = c.lines[i];
      ASSERT_FALSE(tryAddCheckRecord(gChecksFile, static_cast<int>(c.lines.size())));
    }
    ASSERT_EQ(gChecksFile.close(), kf::kOk);
  }

  void start() {
    ASSERT_TRUE(session_.start({.program = PAYDESK_PROGRAM, .workingDirectory = data_->path()}))
        << session_.error();
    ASSERT_TRUE(session_.waitForText(kMenuPrompt, kPromptRow)) << session_.screen().text();
  }

  // Sends the keys, then waits until the text has been written once more
  // than before and stands on the row (-1: anywhere).
  void step(std::string_view keys, std::string_view text, int row = kPromptRow) {
    ASSERT_TRUE(session_.waitForKeyWait()) << "the program is still busy\n"
                                           << session_.screen().text();
    const int before = session_.timesWritten(text);
    session_.send(keys);
    ASSERT_TRUE(session_.waitUntil([&](const screentest::Screen& s) {
      if (session_.timesWritten(text) <= before) return false;
      return row < 0 ? s.contains(text) : s.trimmedRow(row).find(text) != std::string::npos;
    })) << "after sending "
        << testing::PrintToString(std::string(keys)) << ", waiting for \"" << text << "\"\n"
        << session_.screen().text();
  }

  // A field of the prompt line: the typed text and Return, then the next
  // question.
  void answer(std::string_view typed, std::string_view next) {
    step(std::string(typed) + std::string(kReturn), next);
  }

  // The screen text at the row from the column, `text.size()` long.
  std::string at(int row, int column, std::size_t length) {
    const screentest::Screen s = session_.screen();
    if (row < 0 || row >= static_cast<int>(s.rows.size())) return {};
    return s.rows[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(column), length);
  }
  void expectAt(int row, int column, std::string_view text) {
    EXPECT_EQ(at(row, column, text.size()), text) << "row " << row << " column " << column << "\n"
                                                  << session_.screen().text();
  }

  // Return at the main menu and the normal end of the run.
  void leave() {
    ASSERT_TRUE(session_.waitForText(kMenuPrompt, kPromptRow)) << session_.screen().text();
    session_.send(kReturn);
    auto status = session_.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end\n" << session_.screen().text();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
  }

  // Every entry of the check indexes 1 to 4 and 10, in order.
  std::vector<Entry> checkEntries() {
    kf::KeyedFile file;
    EXPECT_EQ(file.open(data_->file("checksa.fle")), kf::kOk);
    return kf::testing::indexEntries(file, {1, 2, 3, 4, 10});
  }

  std::unique_ptr<startuptest::DataSet> data_;
  screentest::ScreenSession session_;
};

}  // namespace entrytest

#endif  // TESTS_PAYDESK_ENTRY_SESSION_H_
