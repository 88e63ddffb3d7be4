// The issue register's void of a deleted check: a printed check deleted by
// the user leaves its void entry with what the bank knows of it, in the
// same unit of work as the delete, and only while positive pay is in use.
#include "disburse/issue_register.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/run_state.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/pager.h"
#include "records/records.h"
#include "records/run_state.h"

namespace {

using kf::kOk;
using Entry = kf::testing::IndexEntry;

constexpr char kToday[] = "122926";

// A check numbered 2000, printed on 12/22/26 (or still to print), to the
// vendor V100 or to a payee outside the vendor file.
void loadCheck(bool printed, bool toVendor) {
  gFields.clear();
  gLines = LineTable{};
  gLines.line[1] = {"5010", "", "40.00", "ROOF", "P01"};
  gLines.count = 1;
  gFields.set(kCheckNumber, printed ? "2000" : "");
  gFields.set(kCheckType, "O");
  gFields.set(kCheckAmount, "40.00");
  gFields.set(kCheckEntryDate, "122026");
  gFields.set(kCheckPrintStatus, printed ? "122226" : "Y");
  gFields.set(kCheckPostStatus, "Y");
  gFields.set(kCheckVendorId, toVendor ? "V100" : "");
  gFields.set(kCheckPayeeName, "POST OFFICE");
  gFields.set(kCheckDueDate, "122026");
}

class VoidTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = kToday;
    ASSERT_EQ(gVendorFile.create("vendor.fle"), kOk);
    const std::string vendor = packTexts({"V100", "ACME SUPPLY CO", "1 MAIN ST"});
    ASSERT_EQ(gVendorFile.add(1, "V100", 0, vendor.data(), static_cast<int>(vendor.size())), kOk);
  }
  void TearDown() override {
    gVendorFile.close();
    kf::closeAllFiles();
  }
  // The checks file with the one check, index 1 on it.
  void prepare(kf::KeyedFile& file, bool printed, bool toVendor) {
    ASSERT_EQ(file.create("checks.fle"), kOk);
    loadCheck(printed, toVendor);
    ASSERT_FALSE(tryAddCheckRecord(file, 1, 3));
    ASSERT_EQ(file.first(kCheckPrimaryIndex, nullptr, 0), kOk);
  }
  kf::FaultEnv env_;
  kf::ScopedDefaultEnv scoped_{&env_};
};

std::vector<Entry> entries(kf::KeyedFile& file) {
  return kf::testing::indexEntries(file, {1, 2, 3, 4, 5});
}

TEST_F(VoidTest, APrintedCheckDeletedLeavesItsVoid) {
  struct Case {
    const char* name;
    bool printed;
    bool toVendor;
    bool positivePay;
    std::vector<Entry> left;
  } cases[] = {
      {"to a vendor",
       true,
       true,
       true,
       {{5, "0000002000V", 3,
         packTexts({"V", "2000", "122226", "40.00", "ACME SUPPLY CO", kToday, ""})}}},
      {"to a payee",
       true,
       false,
       true,
       {{5, "0000002000V", 3,
         packTexts({"V", "2000", "122226", "40.00", "POST OFFICE", kToday, ""})}}},
      {"never printed", false, false, true, {}},
      {"without positive pay", true, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kf::KeyedFile file;
    prepare(file, c.printed, c.toVendor);
    ASSERT_FALSE(tryDeleteIssuedCheck(file, c.positivePay, kToday));
    EXPECT_EQ(entries(file), c.left);
    ASSERT_EQ(file.close(), kOk);
    ASSERT_EQ(env_.removeFile("checks.fle"), 0);
  }
}

// Every refused I/O in turn: the check and no void, or the void and no
// check, never one without the other.
TEST_F(VoidTest, ARefusedWriteLeavesTheCheckAndNoVoid) {
  std::vector<Entry> before, after;
  {
    kf::KeyedFile file;
    prepare(file, true, false);
    before = entries(file);
    ASSERT_EQ(file.first(kCheckPrimaryIndex, nullptr, 0), kOk);
    ASSERT_FALSE(tryDeleteIssuedCheck(file, true, kToday));
    after = entries(file);
    ASSERT_EQ(file.close(), kOk);
    ASSERT_EQ(env_.removeFile("checks.fle"), 0);
  }
  int faults = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("failing I/O " + std::to_string(n));
    kf::KeyedFile file;
    prepare(file, true, false);
    const long start = env_.ioCount();
    env_.failIoAt(n, n % 2 == 0 ? EIO : ENOSPC);
    const MaybeFault fault = tryDeleteIssuedCheck(file, true, kToday);
    const bool reached = env_.ioCount() - start >= n;
    env_.failIoAt(0, 0);
    if (fault) ++faults;
    EXPECT_EQ(entries(file), fault ? before : after);
    ASSERT_EQ(file.close(), kOk);
    ASSERT_EQ(file.open("checks.fle"), kOk);
    EXPECT_EQ(entries(file), fault ? before : after);
    ASSERT_EQ(file.close(), kOk);
    ASSERT_EQ(env_.removeFile("checks.fle"), 0);
    if (!reached) break;
  }
  EXPECT_GT(faults, 0);
}

}  // namespace
