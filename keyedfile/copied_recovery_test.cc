// A data directory copied after a crash recovers as the original does.
//
// Two checks are posted, each as one unit of work over the five files of a
// posting (ledger, transactions, vendors, vendor history, checks), and the
// run is broken at every I/O by each fault of the crash harness. Before the
// original is opened again, its directory is copied to another directory of
// the same disk and to another disk, so every file and the commit log get
// new identities. Each copy must then hold exactly what the original holds
// after its own recovery, which is the books before the unit that was cut
// or after it, and every file must pass the structure check. A third copy,
// with another keyed file put at the vendor file's name, must never have
// its log applied: either the log has nothing to apply, or it is kept and
// every file of the unit is refused.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/log.h"
#include "keyedfile/pager.h"
#include "keyedfile/storage_test_support.h"
#include "keyedfile/unit_of_work.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

using testing::arm;
using testing::copyDirectory;
using testing::crashProcess;
using testing::Fault;
using testing::IndexEntry;
using testing::kFaults;
using testing::logsIn;
using Loss = FaultEnv::PowerLoss;

constexpr char kBooks[] = "/books";
enum PostingFile { kLedger, kTransactions, kVendors, kHistory, kChecks, kFileCount };
constexpr const char* kNames[kFileCount] = {"ledgera.fle", "transa.fle", "vendora.fle",
                                            "vchecksa.fle", "checksa.fle"};

using Files = std::array<std::unique_ptr<KeyedFile>, kFileCount>;

// What one file holds: the entries of its indexes and its next record id.
struct FileState {
  std::vector<IndexEntry> entries;
  std::uint32_t nextId = 0;
  bool operator==(const FileState&) const = default;
};
using Books = std::array<FileState, kFileCount>;

std::string pathIn(const std::string& dir, int f) { return joinPath(dir, kNames[f]); }

// Text fields of a record, long enough that a few new records split leaves.
std::string record(const std::string& key, const std::string& amount, std::size_t size) {
  std::string r = key + '\0' + amount + '\0';
  r.resize(size, static_cast<char>('a' + key.size() % 26));
  return r;
}

std::string accountKey(int property, int account) {
  return "P" + std::to_string(100 + property) + " " + std::to_string(5000 + 10 * account);
}
std::string vendorKey(int v) { return "V" + std::to_string(100 + v); }
std::string checkKey(int c) { return "CHK" + std::to_string(1000 + c); }

[[nodiscard]] Status put(KeyedFile& file, int index, const std::string& key, std::int32_t id,
                         const std::string& data) {
  return file.store(index, key, id, data.data(), static_cast<int>(data.size()));
}

// A record under a new record id in index 1 and its key under index 2, as
// the transaction and history files keep them.
[[nodiscard]] Status addWithNewId(KeyedFile& file, const std::string& key, const std::string& data) {
  Status s = file.newRecordId();
  if (s != kOk) return s;
  s = put(file, 1, key, file.newId(), data);
  if (s != kOk) return s;
  return put(file, 2, key.substr(0, 8), file.newId(), key);
}

// The books before any posting: accounts of three properties, earlier
// transactions and vendor checks, vendors and the checks to be posted.
void makeBooks(Env* env) {
  Files files;
  for (int f = 0; f < kFileCount; ++f) {
    files[f] = std::make_unique<KeyedFile>(env);
    ASSERT_EQ(files[f]->create(pathIn(kBooks, f)), kOk) << kNames[f];
  }
  for (int p = 0; p < 3; ++p) {
    for (int a = 0; a < 12; ++a) {
      ASSERT_EQ(put(*files[kLedger], 1, accountKey(p, a), 0, record(accountKey(p, a), "1000.00", 90)),
                kOk);
    }
  }
  for (int t = 0; t < 24; ++t) {
    const std::string key = accountKey(t % 3, t % 12) + " 9501" + std::to_string(10 + t);
    ASSERT_EQ(addWithNewId(*files[kTransactions], key, record(key, "25.00", 160)), kOk);
  }
  for (int v = 0; v < 10; ++v) {
    ASSERT_EQ(put(*files[kVendors], 1, vendorKey(v), 0, record(vendorKey(v), "0.00", 220)), kOk);
    const std::string key = vendorKey(v) + " 950101";
    ASSERT_EQ(addWithNewId(*files[kHistory], key, record(key, "10.00", 140)), kOk);
  }
  for (int c = 0; c < 16; ++c) {
    ASSERT_EQ(put(*files[kChecks], 1, checkKey(c), c + 1, record(checkKey(c), "Y", 300)), kOk);
    ASSERT_EQ(put(*files[kChecks], 2, "950201" + checkKey(c), c + 1, checkKey(c)), kOk);
  }
}

