// The check record: its primary key, packing and unpacking (also of short
// and damaged records from other programs), the four index entries written
// and removed, the rewrite of a changed check, the counter stored with a
// check, cash in bank, and what every refused write of an add, a delete or
// a rewrite, and a power cut at every I/O of each, leaves in the file.
#include "disburse/check_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "disburse/check_number.h"
#include "disburse/module_files.h"
#include "disburse/power_cut_test_support.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "platform/piped_keys.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/run_end.h"

namespace {

using kf::kNotFound;
using kf::kOk;

constexpr char kToday[] = "031595";
constexpr char kProperty[] = "P01";
constexpr int kPaydeskExit = 0;

// A vendor record of ten fields: id, name, address, city, zip, ..., payments.
std::string vendorRecord(std::string_view id, std::string_view name, std::string_view address) {
  return packTexts({id, name, address, "SPRINGFIELD, IL", "62701", "", "", "1200.00", "", ""});
}

// The working copy of one check: fields 1 to 15 and its lines.
struct Check {
  std::map<int, std::string> field;
  std::vector<DistributionLine> lines;
};

void load(const Check& c) {
  gFields.clear();
  for (const auto& [n, text] : c.field) gFields.set(n, text);
  gLines = LineTable{};
  for (std::size_t i = 0; i < c.lines.size(); ++i) gLines.line[i + 1] = c.lines[i];
  gLines.count = static_cast<int>(c.lines.size());
}

DistributionLine line(std::string account, std::string amount, std::string description,
                      std::string property = kProperty) {
  return {std::move(account), "", std::move(amount), std::move(description), std::move(property)};
}

// A check to the known vendor AB12, numbered 1500, with two lines.
Check vendorCheck() {
  return {{{1, "1500"},
           {2, "O"},
           {3, "150.00"},
           {4, "031495"},
           {5, "031495"},
           {6, "N"},
           {7, "Y"},
           {8, "AB12"},
           {9, "typed name"},
           {10, "typed address"},
           {11, "typed city"},
           {12, "00000"},
           {13, "040195"},
           {14, "99.00"},
           {15, ""}},
          {line("5010", "100.00", "Invoice 7"), line("5020", "50.00", "Invoice 8", "P02")}};
}

// A system-printed check (no number yet) to a payee outside the vendor file.
Check payeeCheck() {
  return {{{2, "P"},
           {3, "75.25"},
           {4, "031595"},
           {5, "031595"},
           {6, "Y"},
           {7, "Y"},
           {9, "Smith Hardware"},
           {10, "12 Elm St"},
           {11, "Oak Park, IL"},
           {12, "60302"},
           {13, "033195"}},
          {line("5010", "75.25", "Nails")}};
}

using Entry = kf::testing::IndexEntry;

// Every entry of the four check indexes, in order.
std::vector<Entry> entries(kf::KeyedFile& file) {
  return kf::testing::indexEntries(file, {1, 2, 3, 4});
}

std::string secondary(std::string key) { return key + '\0'; }

// Vendor and ledger files on disk for the lookups of unpack and the cash
// balance, and the run state the routines read.
class CheckRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = kToday;
    gChain.currentProperty = kProperty;
    gCashAccount = "1010";
    gProgram = ProgramIdentity{"Velmark", kPaydeskExit};
    std::string pattern = (std::filesystem::temp_directory_path() / "check-record-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    ASSERT_EQ(gVendorFile.create(scratch_ + "/vendor.fle"), kOk);
    addTo(gVendorFile, 1, "AB12", vendorRecord("AB12", "ACME SUPPLY", "1 MAIN ST"));
    ASSERT_EQ(gLedgerFile.create(scratch_ + "/ledger.fle"), kOk);
    addTo(gLedgerFile, 1, "1010", packTexts({"1010", "CASH IN BANK"}));
    addTo(gLedgerFile, 1, "5010", packTexts({"5010", "REPAIRS"}));
    addTo(gLedgerFile, 1, "5020", packTexts({"5020", "SUPPLIES"}));
    addTo(gLedgerFile, 2, "P01       1010", packTexts({"900.00", "1000.00"}));
    ASSERT_EQ(gChecksFile.create(scratch_ + "/checks.fle"), kOk);
  }
  void TearDown() override {
    closeModuleFiles();
    kf::closeAllFiles();
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }

