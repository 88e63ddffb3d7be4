// Marking a check printed: what it writes, a check printed again under a
// new number, and a power cut at every I/O of the unit of work, after which
// the file holds either the check as before with the old counter or the
// check printed with the counter past it, never anything in between.
#include "checkwrite/mark_printed.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/issue_register.h"
#include "disburse/run_state.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "records/records.h"
#include "records/run_state.h"

namespace {

using kf::kOk;
using Entry = kf::testing::IndexEntry;

constexpr char kToday[] = "122226";
constexpr char kPrimaryKey[] = " CITY WATE261215";

// A check to print; `number` is the one it was printed under before (a
// check set to print again), or empty.
void loadCheck(const std::string& number, const std::string& print) {
  gFields.clear();
  gLines = LineTable{};
  gLines.line[1] = {"5020", "", "88.10", "WATER NOV", "P01"};
  gLines.line[2] = {"5030", "", "11.90", "SEWER NOV", "P01"};
  gLines.count = 2;
  const std::pair<int, const char*> fields[] = {
      {2, "O"},      {3, "100.00"},          {4, "121526"},       {5, "121526"},
      {7, "Y"},      {9, "CITY WATER DEPT"}, {10, "300 MAIN ST"}, {11, "SPRINGFIELD, IL"},
      {12, "62701"}, {13, "122026"}};
  for (const auto& [n, text] : fields) gFields.set(n, text);
  gFields.set(kCheckNumber, number);
  gFields.set(kCheckPrintStatus, print);
}

std::vector<Entry> entries(kf::KeyedFile& file) {
  return kf::testing::indexEntries(file, {1, 2, 3, 4, 5, 10});
}

// The checks file before the mark: the check, printed before as 1990 and
// set to print again, its issue entry, another check, and the counter.
void prepare(kf::KeyedFile& file) {
  ASSERT_EQ(file.create("checks.fle"), kOk);
  loadCheck("1990", "Y");
  ASSERT_FALSE(tryAddCheckRecord(file, 2, 7));
  IssueRecord issued{kIssuedEntry, "1990", "121726", "100.00", "CITY WATER DEPT", "", "121726", 7};
  ASSERT_FALSE(tryStoreIssueRecord(file, issued));
  loadCheck("", "Y");
  gFields.set(kCheckPayeeName, "OTHER PAYEE");
  ASSERT_FALSE(tryAddCheckRecord(file, 2, 8));
  ASSERT_EQ(file.store(kCheckControlIndex, "NEXT", 0, "2000", 5), kOk);
}

// Index 1 on the check and the working copy numbered, as the printing walk
// leaves them.
void positionOnCheck(kf::KeyedFile& file) {
  ASSERT_EQ(file.find(kCheckPrimaryIndex, kPrimaryKey, 7, nullptr, 0), kOk);
  loadCheck("1990", "Y");
  gFields.set(kCheckNumber, "2000");
}

class MarkPrintedTest : public testing::Test {
 protected:
  void SetUp() override { gChain.currentDate = kToday; }
  void TearDown() override { kf::closeAllFiles(); }
};

TEST_F(MarkPrintedTest, WritesTheCheckItsKeyTheCounterAndTheRegister) {
  kf::FaultEnv env;
  kf::KeyedFile file(&env);
  prepare(file);
  const std::vector<Entry> before = entries(file);
  positionOnCheck(file);
  const MaybeFault fault = tryMarkCheckPrinted(file, 2001, true);
  ASSERT_FALSE(fault) << fault->step << " " << fault->status;
  EXPECT_EQ(gFields.text(kCheckPayeeName), "CITY WATER DEPT") << "the working copy keeps the payee";

  loadCheck("2000", kToday);
  gFields.set(kCheckLastUpdate, kToday);
  std::string key;
  const std::string printed = packCheckRecord(&key, 2);
  const std::string toIndex = std::string(kPrimaryKey) + '\0';
  std::vector<Entry> want;
  for (const Entry& e : before) {
    if (e.id == 7 && e.index == 1) {
      want.push_back({1, kPrimaryKey, 7, printed});
    } else if (e.index == 4) {
      want.push_back({4, "0000002000", 7, toIndex});  // 1990 is gone
    } else if (e.index == 10) {
      want.push_back({10, "NEXT", 0, std::string("2001\0", 5)});
    } else {
      want.push_back(e);
    }
    if (e.index == 5) {
      want.push_back({5, "0000001990V", 7,
                      packTexts({"V", "1990", "121726", "100.00", "CITY WATER DEPT", kToday, ""})});
      want.push_back({5, "0000002000I", 7,
                      packTexts({"I", "2000", kToday, "100.00", "CITY WATER DEPT", "", ""})});
    }
  }
  EXPECT_EQ(entries(file), want);
}

TEST_F(MarkPrintedTest, WithoutPositivePayTheRegisterStaysAsItIs) {
  kf::FaultEnv env;
  kf::KeyedFile file(&env);
  prepare(file);
  positionOnCheck(file);
  ASSERT_FALSE(tryMarkCheckPrinted(file, 2001, false));
  std::vector<Entry> register5;
  for (const Entry& e : entries(file)) {
    if (e.index == 5) register5.push_back(e);
  }
  ASSERT_EQ(register5.size(), 1u);
  EXPECT_EQ(register5[0].key, "0000001990I");
}

// The power goes at the n-th I/O of the mark, for every n up to the first
// run that is not reached; the disk is then read as each kind of power
// loss could leave it, after the recovery of the next open.
TEST_F(MarkPrintedTest, APowerCutAtEveryIoLeavesJournalAndCounterInStep) {
  std::vector<Entry> before, after;
  {
    kf::FaultEnv env;
    kf::KeyedFile file(&env);
    prepare(file);
    before = entries(file);
    positionOnCheck(file);
    ASSERT_FALSE(tryMarkCheckPrinted(file, 2001, true));
    after = entries(file);
    kf::closeAllFiles();
  }
  int asBefore = 0, asAfter = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("power cut at I/O " + std::to_string(n));
    kf::FaultEnv env;
    auto file = std::make_unique<kf::KeyedFile>(&env);
    prepare(*file);
    positionOnCheck(*file);
    env.cutPowerAt(n);
    const MaybeFault fault = tryMarkCheckPrinted(*file, 2001, true);
    const bool reached = env.powerIsCut();
    if (!reached) {
      EXPECT_FALSE(fault);
      EXPECT_EQ(entries(*file), after);
    }
    // The process ends with the power: its handles go, nothing more written.
    file.reset();
    kf::dropAllFiles(&env);
    for (auto mode : {kf::FaultEnv::PowerLoss::kDropUnflushed, kf::FaultEnv::PowerLoss::kKeepAll,
                      kf::FaultEnv::PowerLoss::kTear}) {
      for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::unique_ptr<kf::FaultEnv> disk = env.afterPowerLoss(mode, seed);
        {
          kf::KeyedFile reopened(disk.get());
          ASSERT_EQ(reopened.open("checks.fle"), kOk);
          const std::vector<Entry> found = entries(reopened);
          if (found == before) {
            ++asBefore;
            EXPECT_TRUE(reached) << "a mark that went through is lost";
          } else if (found == after) {
            ++asAfter;
          } else {
            ADD_FAILURE() << "neither before nor after the mark";
          }
          ASSERT_EQ(reopened.close(), kOk);
        }
        kf::dropAllFiles(disk.get());
        if (mode != kf::FaultEnv::PowerLoss::kTear) break;  // the others take no seed
      }
    }
    if (!reached) break;
  }
  EXPECT_GT(asBefore, 0);
  EXPECT_GT(asAfter, 0);
}

}  // namespace
