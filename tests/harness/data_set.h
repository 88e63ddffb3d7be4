// A data set for one screen test: made by suite init from a description
// of the fixtures folder in a fresh directory, then changed where a test
// needs what a description cannot say (an entry missing, a file gone). The
// programs run in that directory, as the suite's main menu starts them.
#ifndef TESTS_HARNESS_DATA_SET_H_
#define TESTS_HARNESS_DATA_SET_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/screen_session.h"
#include "tests/harness/temp_dir.h"

namespace startuptest {

class DataSet {
 public:
  // Runs suite init with the description file at that path. ok() tells
  // whether it worked,
  // why() what went wrong.
  explicit DataSet(std::string_view description);

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  const std::string& path() const { return dir_.path(); }
  std::string file(std::string_view name) const { return dir_.file(name); }

  // The data of an entry (terminators included), "<none>" when the file has
  // no such entry, "<no file>" when the file does not open.
  std::string entry(std::string_view file, int index, std::string_view key,
                    std::int32_t recordId = 0) const;
  // The text of a hand-over entry of chain.fle (cut at its terminator).
  std::string handOver(std::string_view key) const;

  // Changes made between suite init and the run; false when refused.
  bool removeEntry(std::string_view file, int index, std::string_view key,
                   std::int32_t recordId = 0) const;
  // Stores the text and its terminator.
  bool storeText(std::string_view file, int index, std::string_view key,
                 std::string_view text) const;
  bool removeFile(std::string_view name) const;
  bool copyFile(std::string_view from, std::string_view to) const;

  // Starts the program in a pseudo-terminal in the data set's directory.
  bool start(screentest::ScreenSession& session, const std::string& program) const;

  // Runs the program in the data set's directory with the standard input
  // read from `keys` and no terminal at all; returns its exit status, or
  // -1 when it did not end by exit.
  int runWithoutTerminal(const std::string& program, std::string_view keys) const;

 private:
  screentest::TempDir dir_;
  bool ok_ = false;
  std::string why_;
};

}  // namespace startuptest

#endif  // TESTS_HARNESS_DATA_SET_H_
