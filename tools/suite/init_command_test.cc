// suite init as a newcomer runs it: the program itself, from any directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tools/suite/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the shell command line in `cwd`; its output is caught in files
// there.
Outcome run(const std::string& cwd, const std::string& command) {
  // The directory stands in single quotes, so its path must not contain one. The two output files
  // are opened after the cd and therefore lie in cwd.
  std::string line = "cd '" + cwd + "' && " + command + " >.out 2>.err";
  int raw = std::system(line.c_str());
  // system returns a wait status, not the exit code; -1 stands for a shell that did not exit
  // normally.
  Outcome result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, suitetest::readFile(cwd + "/.out"),
             suitetest::readFile(cwd + "/.err")};
  // Removed so that tests which list the directory see only what the program left there.
  fs::remove(cwd + "/.out");
  fs::remove(cwd + "/.err");
  return result;
}

const std::string kSuite = SUITE_PROGRAM;
const std::string kFle = FLE_PROGRAM;

// Two files for the whole data set and ten for each of the groups a and b, 22 in all. The order
// counts, because the list is compared as a whole with listFiles.
const std::vector<std::string> kDemoFiles = {
    "chain.fle",    "checksa.fle",  "checksb.fle",  "journala.fle", "journalb.fle",
    "ledgera.fle",  "ledgerb.fle",  "ownera.fle",   "ownerb.fle",   "proprtya.fle",
    "proprtyb.fle", "system.fle",   "tchecksa.fle", "tchecksb.fle", "tenanta.fle",
    "tenantb.fle",  "transa.fle",   "transb.fle",   "vchecksa.fle", "vchecksb.fle",
    "vendora.fle",  "vendorb.fle"};

TEST(SuiteInit, MakesTheDemoDataSetAndEveryFileIsSound) {
  suitetest::TempDir dir;
  Outcome made = run(dir.path(), "'" + kSuite + "' init demo-data");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "suite init: made a data set of 22 files in demo-data from the demo description\n");
  EXPECT_EQ(suitetest::listFiles(dir.file("demo-data")), kDemoFiles);
  for (const std::string& name : kDemoFiles) {
    Outcome check = run(dir.path(), "'" + kFle + "' check demo-data/" + name);
    EXPECT_EQ(check.status, 0) << name << ": " << check.out << check.err;
  }
}

TEST(SuiteInit, RefusesToOverwriteADataSet) {
  suitetest::TempDir dir;
  ASSERT_EQ(run(dir.path(), "'" + kSuite + "' init .").status, 0);
  // Kept to show that the refused second run leaves the tenant file's bytes as they were.
  std::string before = suitetest::readFile(dir.file("tenanta.fle"));
  Outcome again = run(dir.path(), "'" + kSuite + "' init .");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "suite init: . already holds a data set (chain.fle); suite init does not overwrite it\n");
  EXPECT_EQ(suitetest::readFile(dir.file("tenanta.fle")), before);
}

TEST(SuiteInit, BadDescriptionMakesNothing) {
  suitetest::TempDir dir;
  std::string text = suitetest::readFile(std::string(TESTDATA_DIR) + "/small_company.json");
  std::string good = "\"balance\": \"0\"";
  // Without this check a changed sample file would make replace throw instead of failing with a
  // clear message.
  ASSERT_NE(text.find(good), std::string::npos);
  // Puts the letter O in place of the digit 0 in the first such balance, which the expected
  // message places at tenant 1 of property 1.
  text.replace(text.find(good), good.size(), "\"balance\": \"O\"");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it.
  std::ofstream(dir.file("company.json")) << text;

  Outcome bad = run(dir.path(), "'" + kSuite + "' init books --from company.json");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "suite init: company.json: group a: property 1 (MAPLE): tenant 1 (SMITH, JOHN): field "
            "\"balance\": not an amount\n"
            "suite init: nothing was made in books\n");
  // Not even the directory may be created for a refused description.
  EXPECT_FALSE(fs::exists(dir.file("books")));

  Outcome missing = run(dir.path(), "'" + kSuite + "' init books --from nowhere.json");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "suite init: nowhere.json: cannot be read\n");
  // Covers both failed runs: the description written above is still the only file.
  EXPECT_EQ(suitetest::listFiles(dir.path()), (std::vector<std::string>{"company.json"}));
}

TEST(SuiteInit, WrongCommandLinesShowTheUsage) {
  suitetest::TempDir dir;
  // In turn: no directory, two directories, --from without a file, --from twice, and an unknown
  // command.
  for (const char* args : {"init", "init a b", "init --from", "init a --from x --from y", "nonsense"}) {
    Outcome wrong = run(dir.path(), "'" + kSuite + "' " + args);
    EXPECT_EQ(wrong.status, 2) << args;
    // Only the common beginning is looked for, so the test does not depend on which usage text an
    // unknown command gets.
    EXPECT_NE(wrong.err.find("usage: suite"), std::string::npos) << args << ": " << wrong.err;
  }
  EXPECT_TRUE(suitetest::listFiles(dir.path()).empty());
}

}  // namespace