  static void addTo(kf::KeyedFile& file, int index, std::string_view key, const std::string& data,
                    std::int32_t id = 0) {
    ASSERT_EQ(file.add(index, key, id, data.data(), static_cast<int>(data.size())), kOk);
  }

  // The death test's own process: one Return waiting for the report's
  // pause, the screen on the standard error, the hand-over in scratch.
  void prepareReportProcess() {
    platform::feedKeysFromPipe("\r");
    static platform::FdSink toStandardError(STDERR_FILENO);
    platform::setOutputSink(&toStandardError);
    if (chdir(scratch_.c_str()) != 0) std::abort();
  }

  std::string scratch_;
};

// ---------------------------------------------------------------------------
// Keys and packing.

TEST(CheckPrimaryKey, PayeePartAndEntryDate) {
  struct Case {
    const char* vendor;
    const char* name;
    const char* key;
  } cases[] = {
      {"", "Smith Hardware", " Smith Har950315"},
      {"AB12", "ignored", "AB12      950315"},
      {"", "Bo", " Bo       950315"},
      {"ABCDEFGHIJKL", "", "ABCDEFGHIJ950315"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkPrimaryKey(c.vendor, c.name, "031595"), c.key) << c.name;
}

TEST_F(CheckRecordTest, PackedLayoutHasTheLineCountAsAByte) {
  load(payeeCheck());
  std::string key;
  const std::string packed = packCheckRecord(&key, 1);
  EXPECT_EQ(key, " Smith Har950315");
  const std::string want =
      packTexts({"", "P", "75.25", "031595", "031595", "Y", "Y", "", "Smith Hardware", "12 Elm St",
                 "Oak Park, IL", "60302", "033195", "", ""}) +
      std::string(1, '\x01') + packTexts({"5010", "75.25", "Nails", "P01"});
  EXPECT_EQ(packed, want);
  // The count given decides, whatever the table holds; nine at most.
  const std::size_t countAt = want.size() - 22;  // the one line takes 21 bytes
  EXPECT_EQ(packCheckRecord(&key, 0), want.substr(0, countAt) + '\0');
  EXPECT_EQ(static_cast<unsigned char>(packCheckRecord(&key, 12)[countAt]), 9u);
}

TEST_F(CheckRecordTest, UnpackRoundTrip) {
  Check nine = payeeCheck();
  nine.lines.clear();
  for (int i = 1; i <= 9; ++i)
    nine.lines.push_back(line("5020", std::to_string(i) + ".00", "d" + std::to_string(i)));
  Check none = vendorCheck();
  none.lines.clear();
  struct Case {
    const char* name;
    Check check;
  } cases[] = {
      {"vendor", vendorCheck()}, {"payee", payeeCheck()}, {"nine lines", nine}, {"no lines", none}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.check);
    std::string key;
    const std::string packed = packCheckRecord(&key, static_cast<int>(c.check.lines.size()));
    gFields.clear();
    gLines = LineTable{};
    unpackCheckRecord(packed);

    const bool known = c.check.field.count(kCheckVendorId) != 0;
    for (int n = 1; n <= kCheckFieldCount; ++n) {
      std::string want = c.check.field.count(n) ? c.check.field.at(n) : "";
      if (known) {
        // A known vendor's name, address and payments come from the vendor file.
        const std::map<int, std::string> fromVendor = {{9, "ACME SUPPLY"},
                                                       {10, "1 MAIN ST"},
                                                       {11, "SPRINGFIELD, IL"},
                                                       {12, "62701"},
                                                       {14, "1200.00"}};
        if (fromVendor.count(n)) want = fromVendor.at(n);
      }
      EXPECT_EQ(gFields.text(n), want) << "field " << n;
    }
    ASSERT_EQ(gLines.count, static_cast<int>(c.check.lines.size()));
    for (int i = 1; i <= gLines.count; ++i) {
      const DistributionLine& got = gLines.line[i];
      const DistributionLine& want = c.check.lines[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(std::tie(got.account, got.amount, got.description, got.property),
                std::tie(want.account, want.amount, want.description, want.property));
      EXPECT_EQ(got.accountName, got.account == "5010" ? "REPAIRS" : "SUPPLIES");
    }
  }
}

TEST_F(CheckRecordTest, UnpackTakesTheVendorsCurrentAddress) {
  load(vendorCheck());
  std::string key;
  const std::string packed = packCheckRecord(&key, 2);
  const std::string moved = vendorRecord("AB12", "ACME SUPPLY", "9 NEW RD");
  ASSERT_EQ(gVendorFile.replace(1, "AB12", 0, moved.data(), static_cast<int>(moved.size())), kOk);
  unpackCheckRecord(packed);
  EXPECT_EQ(gFields.text(kCheckPayeeAddress), "9 NEW RD");
}

TEST_F(CheckRecordTest, UnpackOfShortAndDamagedRecords) {
  const std::string head = packTexts(
      {"7", "O", "30.00", "031595", "031595", "Y", "Y", "", "X", "", "", "", "033195", "", ""});
  const std::string l1 = packTexts({"5010", "10.00", "a", "P01"});
  const std::string l2 = packTexts({"9999", "20.00", "b", "P01"});  // no longer in the ledger
  struct Case {
    const char* name;
    std::string record;
    int lines;
    const char* lastAccount;
    const char* lastProperty;
  } cases[] = {
      {"count above nine, two lines there", head + '\xc8' + l1 + l2, 2, "9999", "P01"},
      {"count beyond the data", head + '\x05' + l1 + l2, 2, "9999", "P01"},
      {"last line cut short", head + '\x02' + l1 + "9999\0002", 2, "9999", ""},
      {"no count byte", head, 0, "", ""},
      {"fewer than fifteen fields", packTexts({"7", "O", "30.00"}), 0, "", ""},
      {"empty", "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(vendorCheck());  // leftovers that must not survive
    unpackCheckRecord(c.record);
    ASSERT_EQ(gLines.count, c.lines);
    if (c.lines > 0) {
      EXPECT_EQ(gLines.line[c.lines].account, c.lastAccount);
      EXPECT_EQ(gLines.line[c.lines].property, c.lastProperty);
      EXPECT_EQ(gLines.line[c.lines].accountName, "");
    }
    for (int i = c.lines + 1; i <= kMaxCheckLines; ++i) EXPECT_EQ(gLines.line[i].account, "");
    EXPECT_EQ(gFields.text(kCheckVendorId), "");
  }
}

// ---------------------------------------------------------------------------
// Writing and removing.

TEST_F(CheckRecordTest, AddWritesEveryIndexEntry) {
  load(vendorCheck());
  addCheckRecord(2);
  load(payeeCheck());
  addCheckRecord(1, 41);
  const std::vector<Entry> got = entries(gChecksFile);

  load(vendorCheck());
  for (int n : {9, 10, 11, 12, 14}) gFields.set(n, "");  // never stored for a known vendor
  std::string vendorKey;
  const std::string vendorPacked = packCheckRecord(&vendorKey, 2);
  load(payeeCheck());
  std::string payeeKey;
  const std::string payeePacked = packCheckRecord(&payeeKey, 1);
  const std::int32_t first = got.size() < 2 ? 0 : got[1].id;
  EXPECT_NE(first, 41);
  const std::vector<Entry> want = {
      {1, " Smith Har950315", 41, payeePacked},       {1, "AB12      950314", first, vendorPacked},
      {2, "950314", first, secondary(vendorKey)},     {2, "950315", 41, secondary(payeeKey)},
      {3, "950331", 41, secondary(payeeKey)},         {3, "950401", first, secondary(vendorKey)},
      {4, "0000001500", first, secondary(vendorKey)},  // the unnumbered check has none
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(secondary(vendorKey).size(), 17u);
}

TEST_F(CheckRecordTest, TwoChecksToOnePayeeOnOneDayStayApart) {
  load(payeeCheck());
  addCheckRecord(1);
  load(payeeCheck());
  addCheckRecord(1);
  const std::vector<Entry> got = entries(gChecksFile);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].key, got[1].key);
  EXPECT_NE(got[0].id, got[1].id);
}

TEST_F(CheckRecordTest, DeleteRemovesTheKeysOfTheStoredCopy) {
  load(vendorCheck());
  addCheckRecord(2);
  load(payeeCheck());
  addCheckRecord(1);
  ASSERT_EQ(gChecksFile.find(1, "AB12      950314", 0, nullptr, 0), 1);
  // A working copy with other keys does not matter.
  gFields.set(kCheckNumber, "7777");
  gFields.set(kCheckDueDate, "123199");
  deleteCheckRecord();
  const std::vector<Entry> got = entries(gChecksFile);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].key, " Smith Har950315");
  EXPECT_EQ(got[1].key, "950315");
  EXPECT_EQ(got[2].key, "950331");
}

