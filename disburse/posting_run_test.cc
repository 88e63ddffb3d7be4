// A posting run that ends in the middle of a check: the check's postings
// and its new status are one unit of work, so the run leaves the ledger,
// the transactions, the vendor, its check history and the check exactly as
// before that check, while the check before it stays posted; and the next
// run posts the check once. The runs end through the fatal report, so each
// runs in a death test's own process on files in a scratch directory. The
// disk refuses a write through a link-time wrapper around pwrite (see
// CMakeLists.txt). A posting to an account of no class, which the ledger
// refuses, ends nothing: the run writes its transaction and goes on.
#include "disburse/posting_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "keyedfile/format.h"
#include "keyedfile/index_entries_test_support.h"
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

namespace {

// The bytes whose write the disk refuses, once; empty for none.
std::string gRefusedBytes;

}  // namespace

extern "C" {
ssize_t __real_pwrite(int fd, const void* buf, size_t n, off_t offset);
ssize_t __wrap_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  if (!gRefusedBytes.empty() &&
      memmem(buf, n, gRefusedBytes.data(), gRefusedBytes.size()) != nullptr) {
    gRefusedBytes.clear();
    errno = EIO;
    return -1;
  }
  return __real_pwrite(fd, buf, n, offset);
}
}  // extern "C"

