// Posting runs on the simulated disk, which the programs' own file handles
// use in place of the operating system's through the default environment.
//
// Each check's postings and its new status are one unit of work. A run
// that ends in the middle of a check, through the fatal report, leaves the
// ledger, the transactions, the vendor, its check history and the check as
// before that check, while the checks before it stay posted, and the next
// run posts the check once; a power cut at any I/O of posting a check
// leaves it wholly posted or not at all. A posting to an account of no
// class, which the ledger refuses, ends nothing: the run writes its
// transaction and goes on.
//
// The runs that end through the fatal report run in a death test's own
// process, whose simulated disk dies with it: at its exit the files are
// folded and their bytes, with the text the screen was sent, are written
// to a scratch directory, from where the test puts them on a disk of its
// own.
#include "disburse/posting_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "disburse/power_cut_test_support.h"
#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "platform/piped_keys.h"
#include "posting/posting_keys.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/run_end.h"
#include "tests/harness/temp_dir.h"

namespace {

using kf::kOk;
using powercut::DiskState;

constexpr char kToday[] = "122226";
constexpr int kPaydeskExit = 0;
constexpr char kDrive[] = "/books";
constexpr const char* kModuleFiles[] = {"checks", "vchecks", "vendor", "trans", "ledger"};

std::string path(const char* base) { return kf::dataFilePath(kDrive, base, 'a'); }

std::vector<std::string> modulePaths() {
  std::vector<std::string> paths;
  for (const char* base : kModuleFiles) paths.push_back(path(base));
  return paths;
}

void add(kf::KeyedFile& file, int index, const std::string& key, std::int32_t id,
         const std::string& data) {
  ASSERT_EQ(file.add(index, key, id, data.data(), static_cast<int>(data.size())), kOk) << key;
}

// A manual check to post in mode C: number, vendor, lines.
struct Check {
  const char* number;
  const char* vendor;
  std::vector<DistributionLine> lines;
};

DistributionLine line(const char* account, const char* amount, const char* property) {
  return {account, "", amount, "INVOICE", property};
}

// The first check in posting order, to vendor AAAA.
Check firstCheck() { return {"1001", "AAAA", {line("5020", "50.00", "P01")}}; }

// The second, to vendor BBBB, over property P02; `last` is its last line.
Check secondCheck(DistributionLine last) {
  return {"1002", "BBBB", {line("5010", "100.00", "P02"), std::move(last)}};
}

// The five module files of group a on the default disk: the ledger with the
// class ranges, CASH 1010 and ACTP 2010, the accounts 1010, 2010, 5010 and
// 5020 of P01 and P02 (never 5099), and 0100, whose first digit is in no
// class; the vendors AAAA and BBBB; the checks.
void makeData(const std::vector<Check>& checks) {
  for (const char* base : {"vchecks", "trans"}) {
    kf::KeyedFile empty;
    ASSERT_EQ(empty.create(path(base)), kOk);
  }
  kf::KeyedFile ledger;
  ASSERT_EQ(ledger.create(path("ledger")), kOk);
  add(ledger, 10, "", 1, packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "9", "4"}));
  add(ledger, 11, "CASH", 0, packTexts({"1010"}));
  add(ledger, 11, "ACTP", 0, packTexts({"2010"}));
  for (const char* account : {"0100", "1010", "2010", "5010", "5020"}) {
    add(ledger, 1, account, 0, packTexts({account, "ACCOUNT"}));
    for (const char* property : {"P01", "P02"}) {
      std::vector<std::string> record(29, "0.00");
      if (std::string_view(account) == "1010") {
        record[0] = record[1] = std::string_view(property) == "P01" ? "10000.00" : "8000.00";
      }
      record[28] = "113026";
      std::string data;
      for (const std::string& f : record) data += f + '\0';
      add(ledger, 2, accountKey(property, account), 0, data);
    }
  }
  kf::KeyedFile vendor;
  ASSERT_EQ(vendor.create(path("vendor")), kOk);
  for (const char* id : {"AAAA", "BBBB"}) {
    add(vendor, 1, id, 0,
        packTexts(
            {id, "VENDOR", "1 MAIN ST", "SPRINGFIELD, IL", "62701", "", "", "1200.00", "", ""}));
  }
  kf::KeyedFile file;
  ASSERT_EQ(file.create(path("checks")), kOk);
  for (const Check& c : checks) {
    gFields.clear();
    gLines = LineTable{};
    for (std::size_t i = 0; i < c.lines.size(); ++i) gLines.line[i + 1] = c.lines[i];
    gLines.count = static_cast<int>(c.lines.size());
    gFields.set(kCheckNumber, c.number);
    gFields.set(kCheckType, "O");
    gFields.set(kCheckAmount, lineTotal(gLines.count));
    gFields.set(kCheckEntryDate, "122026");
    gFields.set(kCheckLastUpdate, "122026");
    gFields.set(kCheckDueDate, "122026");
    gFields.set(kCheckPrintStatus, "N");
    gFields.set(kCheckPostStatus, "Y");
    gFields.set(kCheckVendorId, c.vendor);
    ASSERT_FALSE(tryAddCheckRecord(file, gLines.count));
  }
}