TEST_F(CheckRecordTest, RewriteMovesTheChangedKeysOnly) {
  load(vendorCheck());
  addCheckRecord(2);
  ASSERT_EQ(gChecksFile.find(1, "AB12      950314", 0, nullptr, 0), 1);
  const std::int32_t id = gChecksFile.currentRecordId();
  gFields.set(kCheckNumber, "1600");
  gFields.set(kCheckDueDate, "050195");
  gLines.count = 1;
  rewriteCheckRecord(1);
  // Still the current check, as change and delete reads it again from there.
  EXPECT_EQ(gChecksFile.readCurrent(1, nullptr, 0), kOk);
  EXPECT_EQ(gChecksFile.currentRecordId(), id);

  const std::vector<Entry> got = entries(gChecksFile);
  std::vector<std::string> keys;
  for (const Entry& e : got) {
    EXPECT_EQ(e.id, id);
    keys.push_back(std::to_string(e.index) + ":" + e.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"1:AB12      950314", "2:950314", "3:950501",
                                            "4:0000001600"}));
  unpackCheckRecord(got[0].data);
  EXPECT_EQ(gFields.text(kCheckLastUpdate), kToday);
  EXPECT_EQ(gFields.text(kCheckNumber), "1600");
  EXPECT_EQ(gLines.count, 1);
}

