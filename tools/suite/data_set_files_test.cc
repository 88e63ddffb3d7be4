// Writing a data set is all or nothing, and never over an existing one.
#include "tools/suite/data_set_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/suite/test_support.h"

namespace fs = std::filesystem;

namespace {

using suitetest::listFiles;

// A small plan: the hand-over file and one group file in a drive folder.
DataSetPlan smallPlan() {
  DataSetPlan plan;
  plan.files.push_back({"chain.fle", {{1, "GROUP", 0, std::string("a\0", 2)}}, 1});
  plan.files.push_back({"books/tenanta.fle", {{1, "MAPLE     SMITH   J", 1, "x"}}, 2});
  return plan;
}

void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(WriteDataSet, PutsEveryFileWhereItsPathSays) {
  suitetest::TempDir dir;
  std::string target = dir.file("data/company");  // made as needed
  std::string problem;
  ASSERT_TRUE(writeDataSet(target, smallPlan(), problem)) << problem;
  EXPECT_EQ(listFiles(target), (std::vector<std::string>{"books/tenanta.fle", "chain.fle"}));
  std::vector<fle::Entry> tenants = suitetest::readEntries(target + "/books/tenanta.fle");
  ASSERT_EQ(tenants.size(), 1u);
  EXPECT_EQ(tenants[0].id, 1);
}

TEST(WriteDataSet, RefusesADirectoryThatHoldsADataSet) {
  // Any file of the plan, and any group file of another group beside them.
  const char* existing[] = {"chain.fle", "books/tenanta.fle", "receiptz.fle", "books/ledgerq.fle"};
  for (const char* name : existing) {
    suitetest::TempDir dir;
    writeText(dir.file(name), "keep me");
    writeText(dir.file("notes.txt"), "unrelated");
    std::string problem;
    EXPECT_FALSE(writeDataSet(dir.path(), smallPlan(), problem)) << name;
    EXPECT_EQ(problem, dir.path() + " already holds a data set (" + name +
                           "); suite init does not overwrite it");
    EXPECT_EQ(suitetest::readFile(dir.file(name)), "keep me") << name;
    std::vector<std::string> files = listFiles(dir.path());
    EXPECT_EQ(files.size(), 2u) << name;
  }
  // Names that only look alike are not data files.
  suitetest::TempDir dir;
  writeText(dir.file("tenant.fle"), "");
  writeText(dir.file("tenantA.fle"), "");
  writeText(dir.file("tenantab.fle"), "");
  std::string problem;
  EXPECT_TRUE(writeDataSet(dir.path(), smallPlan(), problem)) << problem;
}

TEST(WriteDataSet, TakesEverythingBackWhenAFileCannotBeWritten) {
  // The second entry has the key and id of the first, which the keyed
  // file refuses; by then chain.fle and a folder were already made.
  DataSetPlan plan = smallPlan();
  plan.files.push_back({"books/ownera.fle",
                        {{1, "MAPLE     LOPEZ   C", 0, "a"}, {1, "MAPLE     LOPEZ   C", 0, "b"}},
                        1});
  {
    suitetest::TempDir dir;
    writeText(dir.file("notes.txt"), "unrelated");
    std::string problem;
    EXPECT_FALSE(writeDataSet(dir.path(), plan, problem));
    EXPECT_EQ(problem.rfind("writing books/ownera.fle: index 1 key \"MAPLE     LOPEZ   C\" refused", 0),
              0u)
        << problem;
    // Not even the temporary folder is left.
    EXPECT_EQ(listFiles(dir.path()), (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  {
    // A directory made for the data set goes again as well.
    suitetest::TempDir dir;
    std::string problem;
    EXPECT_FALSE(writeDataSet(dir.file("new"), plan, problem));
    EXPECT_FALSE(fs::exists(dir.file("new")));
  }
}

}  // namespace