// Posts check c as one unit: cash credited and three accounts debited, a
// transaction for each, the vendor's payments to date, the vendor check,
// and the check's post status and number.
[[nodiscard]] Status postCheck(Files& files, int c) {
  UnitOfWork unit;
  const int property = c % 3;
  const std::string date = "9503" + std::to_string(10 + c);
  for (int a = 0; a < 4; ++a) {
    const std::string account = accountKey(property, a == 0 ? 0 : 3 * a + c);
    Status s = put(*files[kLedger], 1, account, 0, record(account, std::to_string(900 - a) + ".50", 90));
    if (s != kOk) return s;
    const std::string key = account + " " + date;
    s = addWithNewId(*files[kTransactions], key, record(key, std::to_string(a + 1) + "25.00", 160));
    if (s != kOk) return s;
  }
  const std::string vendor = vendorKey(c % 10);
  Status s = put(*files[kVendors], 1, vendor, 0, record(vendor, "1337.00", 220));
  if (s == kOk) s = addWithNewId(*files[kHistory], vendor + " " + date, record(vendor, "1337.00", 140));
  if (s == kOk) s = put(*files[kChecks], 1, checkKey(c), c + 1, record(checkKey(c), date, 300));
  if (s == kOk) s = put(*files[kChecks], 4, "00000" + std::to_string(20000 + c), c + 1, checkKey(c));
  if (s != kOk) return s;  // the unit rolls back as it ends
  return unit.commit();
}

constexpr int kChecksPosted = 2;

Status openAll(Env* env, const std::string& dir, Files* files) {
  for (int f = 0; f < kFileCount; ++f) {
    (*files)[f] = std::make_unique<KeyedFile>(env);
    Status s = (*files)[f]->open(pathIn(dir, f));
    if (s != kOk) return s;
  }
  return kOk;
}

// Opens the books in `dir` as the next run would (recovering them), folds
// them, and reads what they hold; each file must pass the structure check
// and no log may be left.
Books recoverAndRead(FaultEnv* env, const std::string& dir) {
  Books books;
  Files files;
  Status opened = openAll(env, dir, &files);
  EXPECT_EQ(opened, kOk) << dir;
  if (opened != kOk) return books;
  closeAllFiles();  // folded: the files' bytes hold everything
  for (int f = 0; f < kFileCount; ++f) {
    books[f].entries = testing::indexEntries(*files[f], {1, 2, 3, 4});
    std::string bytes;
    EXPECT_TRUE(env->contents(pathIn(dir, f), &bytes));
    books[f].nextId = get32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kHdrNextRecordId);
    VerifyReport report = verifyBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const Problem& p : report.problems) {
      ADD_FAILURE() << pathIn(dir, f) << " node " << p.node << ": " << p.text;
    }
  }
  files = Files();
  closeAllFiles();
  EXPECT_TRUE(logsIn(env, dir).empty()) << dir;
  return books;
}

std::map<std::string, std::string> bytesIn(FaultEnv* env, const std::string& dir) {
  std::map<std::string, std::string> out;
  std::vector<std::string> names;
  EXPECT_EQ(env->listDir(dir, &names), 0);
  for (const std::string& name : names) EXPECT_TRUE(env->contents(joinPath(dir, name), &out[name]));
  return out;
}

// The copy with another keyed file at the vendor file's name. Its log is
// never applied: nothing in the copy is written. Either the log holds no
// unit and every file opens, the other four as `original` holds them, or
// every file of the unit is refused, naming the vendor file. Returns
// whether they were refused.
bool expectReplacedCopyUntouched(FaultEnv* env, const std::string& dir, const Books& original) {
  const std::map<std::string, std::string> before = bytesIn(env, dir);
  Files files;
  int refused = 0;
  for (int f = 0; f < kFileCount; ++f) {
    files[f] = std::make_unique<KeyedFile>(env);
    const Status s = files[f]->open(pathIn(dir, f));
    if (s == kLogConflict) {
      ++refused;
      EXPECT_NE(files[f]->whyRefused().find(": " + pathIn(dir, kVendors) + ": "), std::string::npos)
          << files[f]->whyRefused();
    } else {
      EXPECT_EQ(s, kOk) << kNames[f];
    }
  }
  EXPECT_TRUE(refused == 0 || refused == kFileCount) << refused << " files refused";
  if (refused == 0) {
    for (int f = 0; f < kFileCount; ++f) {
      if (f == kVendors) continue;
      EXPECT_EQ(testing::indexEntries(*files[f], {1, 2, 3, 4}), original[f].entries) << kNames[f];
    }
  }
  files = Files();
  closeAllFiles();
  // A log without a unit in it is removed as usual; nothing else changes.
  std::map<std::string, std::string> after = bytesIn(env, dir);
  std::map<std::string, std::string> expected = before;
  if (refused == 0) {
    std::erase_if(expected, [](const auto& item) { return isLogName(item.first); });
  }
  EXPECT_TRUE(after == expected) << "the copy was written";
  return refused > 0;
}