TEST_F(CheckRecordTest, AManualCheckIsAddedWithTheCounterItTookItsNumberFrom) {
  load(vendorCheck());  // numbered 1500 from the counter, which moved on
  nextCheckNumber = 1501;
  addCheckAndCounter(2);
  char counter[12] = {};
  ASSERT_EQ(gChecksFile.find(kCheckControlIndex, "NEXT", 0, counter, sizeof counter), kOk);
  EXPECT_EQ(std::string(counter, static_cast<std::size_t>(gChecksFile.bytesRead())),
            std::string("1501\0", 5));
  EXPECT_EQ(gChecksFile.find(kCheckNumberIndex, "0000001500", 0, nullptr, 0), 1);
}

// The counter is read exactly: a text that goes past what paydesk counts
// to ends the run, naming the file, instead of giving the smaller number
// its first digits make.
TEST_F(CheckRecordTest, TheCounterIsReadExactlyOrRefused) {
  auto storeCounter = [](std::string_view text) {
    const std::string data = std::string(text) + '\0';
    ASSERT_EQ(gChecksFile.store(kCheckControlIndex, "NEXT", 0, data.data(),
                                static_cast<int>(data.size())),
              kOk);
  };
  for (auto [text, counter] : {std::pair{"2147483647", 2147483647},
                               std::pair{"000000000000000001500", 1500}}) {
    storeCounter(text);
    loadNextCheckNumber();
    EXPECT_EQ(nextCheckNumber, counter) << text;
  }
  storeCounter("9999999999");
  EXPECT_EXIT(
      {
        prepareReportProcess();
        loadNextCheckNumber();
      },
      testing::ExitedWithCode(kPaydeskExit),
      "Error in locating next check number\\. Error = -51.*Please copy error message and call "
      "Velmark.*>> The check-number counter of checks\\.fle, 9999999999, is past 2147483647");
}

TEST_F(CheckRecordTest, ARefusedWriteEndsTheRunWithItsReport) {
  // Nothing is current in index 1, so the check cannot be read again.
  EXPECT_EXIT(
      {
        prepareReportProcess();
        deleteCheckRecord();
      },
      testing::ExitedWithCode(kPaydeskExit),
      "Error in regetting data\\. Error = -1.*Please copy error message and call Velmark");
}

// ---------------------------------------------------------------------------
// Every refused write, in turn, on a fresh simulated disk: afterwards the
// file holds the check as before the call, whole, or (when the operation
// went through) as after it; the same after reopening.

int errorForIo(long n) { return n % 2 == 0 ? EIO : ENOSPC; }

struct Operation {
  const char* name;
  std::function<void(kf::KeyedFile&)> prepare;    // before the failing call
  std::function<MaybeFault(kf::KeyedFile&)> run;  // sets up the working copy and calls
};