// Opens the module files of the default disk and reads the account
// settings, as paydesk does before its menu.
void openFiles() {
  gChain.dataDrive = kDrive;
  ASSERT_EQ(openModuleFiles(), 0);
  ASSERT_TRUE(readAccountSettings());
}

// The first check of the checks file in posting order, unpacked into the
// working copy, and current in index 1.
void unpackFirstCheck() {
  char record[kMaxPackedCheck];
  ASSERT_EQ(gChecksFile.first(kCheckPrimaryIndex, record, sizeof record), kOk);
  unpackCheckRecord(std::string_view(record, static_cast<std::size_t>(gChecksFile.bytesRead())));
}

// paydesk's posting of checks (mode C) on the module files of the default
// disk, the keys it waits for coming from a pipe; `armed` runs once the
// files are open, just before the run.
void postChecks(platform::OutputSink* screen, const std::function<void()>& armed = {}) {
  const int keys = platform::feedKeysFromPipe("\r\r\r\r");
  platform::setOutputSink(screen);
  openFiles();
  if (armed) armed();
  postDisbursements(kCheckPosting);
  closeModuleFiles();
  close(keys);
}

// What the module files on `disk` hold once the next run has recovered them.
DiskState stateOf(kf::FaultEnv* disk) { return powercut::stateAfterRecovery(disk, modulePaths()); }

// The death test's process: its disk, and where its exit leaves the files
// and the screen.
kf::FaultEnv* gChildDisk = nullptr;
std::string gChildDumpDir;
platform::RecordingSink gChildScreen;

void dumpChildDisk() {
  kf::closeAllFiles();
  std::vector<std::string> names;
  (void)gChildDisk->listDir(kDrive, &names);
  for (const std::string& name : names) {
    std::string bytes;
    if (!gChildDisk->contents(kf::joinPath(kDrive, name), &bytes)) continue;
    std::ofstream(gChildDumpDir + "/" + name, std::ios::binary) << bytes;
  }
  std::ofstream(gChildDumpDir + "/screen", std::ios::binary) << gChildScreen.bytes();
}

// In a death test's process: a fresh disk holding `checks`, spoilt by
// `spoil` when given, then the posting run with the n-th I/O after the
// files are open refused (0: none); the process ends through the fatal
// report or, after a run that ends normally, with paydesk's exit status.
[[noreturn]] void postInChildProcess(const std::vector<Check>& checks, long refusedIo,
                                     const std::string& dumpDir,
                                     void (*spoil)(kf::FaultEnv&) = nullptr) {
  static kf::FaultEnv disk;
  static kf::ScopedDefaultEnv onDisk(&disk);
  gChildDisk = &disk;
  gChildDumpDir = dumpDir;
  std::atexit(dumpChildDisk);
  makeData(checks);
  if (spoil != nullptr) spoil(disk);
  postChecks(&gChildScreen, [refusedIo] {
    if (refusedIo > 0) disk.failIoAt(refusedIo, EIO);
  });
  std::exit(kPaydeskExit);
}