namespace {

using kf::kOk;

constexpr char kToday[] = "122226";
constexpr int kPaydeskExit = 0;

std::string path(const std::string& dir, const char* base) {
  return kf::dataFilePath(dir, base, 'a');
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

// The cash account of P02 after the second check with a last line of
// 20.00: a text that only the second check's postings write.
constexpr char kCashOfP02AfterSecond[] = "7880.00";

// The five module files of group a in `dir`: the ledger with the class
// ranges, CASH 1010 and ACTP 2010, the accounts 1010, 2010, 5010 and 5020
// of P01 and P02 (never 5099), and 0100, whose first digit is in no class;
// the vendors AAAA and BBBB; the checks.
void makeData(const std::string& dir, const std::vector<Check>& checks) {
  std::filesystem::create_directories(dir);
  for (const char* base : {"vchecks", "trans"}) {
    kf::KeyedFile empty;
    ASSERT_EQ(empty.create(path(dir, base)), kOk);
  }
  kf::KeyedFile ledger;
  ASSERT_EQ(ledger.create(path(dir, "ledger")), kOk);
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
  ASSERT_EQ(vendor.create(path(dir, "vendor")), kOk);
  for (const char* id : {"AAAA", "BBBB"}) {
    add(vendor, 1, id, 0,
        packTexts(
            {id, "VENDOR", "1 MAIN ST", "SPRINGFIELD, IL", "62701", "", "", "1200.00", "", ""}));
  }
  kf::KeyedFile file;
  ASSERT_EQ(file.create(path(dir, "checks")), kOk);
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

using Entry = kf::testing::IndexEntry;

// What a keyed file holds: the entries of every index, sorted, and the
// next record id of its header.
struct Contents {
  std::vector<Entry> entries;
  std::uint32_t nextId = 0;
  bool operator==(const Contents&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Contents& c) {
  return os << testing::PrintToString(c.entries) << ", next id " << c.nextId;
}

Contents contentsOf(const std::string& file) {
  Contents out;
  {
    kf::KeyedFile keyed;
    EXPECT_EQ(keyed.open(file), kOk) << file;
    for (int index = 1; index <= kf::kMaxIndex; ++index) {
      for (const Entry& e : kf::testing::indexEntries(keyed, {index})) out.entries.push_back(e);
    }
  }
  kf::closeAllFiles();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() >= kf::kHeaderSize) {
    out.nextId =
        kf::get32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kf::kHdrNextRecordId);
  }
  std::sort(out.entries.begin(), out.entries.end());
  return out;
}

// paydesk's posting of checks (mode C) on the module files in `dir`, the
// keys it waits for coming from a pipe.
void postChecksIn(const std::string& dir, platform::OutputSink* screen) {
  const int keys = platform::feedKeysFromPipe("\r\r\r\r");
  platform::setOutputSink(screen);
  gChain.dataDrive = dir;
  if (openModuleFiles() != 0 || !readAccountSettings()) std::abort();
  postDisbursements(kCheckPosting);
  closeModuleFiles();
  close(keys);
}

class PostingRunTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = kToday;
    gChain.currentProperty = "P01";
    gChain.groupLetter = 'a';
    gChain.ledgerDigits = 4;
    gProgram = ProgramIdentity{"Velmark", kPaydeskExit};
    std::string pattern = (std::filesystem::temp_directory_path() / "posting-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    run_ = scratch_ + "/run";
    // The files as they are once the first check alone is posted.
    reference_ = scratch_ + "/reference";
    makeData(reference_, {firstCheck()});
    postChecksIn(reference_, &quiet_);
    kf::closeAllFiles();
  }
  void TearDown() override {
    kf::closeAllFiles();
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }

  // The run in a process of its own, which it ends through the fatal
  // report (the screen goes to the standard error, where the death test
  // reads it). The chain file is not there: the hand-over is not saved.
  void postInChildProcess() {
    static platform::FdSink toStandardError(STDERR_FILENO);
    postChecksIn(run_, &toStandardError);
  }

  // The files of the run are those of the reference, but for the second
  // check, which is as it was made: nothing of it was posted, and the
  // first check was.
  void expectAsBeforeTheSecondCheck(const Contents& checksMade) {
    ASSERT_EQ(contentsOf(path(reference_, "trans")).entries.size(), 4u)
        << "the reference posts the first check: two records with their keys";
    for (const char* base : {"ledger", "trans", "vendor", "vchecks"}) {
      EXPECT_EQ(contentsOf(path(run_, base)), contentsOf(path(reference_, base))) << base;
    }
    const Contents reference = contentsOf(path(reference_, "checks"));
    Contents want = reference;
    want.nextId = checksMade.nextId;  // the run's checks file took an id more
    for (const Entry& e : checksMade.entries) {
      const bool second = std::none_of(reference.entries.begin(), reference.entries.end(),
                                       [&e](const Entry& r) { return r.id == e.id; });
      if (second) want.entries.push_back(e);
    }
    std::sort(want.entries.begin(), want.entries.end());
    EXPECT_EQ(contentsOf(path(run_, "checks")), want);
    for (const Entry& e : want.entries) {
      if (e.index == kCheckPrimaryIndex) {
        EXPECT_EQ(fieldAt(e.data, kCheckPostStatus), e.key.starts_with("AAAA") ? kToday : "Y")
            << e.key;
      }
    }
  }

  platform::RecordingSink quiet_;
  std::string scratch_;
  std::string run_;
  std::string reference_;
};

TEST_F(PostingRunTest, AFaultInTheMiddleOfACheckLeavesTheFilesAsBeforeIt) {
  // The second check's vendor, its history and its first line and a half
  // are posted before the account 5099 is not found.
  makeData(run_, {firstCheck(), secondCheck(line("5099", "20.00", "P02"))});
  const Contents checksMade = contentsOf(path(run_, "checks"));
  EXPECT_EXIT(postInChildProcess(), testing::ExitedWithCode(kPaydeskExit),
              "Error in finding account record to post to\\. Account = 5099\\. Error = ");
  expectAsBeforeTheSecondCheck(checksMade);
}

TEST_F(PostingRunTest, AFailedCommitIsReportedAndTheNextRunPostsTheCheckOnce) {
  makeData(run_, {firstCheck(), secondCheck(line("5020", "20.00", "P02"))});
  const Contents checksMade = contentsOf(path(run_, "checks"));
  EXPECT_EXIT(
      {
        gRefusedBytes = kCashOfP02AfterSecond;
        postInChildProcess();
      },
      testing::ExitedWithCode(kPaydeskExit), "Error in updating check record\\. Error = -4");
  expectAsBeforeTheSecondCheck(checksMade);

  // The next run posts the second check, once: the files are those of a
  // run that posted both checks without a failure.
  postChecksIn(run_, &quiet_);
  const std::string whole = scratch_ + "/whole";
  makeData(whole, {firstCheck(), secondCheck(line("5020", "20.00", "P02"))});
  postChecksIn(whole, &quiet_);
  for (const char* base : {"ledger", "trans", "vendor", "vchecks", "checks"}) {
    EXPECT_EQ(contentsOf(path(run_, base)), contentsOf(path(whole, base))) << base;
  }
  EXPECT_EQ(contentsOf(path(whole, "trans")).entries.size(), 12u)
      << "six postings, each with its key";
  kf::KeyedFile ledger;
  ASSERT_EQ(ledger.open(path(whole, "ledger")), kOk);
  char account[512];
  ASSERT_EQ(ledger.find(2, accountKey("P02", "1010"), 0, account, sizeof account), kOk);
  EXPECT_EQ(fieldAt(std::string_view(account, static_cast<std::size_t>(ledger.bytesRead())), 1),
            kCashOfP02AfterSecond);
}

TEST_F(PostingRunTest, AnAccountOfNoClassIsLeftAsItWasAndTheRunGoesOn) {
  makeData(run_, {{"1003", "AAAA", {line("0100", "7.00", "P01"), line("5020", "3.00", "P01")}},
                  secondCheck(line("5020", "20.00", "P02"))});
  postChecksIn(run_, &quiet_);
  kf::closeAllFiles();

  using Fields = std::vector<std::string>;
  {
    // Fields 1, 2 and 29 of the account records of P01.
    kf::KeyedFile ledger;
    ASSERT_EQ(ledger.open(path(run_, "ledger")), kOk);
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
  std::vector<Entry> records;
  {
    kf::KeyedFile trans;
    EXPECT_EQ(trans.open(path(run_, "trans")), kOk);
    records = kf::testing::indexEntries(trans, {1});
  }
  std::sort(records.begin(), records.end(),
            [](const Entry& a, const Entry& b) { return a.id < b.id; });
  std::vector<Fields> postings;
  for (const Entry& e : records) {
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
  for (const Entry& e : contentsOf(path(run_, "checks")).entries) {
    if (e.index == kCheckPrimaryIndex) {
      EXPECT_EQ(fieldAt(e.data, kCheckPostStatus), kToday) << e.key;
    }
  }
}

}  // namespace