void addBoth(kf::KeyedFile& f) {
  load(payeeCheck());
  ASSERT_FALSE(tryAddCheckRecord(f, 1));
  load(vendorCheck());
  ASSERT_FALSE(tryAddCheckRecord(f, 2));
}

const Operation kOperations[] = {
    {"add",
     [](kf::KeyedFile& f) {
       load(payeeCheck());
       ASSERT_FALSE(tryAddCheckRecord(f, 1));
     },
     [](kf::KeyedFile& f) {
       load(vendorCheck());
       return tryAddCheckRecord(f, 2);
     }},
    {"delete", addBoth,
     [](kf::KeyedFile& f) {
       EXPECT_EQ(f.find(1, "AB12      950314", 0, nullptr, 0), 1);
       return tryDeleteCheckRecord(f);
     }},
    {"rewrite", addBoth,
     [](kf::KeyedFile& f) {
       EXPECT_EQ(f.find(1, "AB12      950314", 0, nullptr, 0), 1);
       load(vendorCheck());
       gFields.set(kCheckNumber, "1600");
       gFields.set(kCheckDueDate, "050195");
       gFields.set(kCheckPostStatus, "N");
       return tryRewriteCheckRecord(f, 1);
     }},
    {"rewrite numbering a check", addBoth,
     [](kf::KeyedFile& f) {
       EXPECT_EQ(f.find(1, " Smith Har950315", 0, nullptr, 0), 1);
       load(payeeCheck());
       gFields.set(kCheckNumber, "1601");
       return tryRewriteCheckRecord(f, 1);
     }},
};

TEST_F(CheckRecordTest, ARefusedWriteLeavesTheCheckWhole) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    std::vector<Entry> before, after;
    {
      kf::FaultEnv env;
      kf::KeyedFile file(&env);
      ASSERT_EQ(file.create("checks.fle"), kOk);
      op.prepare(file);
      before = entries(file);
      ASSERT_FALSE(op.run(file));
      after = entries(file);
      ASSERT_NE(before, after);
      kf::closeAllFiles();
    }
    int faults = 0;
    for (long n = 1;; ++n) {
      SCOPED_TRACE("failing I/O " + std::to_string(n));
      kf::FaultEnv env;
      kf::KeyedFile file(&env);
      ASSERT_EQ(file.create("checks.fle"), kOk);
      op.prepare(file);
      const long start = env.ioCount();
      env.failIoAt(n, errorForIo(n));
      const MaybeFault fault = op.run(file);
      const bool reached = env.ioCount() - start >= n;
      env.failIoAt(0, 0);
      if (fault) {
        ++faults;
        EXPECT_LT(fault->status, kNotFound);
        EXPECT_EQ(fault->keyName, "");
      }
      const std::vector<Entry>& want = fault ? before : after;
      EXPECT_EQ(entries(file), want);
      ASSERT_EQ(file.close(), kOk);
      ASSERT_EQ(file.open("checks.fle"), kOk);
      EXPECT_EQ(entries(file), want);
      ASSERT_EQ(file.close(), kOk);
      kf::closeAllFiles();
      if (!reached) break;
    }
    EXPECT_GT(faults, 0);
  }
}

// ---------------------------------------------------------------------------
// The power cut at every I/O of a write: after recovery the checks file
// holds the check (and the counter it took a number from) wholly or not at
// all, in every index.

constexpr char kChecksOnDisk[] = "/books/checksa.fle";

struct CheckWrite {
  const char* name;
  std::function<MaybeFault()> write;  // on gChecksFile holding the two checks
};

void PrintTo(const CheckWrite& w, std::ostream* os) { *os << w.name; }

const CheckWrite kCheckWrites[] = {
    {"Add",
     [] {
       load(payeeCheck());
       gFields.set(kCheckNumber, "1501");
       return tryAddCheckRecord(gChecksFile, 1);
     }},
    {"AddWithTheCounter",
     [] {
       load(payeeCheck());
       gFields.set(kCheckPrintStatus, "N");
       gFields.set(kCheckNumber, "1501");
       nextCheckNumber = 1502;
       return tryAddCheckAndCounter(gChecksFile, 1);
     }},
    {"Rewrite",
     [] {
       EXPECT_EQ(gChecksFile.find(1, "AB12      950314", 0, nullptr, 0), 1);
       load(vendorCheck());
       gFields.set(kCheckNumber, "1600");
       gFields.set(kCheckDueDate, "050195");
       return tryRewriteCheckRecord(gChecksFile, 1);
     }},
    {"Delete",
     [] {
       EXPECT_EQ(gChecksFile.find(1, "AB12      950314", 0, nullptr, 0), 1);
       return tryDeleteCheckRecord(gChecksFile);
     }},
    {"RewriteWithTheCounter",
     [] {
       EXPECT_EQ(gChecksFile.find(1, "AB12      950314", 0, nullptr, 0), 1);
       load(vendorCheck());
       gFields.set(kCheckNumber, "1600");
       nextCheckNumber = 1601;
       return tryRewriteCheckAndCounter(gChecksFile, 1);
     }},
};