// The disk a death test's process left in `dir`; fails the test when
// anything but the five module files is there (a log not folded).
std::unique_ptr<kf::FaultEnv> diskLeftIn(const screentest::TempDir& dir) {
  auto disk = std::make_unique<kf::FaultEnv>();
  for (const char* base : kModuleFiles) {
    const std::string file = kf::baseOf(path(base));
    const std::string bytes = dir.read(file);
    EXPECT_FALSE(bytes.empty()) << file;
    disk->setContents(path(base), bytes);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), std::size(kModuleFiles) + 1) << testing::PrintToString(names);
  return disk;
}

// The vendor file's root node given a level no node of its tree has: the
// file opens, and every find in it is refused as damaged.
void damageVendorFile(kf::FaultEnv& disk) {
  std::string bytes;
  ASSERT_TRUE(disk.contents(path("vendor"), &bytes));
  const int root = static_cast<unsigned char>(bytes[1]) | static_cast<unsigned char>(bytes[2]) << 8;
  bytes[static_cast<std::size_t>(1024 * (root + 1))] = 9;
  disk.setContents(path("vendor"), bytes);
}

class PostingRunTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = kToday;
    gChain.currentProperty = "P01";
    gChain.groupLetter = 'a';
    gChain.ledgerDigits = 4;
    gProgram = ProgramIdentity{"Velmark", kPaydeskExit};
    platform::setOutputSink(&quiet_);
  }
  void TearDown() override {
    closeModuleFiles();
    kf::closeAllFiles();
  }

  // A fresh disk holding `checks`, with what `change` does to it in this
  // process; the state its files are then in.
  DiskState stateAfter(const std::vector<Check>& checks, const std::function<void()>& change) {
    kf::FaultEnv disk;
    {
      kf::ScopedDefaultEnv onDisk(&disk);
      makeData(checks);
      change();
    }
    return stateOf(&disk);
  }

  // The first check in posting order posted, as a run that ends right after
  // it leaves the files.
  DiskState firstPostedOnly(const std::vector<Check>& checks) {
    return stateAfter(checks, [] {
      openFiles();
      unpackFirstCheck();
      ASSERT_FALSE(tryPostAndRewriteCheck(kCheckPosting));
      closeModuleFiles();
    });
  }

  platform::RecordingSink quiet_;
};

TEST_F(PostingRunTest, AFaultInTheMiddleOfACheckLeavesTheFilesAsBeforeIt) {
  // The second check's vendor, its history and its first line and a half
  // are posted before the account 5099 is not found.
  const std::vector<Check> checks = {firstCheck(), secondCheck(line("5099", "20.00", "P02"))};
  screentest::TempDir dump;
  EXPECT_EXIT(postInChildProcess(checks, 0, dump.path()), testing::ExitedWithCode(kPaydeskExit),
              "");
  EXPECT_NE(dump.read("screen").find(
                "Error in finding account record to post to. Account = 5099. Error = -1"),
            std::string::npos);
  const DiskState want = firstPostedOnly(checks);
  ASSERT_NE(want, stateAfter(checks, [] {}));
  EXPECT_EQ(stateOf(diskLeftIn(dump).get()), want);
}

