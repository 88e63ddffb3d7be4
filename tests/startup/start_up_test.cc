// The start of both programs on small data sets: what the hand-over and
// system files say, what is missing, and the fatal report at start-up.
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/dates.h"
#include "tests/harness/damaged_file.h"
#include "tests/harness/program_test.h"

namespace startuptest {
namespace {

class StartUp : public ProgramTest {};

// A row made of texts at their columns, trailing blanks removed.
std::string rowOf(const std::vector<std::pair<size_t, std::string>>& parts) {
  // Parts must come in ascending column order, because the row only grows to the right. No blanks
  // are added after the last text, so the result can be compared directly with trimmedRow().
  std::string row;
  for (const auto& [column, text] : parts) {
    // replace() throws when the column lies past the end of the string, so the row is first padded
    // up to it. For {0, "Version 2.4"} and {46, "Group  a"} the row is 11 long, is padded to 46
    // and ends at 54.
    if (row.size() < column) row.resize(column, ' ');
    // With the column at the end of the row, replace() clamps the count to zero characters and
    // simply appends the text.
    row.replace(column, text.size(), text);
  }
  return row;
}

// Checks the three header rows field by field on a normal start, including which parts are shown
// reversed.
TEST_F(StartUp, HeaderShowsDateTitleTypeGroupAndProperty) {
  makeData("two_groups.json");
  startProgram(PAYDESK_PROGRAM, std::string(kPaydeskMenuPrompt), kPromptRow);
  const screentest::Screen s = session_.screen();
  const std::string row0 = s.rows[0];
  // The date text takes 19 columns, and the six blanks behind it show that nothing else stands
  // before column 25.
  EXPECT_EQ(row0.substr(0, 25), "Tuesday Dec 22 2026      ") << s.text();
  EXPECT_EQ(s.reversedText(0), " CASH DISBURSEMENTS ");
  EXPECT_EQ(s.trimmedRow(0).size(), 79u) << "the type should end in column 78";
  // "Residential" has 11 letters, so starting at column 68 it ends in column 78, which agrees with
  // the length of 79 checked above.
  EXPECT_EQ(s.trimmedRow(0).substr(68), "Residential");
  EXPECT_EQ(s.trimmedRow(2), rowOf({{0, "Version 2.4"}, {46, "Group  a"}, {65, "Property  P03"}}));
  // The plain word "Property" stands between the two values on the row but not in this text:
  // reversedText() joins the reversed cells, here " a " and " P03 ", each with its own blank on
  // both sides.
  EXPECT_EQ(s.reversedText(2), " a  P03 ");
  std::string line;
  // The line character takes three bytes in UTF-8, so the row is put together from strings; the
  // string constructor that repeats a single char could not do it.
  for (int i = 0; i < 79; ++i) line += "\u2500";
  EXPECT_EQ(s.trimmedRow(1), line);
  // Return at the menu prompt leaves the program, and expectEnd() then checks the exit status.
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
}

// A group that cannot be used is replaced by "n": the program shows its menu without group and
// property type, and the replacement goes back into the hand-over file.
TEST_F(StartUp, UnknownGroupRunsWithoutGroupOnFilesEndingInN) {
  makeData("two_groups.json");
  ASSERT_TRUE(data().storeText("chain.fle", 1, "GROUP", "z"));
  // paydesk looks for its files under names ending in "n".
  for (std::string base : {"proprty", "checks", "vchecks", "vendor", "trans", "ledger"}) {
    // Without these copies the start would stop at the message for a missing file, as it does in
    // NoGroupOrPropertyInTheHandOver below.
    ASSERT_TRUE(data().copyFile(base + "a.fle", base + "n.fle")) << base;
  }
  startProgram(PAYDESK_PROGRAM, std::string(kPaydeskMenuPrompt), kPromptRow);
  const screentest::Screen s = session_.screen();
  // The whole row is compared, so the test also fails if a property type still appears at the
  // right end. The row with the version below does the same for the group field.
  EXPECT_EQ(s.trimmedRow(0), rowOf({{0, "Tuesday Dec 22 2026"}, {31, "CASH DISBURSEMENTS"}}))
      << s.text();
  EXPECT_EQ(s.trimmedRow(2), rowOf({{0, "Version 2.4"}, {65, "Property  P03"}}));
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
  // entry() gives the stored bytes with their terminator. The explicit length 2 is needed because
  // a string built from the bare literal would stop at the zero byte.
  EXPECT_EQ(data().entry("chain.fle", 1, "GROUP"), std::string("n\0", 2));
}

// Where paydesk carries on with group "n", cashdesk ends without showing its title, but still
// writes the replaced group to the hand-over and leaves property and date as they were.
TEST_F(StartUp, CashdeskWithoutGroupEndsAtOnce) {
  makeData("two_groups.json");
  ASSERT_TRUE(data().storeText("chain.fle", 1, "GROUP", "z"));
  // The session is started directly because startProgram() waits for a text on the screen, and
  // this run ends without a prompt to wait for.
  ASSERT_TRUE(data_->start(session_, CASHDESK_PROGRAM)) << session_.error();
  expectEnd(kCashdeskStatus);
  EXPECT_FALSE(session_.screen().contains("CASH RECEIPTS"));
  EXPECT_EQ(data().handOver("GROUP"), "n");
  EXPECT_EQ(data().handOver("CURPROP"), "P03");
  EXPECT_EQ(data().handOver("DATE"), "122226");
}

// Unlike the test with group "z", no files ending in "n" are provided here, so paydesk gets as far
// as its first missing module file.
TEST_F(StartUp, NoGroupOrPropertyInTheHandOver) {
  makeData("two_groups.json");
  ASSERT_TRUE(data().removeEntry("chain.fle", 1, "GROUP"));
  ASSERT_TRUE(data().removeEntry("chain.fle", 1, "CURPROP"));
  // Group 'n': the checks file is looked for as checksn.fle, which is not there.
  startProgram(PAYDESK_PROGRAM, "Press <Return> to continue:", kPromptRow);
  const screentest::Screen s = session_.screen();
  // The blanks around the message are part of the reversed field, so they belong to the expected
  // text.
  EXPECT_EQ(s.reversedText(kMessageRow), " >> Disbursement file not found. Cannot continue! ")
      << s.text();
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
  EXPECT_EQ(data().entry("chain.fle", 1, "GROUP"), std::string("n\0", 2));
  // The missing property is stored as an empty text, which is a single zero byte and not an absent
  // entry.
  EXPECT_EQ(data().entry("chain.fle", 1, "CURPROP"), std::string("\0", 1));
  EXPECT_EQ(data().handOver("DATE"), "122226");
}

// The terminal is opened with 80 columns and 24 rows, and the program must end with the status for
// a start that was refused, not with paydesk's usual one.
TEST_F(StartUp, TooSmallATerminalIsRefusedBeforeAnythingOpens) {
  makeData("two_groups.json");
  ASSERT_TRUE(session_.start(
      {.program = PAYDESK_PROGRAM, .workingDirectory = data().path(), .columns = 80, .rows = 24}))
      << session_.error();
  // The text begins at the last digit of 80, so it is enough that this tail of the message stands
  // on row 1.
  EXPECT_TRUE(session_.waitForText("0 columns and 24 rows.", 1)) << session_.screen().text();
  expectEnd(kCannotStartStatus);
}

TEST_F(StartUp, MissingDateBecomesToday) {
  makeData("two_groups.json");
  ASSERT_TRUE(data().removeEntry("chain.fle", 1, "DATE"));
  // The day is read before the program starts and again after it has ended. If midnight passes in
  // between, the program may have stored either day, and both are accepted below.
  const std::string before = todayDate();
  startProgram(CASHDESK_PROGRAM, std::string(kCashdeskMenuPrompt), kPromptRow);
  session_.send(screentest::keys::kReturn);
  expectEnd(kCashdeskStatus);
  const std::string date = data().handOver("DATE");
  EXPECT_TRUE(date == before || date == todayDate()) << date;
}

// The data drive: with and without a backslash the files lie in the folder
// "data"; without the setting they are looked for in the current directory.
struct DriveCase {
  const char* drive;  // nullptr: no "DRIVE" setting
  // Text to wait for at the given row: the date in the header when the ledger was found, otherwise
  // the error message.
  const char* expected;
  int row;
};

// GoogleTest finds this overload through the namespace of the type and uses it to show the
// parameter. The null case has to be caught first, since streaming a null char pointer is
// undefined.
void PrintTo(const DriveCase& c, std::ostream* os) {
  *os << (c.drive == nullptr ? "no DRIVE" : c.drive);
}

class DataDrive : public ProgramTest, public ::testing::WithParamInterface<DriveCase> {};

// Reaching the header proves that the group's files were found in the named folder. Without the
// setting the ledger definition cannot be read and the report takes the place of the menu.
TEST_P(DataDrive, NamesWhereTheGroupFilesAre) {
  makeData("data_drive.json");
  if (GetParam().drive == nullptr) {
    ASSERT_TRUE(data().removeEntry("system.fle", 3, "DRIVE"));
  } else {
    ASSERT_TRUE(data().storeText("system.fle", 3, "DRIVE", GetParam().drive));
  }
  startProgram(PAYDESK_PROGRAM, GetParam().expected, GetParam().row);
  // One Return serves both outcomes: it leaves the menu or confirms the error report, and the exit
  // status is the same.
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
}

// The report without a drive carries error -3, whereas a ledger file that is there but lacks the
// definition gives -1 in PaydeskReportsMissingLedgerDefinitionAndHandsOver.
INSTANTIATE_TEST_SUITE_P(
    Settings, DataDrive,
    ::testing::Values(DriveCase{"data", "Wednesday Jan 5 2000", 0},
                      DriveCase{"data\\", "Wednesday Jan 5 2000", 0},
                      DriveCase{nullptr, "Error in finding ledger definition record. Error = -3",
                                kMessageRow}),
    [](const auto& testCase) {
      // Null is tested before a std::string is made of it, which would be undefined. The
      // comparison needs a std::string because == on two char pointers compares addresses. The
      // names are spelled out since GoogleTest does not accept a backslash in them.
      return std::string(testCase.param.drive == nullptr               ? "None"
                         : std::string(testCase.param.drive) == "data" ? "Plain"
                                                                       : "Backslash");
    });

// Two entries are removed at once: the missing definition forces the error report, and the missing
// date shows that the hand-over is still completed and stored on that path.
TEST_F(StartUp, PaydeskReportsMissingLedgerDefinitionAndHandsOver) {
  makeData("two_groups.json");
  ASSERT_TRUE(data().removeEntry("ledgera.fle", 10, "", 1));
  ASSERT_TRUE(data().removeEntry("chain.fle", 1, "DATE"));
  const std::string before = todayDate();
  startProgram(PAYDESK_PROGRAM, "Press <Return> to continue:", kPromptRow);
  const screentest::Screen s = session_.screen();
  EXPECT_EQ(s.trimmedRow(kMessageRow), "Error in finding ledger definition record. Error = -1")
      << s.text();
  // This report is reversed without blanks around it, unlike the messages that begin with ">>".
  // The second line, checked below, is not reversed at all.
  EXPECT_EQ(s.reversedText(kMessageRow), "Error in finding ledger definition record. Error = -1");
  EXPECT_EQ(s.trimmedRow(kRow22), "Please copy error message and call Velmark immediately!!");
  EXPECT_EQ(s.reversedText(kRow22), "");
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
  EXPECT_EQ(data().handOver("GROUP"), "a");
  EXPECT_EQ(data().handOver("CURPROP"), "P03");
  const std::string date = data().handOver("DATE");
  EXPECT_TRUE(date == before || date == todayDate()) << "the hand-over was not stored: " << date;
}

// A hand-over or system file that cannot be read is never taken for one
// without the entry: the data drive, the group or the date would be taken
// wrong and handed on. Both programs end through the fatal report. (With
// the system file unreadable there is no terminal definition either, so
// the report is looked for in what was written, not at its row.)
struct UnreadableStart {
  // Serves as the suffix of the test name, so it may hold only letters and digits, and as the
  // printed form of the case.
  const char* name;
  const char* file;
  const char* program;
  int status;
  const char* report;
};

void PrintTo(const UnreadableStart& c, std::ostream* os) { *os << c.name; }

class UnreadableAtStart : public ProgramTest,
                          public ::testing::WithParamInterface<UnreadableStart> {};

// The file is damaged on disk before the program starts, so the first entry looked up in it fails
// with -30 instead of counting as missing.
TEST_P(UnreadableAtStart, IsTheFatalReport) {
  const UnreadableStart& c = GetParam();
  makeData("two_groups.json");
  ASSERT_TRUE(damage::onDisk(data().file(c.file), damage::rootLevel));
  // The row is -1 because the prompt has no dependable position without a terminal definition.
  startProgram(c.program, "Press <Return> to continue:", -1);
  // Counting in the written output also catches a report that is given twice, which the final
  // screen alone might not show.
  EXPECT_EQ(session_.timesWritten(c.report), 1) << session_.screen().text();
  session_.send(screentest::keys::kReturn);
  expectEnd(c.status);
}

// The two programs share the report texts and differ in their exit status, so each file is tried
// with both.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableAtStart,
    ::testing::Values(
        UnreadableStart{"PaydeskSystem", "system.fle", PAYDESK_PROGRAM, kPaydeskStatus,
                        "Error in locating system setting. Setting = DRIVE. Error = -30"},
        UnreadableStart{"CashdeskSystem", "system.fle", CASHDESK_PROGRAM, kCashdeskStatus,
                        "Error in locating system setting. Setting = DRIVE. Error = -30"},
        UnreadableStart{"PaydeskHandOver", "chain.fle", PAYDESK_PROGRAM, kPaydeskStatus,
                        "Error in locating hand-over entry. Entry = DATE. Error = -30"},
        UnreadableStart{"CashdeskHandOver", "chain.fle", CASHDESK_PROGRAM, kCashdeskStatus,
                        "Error in locating hand-over entry. Entry = DATE. Error = -30"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// cashdesk ends after its own message where paydesk's start-up fails.
struct CashdeskStop {
  const char* name;
  const char* removedFile;  // or nullptr: the ledger definition is removed
  const char* message;
};

void PrintTo(const CashdeskStop& c, std::ostream* os) { *os << c.name; }

class CashdeskLedger : public ProgramTest, public ::testing::WithParamInterface<CashdeskStop> {};

// The ledger file or just its definition is taken away. cashdesk must tell the two apart by its
// message, and the group must still stand in the hand-over after the end.
TEST_P(CashdeskLedger, ShowsWhyItCannotGoOn) {
  makeData("two_groups.json");
  if (GetParam().removedFile != nullptr) {
    ASSERT_TRUE(data().removeFile(GetParam().removedFile));
  } else {
    ASSERT_TRUE(data().removeEntry("ledgera.fle", 10, "", 1));
  }
  startProgram(CASHDESK_PROGRAM, GetParam().message, kMessageRow);
  // The prompt is awaited separately because startProgram() waited for the message; the key is
  // sent once both are on the screen.
  ASSERT_TRUE(session_.waitForText("Press <Return> to continue:", kPromptRow));
  session_.send(screentest::keys::kReturn);
  expectEnd(kCashdeskStatus);
  EXPECT_EQ(data().handOver("GROUP"), "a");
}

INSTANTIATE_TEST_SUITE_P(
    Stops, CashdeskLedger,
    ::testing::Values(CashdeskStop{"NoLedgerFile", "ledgera.fle",
                                   "Error in opening ledger file. Can't continue."},
                      CashdeskStop{"NoDefinition", nullptr,
                                   "Error! Cant find number of ledger digits. Cant continue."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// paydesk's module files and account settings.
struct PaydeskStop {
  const char* name;
  const char* removedFile;     // or nullptr
  const char* removedSetting;  // or nullptr
  const char* message;
  // A highlighted message is reversed and has a blank on each side; the others are plain and start
  // in column 0.
  bool highlighted;
};

void PrintTo(const PaydeskStop& c, std::ostream* os) { *os << c.name; }

class PaydeskFiles : public ProgramTest, public ::testing::WithParamInterface<PaydeskStop> {};

// Each case takes away one file or one account setting, and paydesk must stop with the matching
// message before its menu appears.
TEST_P(PaydeskFiles, StopBeforeTheMenu) {
  const PaydeskStop& c = GetParam();
  makeData("two_groups.json");
  if (c.removedFile != nullptr) {
    ASSERT_TRUE(data().removeFile(c.removedFile));
  }
  if (c.removedSetting != nullptr) {
    // The account settings are entries under index 11 of the ledger file, so the file itself stays
    // and only the setting goes.
    ASSERT_TRUE(data().removeEntry("ledgera.fle", 11, c.removedSetting));
  }
  startProgram(PAYDESK_PROGRAM, "Press <Return> to continue:", kPromptRow);
  const screentest::Screen s = session_.screen();
  const std::string message = c.message;
  // trimmedRow() drops the blank behind a highlighted message but keeps the one before it;
  // reversedText() keeps both, which is why the two expected texts differ.
  EXPECT_EQ(s.trimmedRow(kMessageRow), c.highlighted ? " " + message : message) << s.text();
  EXPECT_EQ(s.reversedText(kMessageRow), c.highlighted ? " " + message + " " : "");
  EXPECT_FALSE(s.contains("Set Current Date"));
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
}

// The names are easily mixed up: checksa.fle is the one reported as the disbursement file, and
// vchecksa.fle the one reported as the check file.
INSTANTIATE_TEST_SUITE_P(
    Stops, PaydeskFiles,
    ::testing::Values(PaydeskStop{"NoChecks", "checksa.fle", nullptr,
                                  ">> Disbursement file not found. Cannot continue!", true},
                      PaydeskStop{"NoVendorChecks", "vchecksa.fle", nullptr,
                                  ">> Check file not found. Cannot continue!", true},
                      PaydeskStop{"NoVendors", "vendora.fle", nullptr,
                                  ">> Vendor file not found. Cannot continue!", true},
                      PaydeskStop{"NoTransactions", "transa.fle", nullptr,
                                  ">> Transaction file not found. Cannot continue!", true},
                      PaydeskStop{"NoCash", nullptr, "CASH",
                                  "Common Cash Account not set. Set Through Maintain System.",
                                  false},
                      PaydeskStop{"NoPayables", nullptr, "ACTP",
                                  "Accounts Payable Account not set. Set Through Maintain System.",
                                  false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A module file that is there but cannot be used keeps the message that
// names it and says below it why: in use by another program, or damaged.
// One that is not there needs no more than the message.
enum class Spoil { kInUse, kDamaged, kMissing };

struct UnusableFile {
  const char* name;
  Spoil spoil;
  const char* file;
  const char* message;
  const char* cause;  // on the line below the message
};

void PrintTo(const UnusableFile& c, std::ostream* os) { *os << c.name; }

class UnusableModuleFile : public ProgramTest,
                           public ::testing::WithParamInterface<UnusableFile> {};

// The first message reads "not found" for all three causes, so the row below it is what tells them
// apart; for a missing file that row must be empty.
TEST_P(UnusableModuleFile, IsSaidWhyBelowTheMessage) {
  const UnusableFile& c = GetParam();
  makeData("two_groups.json");
  // Declared outside the switch so that the file stays open while the program runs.
  kf::KeyedFile held;  // this test is the other program
  switch (c.spoil) {
    case Spoil::kInUse: ASSERT_EQ(held.open(data().file(c.file)), kf::kOk); break;
    // The braces are required, since a jump to the next case may not pass the initialization of
    // the stream. Their end also closes the stream, which writes the changed byte out before the
    // program starts.
    case Spoil::kDamaged: {
      // Opening for both reading and writing keeps the rest of the file; opening for writing alone
      // would empty it.
      std::fstream file(data().file(c.file), std::ios::in | std::ios::out | std::ios::binary);
      file.put('X');  // the signature's first letter
      ASSERT_TRUE(file.good());
      break;
    }
    case Spoil::kMissing: ASSERT_TRUE(data().removeFile(c.file)); break;
  }
  startProgram(PAYDESK_PROGRAM, "Press <Return> to continue:", kPromptRow);
  const screentest::Screen s = session_.screen();
  EXPECT_EQ(s.reversedText(kMessageRow), " " + std::string(c.message) + " ") << s.text();
  EXPECT_EQ(s.trimmedRow(kMessageRow + 1), c.cause) << s.text();
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnusableModuleFile,
    ::testing::Values(UnusableFile{"InUse", Spoil::kInUse, "vendora.fle",
                                   ">> Vendor file not found. Cannot continue!",
                                   ">> vendora.fle is in use by another program"},
                      UnusableFile{"Damaged", Spoil::kDamaged, "transa.fle",
                                   ">> Transaction file not found. Cannot continue!",
                                   ">> transa.fle is damaged: run fle check on it"},
                      UnusableFile{"Missing", Spoil::kMissing, "vchecksa.fle",
                                   ">> Check file not found. Cannot continue!", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace startuptest