class CheckPowerCutTest : public testing::TestWithParam<CheckWrite> {
 protected:
  void SetUp() override { gChain.currentDate = kToday; }
  void TearDown() override { kf::closeAllFiles(); }
};

TEST_P(CheckPowerCutTest, LeavesTheCheckWholeOrAbsent) {
  powercut::expectWholeOrAbsentAfterEveryCut(
      {.paths = {kChecksOnDisk},
       .prepare =
           [] {
             ASSERT_EQ(gChecksFile.create(kChecksOnDisk), kOk);
             nextCheckNumber = 1501;
             ASSERT_EQ(storeNextCheckNumber(gChecksFile), kOk);
             load(payeeCheck());
             ASSERT_FALSE(tryAddCheckRecord(gChecksFile, 1));
             load(vendorCheck());
             ASSERT_FALSE(tryAddCheckRecord(gChecksFile, 2));
           },
       .write = GetParam().write,
       .closeHandles = [] { gChecksFile.close(); }});
}

INSTANTIATE_TEST_SUITE_P(EveryCut, CheckPowerCutTest, testing::ValuesIn(kCheckWrites),
                         [](const auto& write) { return std::string(write.param.name); });

// ---------------------------------------------------------------------------
// The counter after a manual check: it follows the number taken, never
// goes below one used, and refuses a number whose next one it cannot hold.

TEST(CounterAfter, FollowsTheNumberTakenAndNeverGoesBack) {
  struct Case {
    std::int32_t counter;
    const char* number;
    std::optional<std::int32_t> after;
  } cases[] = {
      {1500, "1500", 1501},       {1500, "2001", 2002},   {1500, "1200", 1500},
      {5, "0012", 13},            {1500, "A12", 1500},    {1500, "", 1500},
      {1500, "-5", 1500},         {1500, "12B", 1500},    {1, "12B", 13},
      {1500, "2147483646", 2147483647},
      {1500, "2147483647", std::nullopt},
      {1500, "9999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counterAfter(c.counter, c.number), c.after) << c.counter << " " << c.number;
  }
}

// ---------------------------------------------------------------------------
// Cash in bank.

TEST_F(CheckRecordTest, CashInBankCountsChecksToPostAndOnAccountsPayable) {
  struct Case {
    const char* post;
    const char* amount;
  } cases[] = {
      {"Y", "100.00"}, {"A031495", "20.50"}, {"N", "4000.00"}, {"031495", "300.00"}, {"", "50.00"}};
  for (const Case& c : cases) {
    load(payeeCheck());
    gFields.set(kCheckPostStatus, c.post);
    gFields.set(kCheckAmount, c.amount);
    addCheckRecord(1);
  }
  EXPECT_EQ(cashInBank(), 100000 - 10000 - 2050);
  EXPECT_EQ(countedAmount("Y", "12.34"), 1234);
  EXPECT_EQ(countedAmount("N", "12.34"), 0);
}

TEST_F(CheckRecordTest, CashInBankReadsShortAndLongRecordsSafely) {
  // A record longer than the 512 bytes read, whose fields 3 and 7 lie at
  // its start, then one that ends inside field 3: read past its end, the
  // bytes left in the buffer would give it the amount 9900 "To Post".
  std::string longRecord = packTexts({"", "O", "10.00", "", "", "", "Y"});
  longRecord += packTexts({std::string(700, 'x')});
  addTo(gChecksFile, 1, " A        950315", longRecord, 1);
  addTo(gChecksFile, 1, " B        950315",
        std::string("1\0O\0"
                    "99",
                    6),
        2);
  EXPECT_EQ(cashInBank(), 100000 - 1000);
}

}  // namespace