// Only "not found" means a vendor is gone: a vendor file that cannot be
// read ends the run through the fatal report, naming the file, before
// anything of the check is posted.
TEST_F(PostingRunTest, ADamagedVendorFileIsAFileErrorNotAMissingVendor) {
  const std::vector<Check> checks = {firstCheck()};
  screentest::TempDir dump;
  EXPECT_EXIT(postInChildProcess(checks, 0, dump.path(), damageVendorFile),
              testing::ExitedWithCode(kPaydeskExit), "");
  const std::string screen = dump.read("screen");
  EXPECT_NE(screen.find("Error in locating vendor. Vendor = AAAA. Error = -30"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find(">> vendora.fle is damaged: run fle check on it"), std::string::npos);
  EXPECT_EQ(screen.find("is not in system"), std::string::npos);
  EXPECT_EQ(screen.find("Done Posting."), std::string::npos);
  // The other four files as they were made; the vendor file is left
  // damaged as it was.
  std::vector<std::string> others = modulePaths();
  std::erase(others, path("vendor"));
  kf::FaultEnv made;
  {
    kf::ScopedDefaultEnv onDisk(&made);
    makeData(checks);
  }
  EXPECT_EQ(powercut::stateAfterRecovery(diskLeftIn(dump).get(), others),
            powercut::stateAfterRecovery(&made, others));
}

// A line whose property has no record of the account is refused at entry;
// one that reaches posting (a record removed by another program) names the
// check and the property in the fault, and nothing of the check is posted.
TEST_F(PostingRunTest, AMissingAccountRecordNamesTheCheckAndTheProperty) {
  const std::vector<Check> checks = {{"1005", "AAAA", {line("5010", "40.00", "P03")}}};
  MaybeFault fault;
  const DiskState left = stateAfter(checks, [&fault] {
    openFiles();
    unpackFirstCheck();
    fault = tryPostOneCheck(kCheckPosting);
    closeModuleFiles();
  });
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->step, "finding account record to post to");
  EXPECT_EQ(fault->keyValue, "1010");  // the cash credit comes first
  EXPECT_FALSE(isFileError(fault->status));
  EXPECT_EQ(fault->file, "ledgera.fle");
  EXPECT_EQ(fault->detail, "check 1005: property P03 has no account 1010");
  EXPECT_EQ(left, stateAfter(checks, [] {}));
}