class CopiedRecoveryTest : public ::testing::TestWithParam<std::uint64_t> {
 protected:
  void SetUp() override {
    savedThreshold_ = foldThreshold();
    setFoldThreshold(GetParam());
  }
  void TearDown() override { setFoldThreshold(savedThreshold_); }

 private:
  std::uint64_t savedThreshold_ = 0;
};

TEST_P(CopiedRecoveryTest, ACopyOfTheDirectoryHoldsWhatTheOriginalRecovers) {
  // The books made once; every run starts from a copy of that disk.
  FaultEnv made;
  ASSERT_NO_FATAL_FAILURE(makeBooks(&made));
  closeAllFiles();
  dropAllFiles(&made);

  // The books after 0, 1 and 2 postings, and the I/Os the postings take.
  std::vector<Books> states;
  long total = 0;
  {
    auto env = made.afterPowerLoss(Loss::kKeepAll, 0);
    states.push_back(recoverAndRead(env.get(), kBooks));
    Files files;
    ASSERT_EQ(openAll(env.get(), kBooks, &files), kOk);
    const long start = env->ioCount();
    for (int c = 0; c < kChecksPosted; ++c) {
      ASSERT_EQ(postCheck(files, c), kOk);
      auto snapshot = env->afterPowerLoss(Loss::kKeepAll, 0);
      states.push_back(recoverAndRead(snapshot.get(), kBooks));
      dropAllFiles(snapshot.get());
    }
    total = env->ioCount() - start;
    files = Files();
    closeAllFiles();
    dropAllFiles(env.get());
  }
  ASSERT_NE(states[0], states[1]);
  ASSERT_NE(states[1], states[2]);
  ASSERT_GT(states[1][kTransactions].entries.size(), states[0][kTransactions].entries.size());

  int refusedCopies = 0;
  int openedCopies = 0;
  for (const Fault& fault : kFaults) {
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(std::string(fault.name) + ", I/O " + std::to_string(n));
      auto env = made.afterPowerLoss(Loss::kKeepAll, 0);
      Files files;
      ASSERT_EQ(openAll(env.get(), kBooks, &files), kOk);
      arm(env.get(), fault, n);
      int posted = 0;
      while (posted < kChecksPosted && postCheck(files, posted) == kOk) ++posted;
      // The run ends here: cut off by the power, or killed after the failure
      // with everything written so far kept.
      env = crashProcess(std::move(env), fault.powerCut ? fault.loss : Loss::kKeepAll,
                         fault.seed + static_cast<std::uint32_t>(n), files[0], files[1],
                         files[2], files[3], files[4]);

      ASSERT_NO_FATAL_FAILURE(copyDirectory(env.get(), kBooks, env.get(), "/elsewhere"));
      FaultEnv otherDisk;
      ASSERT_NO_FATAL_FAILURE(copyDirectory(env.get(), kBooks, &otherDisk, kBooks));
      ASSERT_NO_FATAL_FAILURE(copyDirectory(env.get(), kBooks, env.get(), "/replaced"));
      std::string checks;
      ASSERT_TRUE(env->contents(pathIn("/replaced", kChecks), &checks));
      ASSERT_EQ(env->removeFile(pathIn("/replaced", kVendors)), 0);
      env->setContents(pathIn("/replaced", kVendors), checks);

      const Books original = recoverAndRead(env.get(), kBooks);
      // A unit whose commit failed is absent; the one cut off by the power
      // may have reached the log whole.
      const bool asBefore = original == states[static_cast<std::size_t>(posted)];
      const bool withCut = fault.powerCut && posted < kChecksPosted &&
                           original == states[static_cast<std::size_t>(posted) + 1];
      EXPECT_TRUE(asBefore || withCut) << posted << " checks posted";
      EXPECT_TRUE(recoverAndRead(env.get(), "/elsewhere") == original) << "the copy beside it";
      EXPECT_TRUE(recoverAndRead(&otherDisk, kBooks) == original) << "the copy on another disk";
      if (expectReplacedCopyUntouched(env.get(), "/replaced", original)) {
        ++refusedCopies;
      } else {
        ++openedCopies;
      }
      dropAllFiles(&otherDisk);
      dropAllFiles(env.get());
      if (HasFailure()) return;
    }
  }
  // Both ways of meeting the foreign file came up.
  EXPECT_GT(refusedCopies, 0);
  EXPECT_GT(openedCopies, 0);
}

// With a small threshold the log is folded after each check, so the second
// check is logged in a new generation; with the usual one both checks stay
// in one generation and their blocks may be written into the files torn.
INSTANTIATE_TEST_SUITE_P(FoldThresholds, CopiedRecoveryTest,
                         ::testing::Values(std::uint64_t{4 * 1024}, std::uint64_t{1024 * 1024}));

}  // namespace
}  // namespace kf
