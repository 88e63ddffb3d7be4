// A special check is added as one document: a power cut at any I/O of the
// add leaves the checks file with the whole check, all its entries, or
// with none of it.
#include "checkwrite/computed_check_steps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/run_state.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "records/records.h"

namespace {

using kf::kOk;
using Entries = std::vector<kf::testing::IndexEntry>;
using Loss = kf::FaultEnv::PowerLoss;

constexpr char kChecks[] = "/d/checksa.fle";

// A management fee check of three lines in the working copy.
void loadFeeCheck() {
  gFields.clear();
  for (const auto& [field, text] :
       std::vector<std::pair<int, const char*>>{{kCheckType, "O"},
                                                {kCheckEntryDate, "031526"},
                                                {kCheckLastUpdate, "031526"},
                                                {kCheckPrintStatus, "Y"},
                                                {kCheckPostStatus, "Y"},
                                                {kCheckPayeeName, "BRIGHTWATER MGMT"},
                                                {kCheckDueDate, "040126"}}) {
    gFields.set(field, text);
  }
  gLines = LineTable{};
  const char* properties[] = {"ASH", "BIRCH", "CEDAR"};
  // The amounts are 10.00, 20.00 and 30.00, so the check comes to 60.00.
  for (int n = 1; n <= 3; ++n) {
    gLines.line[n] = {"6010", "MANAGEMENT FEES", std::to_string(10 * n) + ".00", "Management Fee",
                      properties[n - 1]};
  }
  gLines.count = 3;
  gFields.set(kCheckAmount, lineTotal(3));
}

// Opens the checks file anew in the given environment and reads the entries of indexes 1 to 4. All
// files are closed again so that the next round starts without any open.
Entries entriesOnDisk(kf::Env* env) {
  kf::KeyedFile file(env);
  EXPECT_EQ(file.open(kChecks), kOk);
  Entries entries = kf::testing::indexEntries(file, {1, 2, 3, 4});
  file.close();
  kf::closeAllFiles();
  return entries;
}

TEST(SpecialCheckAdd, APowerCutLeavesTheWholeCheckOrNone) {
  Entries whole;
  {
    // An add without a power cut gives the entries that every later round is compared with.
    kf::FaultEnv env;
    kf::KeyedFile checks(&env);
    ASSERT_EQ(checks.create(kChecks), kOk);
    loadFeeCheck();
    ASSERT_FALSE(tryAddSpecialCheck(checks, 3));
    checks.close();
    kf::closeAllFiles();
    whole = entriesOnDisk(&env);
    kf::dropAllFiles(&env);
  }
  ASSERT_EQ(whole.size(), 3u) << "record, entry date and due date keys";

  for (Loss loss : {Loss::kDropUnflushed, Loss::kKeepAll, Loss::kTear}) {
    int cutBefore = 0, cutAfter = 0;
    // Each round starts from a new environment and an empty checks file and cuts the power one I/O
    // later. The loop ends with the first round whose add finishes before its cut is reached.
    for (long n = 1;; ++n) {
      SCOPED_TRACE("power cut at I/O " + std::to_string(n) + ", loss " +
                   std::to_string(static_cast<int>(loss)));
      kf::FaultEnv env;
      kf::KeyedFile checks(&env);
      ASSERT_EQ(checks.create(kChecks), kOk);
      loadFeeCheck();
      // create() has already used some I/Os, so those of the add are counted from here: with start
      // at 12 and n at 3, the cut is reached when the count is 15.
      const long start = env.ioCount();
      env.cutPowerAt(n);
      // A fault may or may not be handed back, by when the cut came.
      (void)tryAddSpecialCheck(checks, 3);
      // Taken before close(), so that only the add's own I/Os decide whether the cut was reached.
      const bool reached = env.ioCount() - start >= n;
      checks.close();
      kf::dropAllFiles(&env);
      // The check is looked for in what this kind of loss leaves on the disk, not in the
      // environment that was cut.
      std::unique_ptr<kf::FaultEnv> after = env.afterPowerLoss(loss, static_cast<std::uint32_t>(n));
      const Entries found = entriesOnDisk(after.get());
      kf::dropAllFiles(after.get());
      if (found.empty()) {
        ++cutBefore;
      } else {
        ++cutAfter;
        // Comparing with the full list catches a check that has its record but lacks one of its
        // date keys.
        EXPECT_EQ(found, whole);
      }
      if (!reached) break;
    }
    // Both outcomes must turn up for each kind of loss; otherwise the cuts all fell on one side of
    // the commit and the loop showed little.
    EXPECT_GT(cutBefore, 0);
    EXPECT_GT(cutAfter, 0);
  }
}

}  // namespace
