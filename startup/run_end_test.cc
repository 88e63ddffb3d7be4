// The fatal report's two lines, and the emergency end it leads to: the
// hand-over values stored, the program's exit status.
#include "startup/run_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "keyedfile/fault_env.h"
#include "keyedfile/unit_of_work.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "platform/piped_keys.h"
#include "records/run_state.h"
#include "startup/borrowed_property.h"
#include "startup/handover.h"
#include "tests/harness/temp_dir.h"

namespace {

struct ReportCase {
  const char* name;
  const char* step;
  const char* keyName;
  const char* keyValue;
  kf::Status status;
  ProgramIdentity program;
  const char* expected;  // a regular expression over what the screen was sent
  const char* file = "";  // the file the fault concerns
};

const ReportCase kReportCases[] = {
    {"WithKey", "adding transaction key", "Source+chkno", "CD+1234", -1, {"Velmark", 0},
     "Error in adding transaction key\\. Source\\+chkno = CD\\+1234\\. Error = -1"
     "Please copy error message and call Velmark immediately!!"
     "Press <Return> to continue: "},
    {"WithoutKey", "finding ledger definition record", "", "", 2, {"Tarnhollow", 1},
     "Error in finding ledger definition record\\. Error = 2"
     "Please copy error message and call Tarnhollow immediately!!"},
    {"NegativeStatus", "updating account", "Account", "1010", -30, {"Velmark", 0},
     "Error in updating account\\. Account = 1010\\. Error = -30Please copy"},
    // A full disk and a full file: the report's own text, then the cause
    // in plain words on the line below it.
    {"DiskFull", "adding transaction record", "Source+chkno", "CD+1234", -8, {"Velmark", 0},
     "Error in adding transaction record\\. Source\\+chkno = CD\\+1234\\. Error = -8"
     "Please copy error message and call Velmark immediately!!"
     ">> The disk is full: transa\\.fle could not be written\\. Make room on it"
     "Press <Return> to continue: ",
     "transa.fle"},
    {"FileFull", "adding transaction key", "Source+chkno", "CD+30573", -32, {"Velmark", 0},
     "Error in adding transaction key\\. Source\\+chkno = CD\\+30573\\. Error = -32"
     "Please copy error message and call Velmark immediately!!"
     ">> transa\\.fle is full: run fle compact on it",
     "transa.fle"},
    {"FileFullNotNamed", "adding check record", "", "", -32, {"Tarnhollow", 1},
     "Error = -32Please copy error message and call Tarnhollow immediately!!"
     ">> A file is full: run fle compact on it"},
    {"Damaged", "locating vendor", "Vendor", "CATER", -30, {"Velmark", 0},
     "Error in locating vendor\\. Vendor = CATER\\. Error = -30Please copy error message and "
     "call Velmark immediately!!>> vendora\\.fle is damaged: run fle check on it",
     "vendora.fle"},
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class FatalReportTest : public ::testing::TestWithParam<ReportCase> {};

std::string handOverEntry(const std::string& path, std::string_view key) {
  kf::KeyedFile chain;
  if (chain.open(path) != kf::kOk) return "<no file>";
  char buffer[32] = {};
  if (chain.find(kHandOverIndex, key, 0, buffer, sizeof buffer) != kf::kOk) return "<none>";
  return std::string(buffer, static_cast<size_t>(chain.bytesRead()));
}

// Runs the report in the current process as a program would: the screen
// goes to the standard error (where the death test reads it), one key
// waits on the input, and chain.fle lies in the current directory.
[[noreturn]] void runReport(const std::string& dir, const ReportCase& c,
                            bool inOpenUnit = false) {
  if (::chdir(dir.c_str()) != 0) std::_Exit(99);
  static kf::KeyedFile module;
  static std::optional<kf::UnitOfWork> unit;
  if (inOpenUnit) {
    // Half a document: a change made inside a unit that is never committed.
    const char data[] = "half";
    if (module.open("module.fle") != kf::kOk) std::_Exit(97);
    unit.emplace();
    if (module.add(1, "KEY", 0, data, sizeof data) != kf::kOk) std::_Exit(96);
  }
  gProgram = c.program;
  gChain.groupLetter = 'b';
  gChain.currentProperty = "OAKS";
  gChain.currentDate = "122126";
  if (gChainFile.open(kChainFileName) != kf::kOk) std::_Exit(95);
  static platform::FdSink toStderr(STDERR_FILENO);
  platform::setOutputSink(&toStderr);
  platform::feedKeysFromPipe("\r");
  reportFileError(c.step, c.keyName, c.keyValue, c.status, c.file);
}

TEST_P(FatalReportTest, ShowsBothLinesStoresTheHandOverAndExits) {
  const ReportCase& c = GetParam();
  screentest::TempDir dir;
  {
    kf::KeyedFile chain;
    ASSERT_EQ(chain.create(dir.file(kChainFileName)), kf::kOk);
    const char group[] = "a";
    ASSERT_EQ(chain.add(kHandOverIndex, kGroupEntry, 0, group, sizeof group), kf::kOk);
  }
  EXPECT_EXIT(runReport(dir.path(), c), ::testing::ExitedWithCode(c.program.exitStatus),
              c.expected);

  const std::string chain = dir.file(kChainFileName);
  EXPECT_EQ(handOverEntry(chain, kGroupEntry), std::string("b\0", 2));
  EXPECT_EQ(handOverEntry(chain, kPropertyEntry), std::string("OAKS\0", 5));
  EXPECT_EQ(handOverEntry(chain, kDateEntry), std::string("122126\0", 7));
}

// A fatal report while a unit of work is open: the unit's change is dropped,
// and the hand-over is stored all the same (it must not join the unit).
TEST(FatalReportInUnit, DropsTheUnitAndStillStoresTheHandOver) {
  screentest::TempDir dir;
  {
    kf::KeyedFile chain;
    ASSERT_EQ(chain.create(dir.file(kChainFileName)), kf::kOk);
    kf::KeyedFile module;
    ASSERT_EQ(module.create(dir.file("module.fle")), kf::kOk);
  }
  const ReportCase& c = kReportCases[0];
  EXPECT_EXIT(runReport(dir.path(), c, true), ::testing::ExitedWithCode(c.program.exitStatus),
              "Error in adding transaction key");

  EXPECT_EQ(handOverEntry(dir.file(kChainFileName), kDateEntry), std::string("122126\0", 7));
  kf::KeyedFile module;
  ASSERT_EQ(module.open(dir.file("module.fle")), kf::kOk);
  EXPECT_EQ(module.first(1, nullptr, 0), kf::kNotFound) << "the unit's change was kept";
}

// A write refused in the middle of a walk over other properties: the fatal
// end hands the user's property on, not the borrowed one. Ends of guards
// without a fault give the property back as well, also when they nest.
TEST(FatalReportInWalk, HandsTheUsersPropertyOn) {
  screentest::TempDir dir;
  {
    kf::KeyedFile chain;
    ASSERT_EQ(chain.create(dir.file(kChainFileName)), kf::kOk);
  }
  auto walk = [&dir]() {
    if (::chdir(dir.path().c_str()) != 0) std::_Exit(99);
    gProgram = kReportCases[0].program;
    gChain.currentProperty = "OAKS";
    gChain.currentDate = "122126";
    static kf::FaultEnv disk;
    static kf::KeyedFile ledger(&disk);
    if (ledger.create("/d/ledgera.fle") != kf::kOk) std::_Exit(98);
    static platform::FdSink toStderr(STDERR_FILENO);
    platform::setOutputSink(&toStderr);
    platform::feedKeysFromPipe("\r");
    BorrowedProperty borrowed;
    for (const char* property : {"ELMS", "PINES"}) {
      borrowed.use(property);
      if (std::string_view(property) == "PINES") disk.failIoAt(1, EIO);
      const char data[] = "posted";
      const kf::Status s = ledger.add(2, property, 0, data, sizeof data);
      if (s != kf::kOk) reportFileError("updating account", "Property", property, s);
    }
    std::_Exit(97);  // the refused write must have ended the run
  };
  EXPECT_EXIT(walk(), ::testing::ExitedWithCode(kReportCases[0].program.exitStatus),
              "Error in updating account\\. Property = PINES");
  EXPECT_EQ(handOverEntry(dir.file(kChainFileName), kPropertyEntry), std::string("OAKS\0", 5));

  gChain.currentProperty = "OAKS";
  {
    BorrowedProperty outer;
    outer.use("ELMS");
    {
      BorrowedProperty inner;
      EXPECT_EQ(inner.userProperty(), "OAKS");
      inner.use("PINES");
    }
    EXPECT_EQ(gChain.currentProperty, "ELMS");
  }
  EXPECT_EQ(gChain.currentProperty, "OAKS");
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalReportTest, ::testing::ValuesIn(kReportCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