TEST_F(PostingRunTest, ARefusedWriteAnywhereEndsTheRunAndTheNextRunPostsEachCheckOnce) {
  const std::vector<Check> checks = {firstCheck(), secondCheck(line("5020", "20.00", "P02"))};
  const DiskState made = stateAfter(checks, [] {});
  const DiskState firstOnly = firstPostedOnly(checks);
  long total = 0;
  // Both posted by a run without a refusal, and the I/Os it does once the
  // files are open.
  const DiskState both = stateAfter(checks, [&] {
    auto* disk = static_cast<kf::FaultEnv*>(kf::Env::defaultEnv());
    long opened = 0;
    postChecks(&quiet_, [&] { opened = disk->ioCount(); });
    total = disk->ioCount() - opened;
  });
  ASSERT_GT(total, 0);

  bool commitRefusalSeen = false;
  for (long n = 1; n <= total; ++n) {
    SCOPED_TRACE("refused I/O " + std::to_string(n) + " of " + std::to_string(total));
    screentest::TempDir dump;
    EXPECT_EXIT(postInChildProcess(checks, n, dump.path()), testing::ExitedWithCode(kPaydeskExit),
                "");
    const std::string screen = dump.read("screen");
    const std::unique_ptr<kf::FaultEnv> disk = diskLeftIn(dump);
    const DiskState left = stateOf(disk.get());
    // Every check is posted wholly or not at all, in posting order; a run
    // that left one unposted said so.
    EXPECT_TRUE(left == made || left == firstOnly || left == both);
    if (left != both) {
      EXPECT_NE(screen.find("Please copy error message and call Velmark immediately!!"),
                std::string::npos);
    }
    if (left == firstOnly &&
        screen.find("Error in updating check record. Error = -4") != std::string::npos) {
      commitRefusalSeen = true;
    }

    // The next run posts what is left, once.
    {
      kf::ScopedDefaultEnv onDisk(disk.get());
      postChecks(&quiet_);
    }
    EXPECT_EQ(stateOf(disk.get()), both);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(commitRefusalSeen) << "no run failed at the commit of the second check";
}

TEST_F(PostingRunTest, AnAccountOfNoClassIsLeftAsItWasAndTheRunGoesOn) {
  kf::FaultEnv disk;
  kf::ScopedDefaultEnv onDisk(&disk);
  makeData({{"1003", "AAAA", {line("0100", "7.00", "P01"), line("5020", "3.00", "P01")}},
            secondCheck(line("5020", "20.00", "P02"))});
  postChecks(&quiet_);

  using Fields = std::vector<std::string>;
  {
    // Fields 1, 2 and 29 of the account records of P01.
    kf::KeyedFile ledger;
    ASSERT_EQ(ledger.open(path("ledger")), kOk);
    auto accountOfP01 = [&ledger](const char* number) {
      char record[512];
      EXPECT_EQ(ledger.find(2, accountKey("P01", number), 0, record, sizeof record), kOk) << number;
      const std::string_view r(record, static_cast<std::size_t>(ledger.bytesRead()));
      return Fields{std::string(fieldAt(r, 1)), std::string(fieldAt(r, 2)),
                    std::string(fieldAt(r, 29))};
    };
    EXPECT_EQ(accountOfP01("0100"), (Fields{"0.00", "0.00", "113026"}));
    EXPECT_EQ(accountOfP01("1010"), (Fields{"9990.00", "9990.00", kToday}));
    EXPECT_EQ(accountOfP01("5020"), (Fields{"3.00", "3.00", kToday}));
  }

  // Every posting has its transaction, the refused one too, and the check
  // after it is posted as well.
  const DiskState posted = stateOf(&disk);
  std::vector<kf::testing::IndexEntry> records;
  for (const auto& e : posted.at(path("trans")).entries) {
    if (e.index == 1) records.push_back(e);
  }
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a.id < b.id; });
  std::vector<Fields> postings;
  for (const auto& e : records) {
    postings.push_back({std::string(fieldAt(e.data, 1)), std::string(fieldAt(e.data, 4)),
                        std::string(fieldAt(e.data, 8))});
  }
  EXPECT_EQ(postings, (std::vector<Fields>{{"1010", "C", "1003"},
                                           {"0100", "D", "1003"},
                                           {"1010", "C", "1003"},
                                           {"5020", "D", "1003"},
                                           {"1010", "C", "1002"},
                                           {"5010", "D", "1002"},
                                           {"1010", "C", "1002"},
                                           {"5020", "D", "1002"}}));
  for (const auto& e : posted.at(path("checks")).entries) {
    if (e.index == kCheckPrimaryIndex) {
      EXPECT_EQ(fieldAt(e.data, kCheckPostStatus), kToday) << e.key;
    }
  }
}

// A power cut at every I/O of posting one check with three lines to a
// vendor: the ledger, the transactions, the vendor's payments and its check
// history, and with the rewrite the check's status, are there all together
// or not at all.
struct PostingWrite {
  const char* name;
  MaybeFault (*write)(char mode);
};

void PrintTo(const PostingWrite& w, std::ostream* os) { *os << w.name; }

const PostingWrite kPostingWrites[] = {
    {"PostAndRewrite", tryPostAndRewriteCheck},
    {"PostAlone", tryPostOneCheck},
};

class PostingPowerCutTest : public PostingRunTest,
                            public testing::WithParamInterface<PostingWrite> {};

TEST_P(PostingPowerCutTest, LeavesTheCheckWhollyPostedOrNotAtAll) {
  powercut::expectWholeOrAbsentAfterEveryCut(
      {.paths = modulePaths(),
       .prepare =
           [] {
             makeData({{"1004",
                        "AAAA",
                        {line("5010", "40.00", "P01"), line("5020", "25.00", "P02"),
                         line("5010", "10.50", "P02")}}});
             openFiles();
             unpackFirstCheck();
           },
       .write = [] { return GetParam().write(kCheckPosting); },
       .closeHandles = [] { closeModuleFiles(); }});
}

INSTANTIATE_TEST_SUITE_P(EveryCut, PostingPowerCutTest, testing::ValuesIn(kPostingWrites),
                         [](const auto& write) { return std::string(write.param.name); });

}  // namespace
