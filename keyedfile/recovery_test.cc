// Recovery on the simulated disk: what a crashed process's log brings back,
// and the logs that must never be applied (another file at the name, a file
// changed since by another program, a log of another format, a bad
// checksum, a torn tail, a log whose process still runs).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "keyedfile/crc32c.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/storage_test_support.h"
#include "keyedfile/unit_of_work.h"

namespace kf {
namespace {

using testing::crashProcess;
using testing::FileModel;
using testing::logsIn;
using testing::snapshot;
using Loss = FaultEnv::PowerLoss;

constexpr char kDir[] = "/d";
constexpr char kPathA[] = "/d/a.fle";
constexpr char kPathB[] = "/d/b.fle";

class RecoveryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    a_.reset();
    b_.reset();
    closeAllFiles();
    dropAllFiles(env_.get());
  }

  std::shared_ptr<Pager> open(const char* path) {
    std::shared_ptr<Pager> p;
    EXPECT_EQ(acquirePager(env_.get(), path, false, &p), kOk) << path;
    return p;
  }

  // A new file with three nodes, committed and closed.
  void makeFile(const char* path) {
    std::shared_ptr<Pager> p;
    ASSERT_EQ(acquirePager(env_.get(), path, true, &p), kOk);
    p->begin();
    ASSERT_EQ(p->appendZeroNodes(3), kOk);
    put16(p->writableHeader() + kHdrNodeCount, 3);
    ASSERT_EQ(p->commit(), kOk);
  }

  // One operation: node n filled with `fill`, the header's next record id
  // set to `fill`.
  static Status fillNode(Pager* p, int n, std::uint8_t fill) {
    p->begin();
    Block* b = nullptr;
    Status s = p->writableNode(n, &b);
    if (s != kOk) return s;
    std::memset(b->bytes, fill, kBlockSize);
    put32(p->writableHeader() + kHdrNextRecordId, fill);
    return p->commit();
  }

  // a.fle made, opened, and given three operations: node i filled with
  // 0xA0 + i by operation i. `states` gets the file before and after each.
  void commitThreeGroups(std::vector<FileModel>* states) {
    makeFile(kPathA);
    a_ = open(kPathA);
    states->push_back(snapshot(a_.get()));
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(fillNode(a_.get(), i, static_cast<std::uint8_t>(0xA0 + i)), kOk);
      states->push_back(snapshot(a_.get()));
    }
  }

  std::string bytesOf(const std::string& path) { return bytesOf(env_.get(), path); }
  static std::string bytesOf(FaultEnv* env, const std::string& path) {
    std::string out;
    EXPECT_TRUE(env->contents(path, &out)) << path;
    return out;
  }

  std::unique_ptr<FaultEnv> env_ = std::make_unique<FaultEnv>();
  std::shared_ptr<Pager> a_;
  std::shared_ptr<Pager> b_;
};

TEST_F(RecoveryTest, CommittedOperationsComeBackAfterPowerLoss) {
  std::vector<FileModel> states;
  ASSERT_NO_FATAL_FAILURE(commitThreeGroups(&states));
  ASSERT_EQ(logsIn(env_.get(), kDir).size(), 1u);
  env_ = crashProcess(std::move(env_), Loss::kDropUnflushed, 0, a_);
  // The file itself never got the changes flushed: only the log has them.
  EXPECT_EQ(testing::modelOfBytes(bytesOf(kPathA)), states[0]);

  a_ = open(kPathA);
  EXPECT_EQ(snapshot(a_.get()), states.back());
  EXPECT_TRUE(logsIn(env_.get(), kDir).empty());
  EXPECT_EQ(testing::modelOfBytes(bytesOf(kPathA)), states.back());
}

// The log of a crashed unit over a.fle and b.fle meets the directory in
// the states a person or another program can leave it in: it is applied
// when every file it changes holds a state the crash can have left, and
// otherwise kept, with a.fle and b.fle refused and nothing written.
TEST_F(RecoveryTest, ALogIsAppliedOnlyToFilesThatFitIt) {
  makeFile(kPathA);
  makeFile(kPathB);
  {
    KeyedFile other(env_.get());  // another keyed file of the directory
    ASSERT_EQ(other.create("/d/other.fle"), kOk);
  }
  closeAllFiles();
  a_ = open(kPathA);
  b_ = open(kPathB);
  ASSERT_EQ(fillNode(a_.get(), 0, 0xA0), kOk);
  {
    UnitOfWork unit;
    ASSERT_EQ(fillNode(a_.get(), 1, 0xA1), kOk);
    ASSERT_EQ(fillNode(b_.get(), 1, 0xB1), kOk);
    ASSERT_EQ(unit.commit(), kOk);
  }
  const FileModel wantA = snapshot(a_.get());
  const FileModel wantB = snapshot(b_.get());
  // Only the log holds the changes: the files are as they were made.
  env_ = crashProcess(std::move(env_), Loss::kDropUnflushed, 0, a_, b_);
  const std::string logPath = std::string(kDir) + "/" + logsIn(env_.get(), kDir).at(0);

  struct Case {
    const char* what;
    std::function<void(FaultEnv*)> change;
    bool applied;
    int changedElsewhere = -1;  // a node of a.fle, not the log's, whose byte 9 was flipped
  };
  const auto rewrite = [](FaultEnv* env, const std::function<void(std::string*)>& edit) {
    std::string bytes;
    ASSERT_TRUE(env->contents(kPathA, &bytes));
    edit(&bytes);
    env->setContents(kPathA, bytes);
  };
  const Case cases[] = {
      {"left as the crash left it", [](FaultEnv*) {}, true},
      {"a.fle copied over itself, a new file with the same bytes",
       [](FaultEnv* env) {
         std::string bytes;
         ASSERT_TRUE(env->contents(kPathA, &bytes));
         ASSERT_EQ(env->removeFile(kPathA), 0);
         env->setContents(kPathA, bytes);
       },
       true},
      {"another keyed file put at a.fle's name",
       [](FaultEnv* env) {
         std::string bytes;
         ASSERT_TRUE(env->contents("/d/other.fle", &bytes));
         ASSERT_EQ(env->removeFile(kPathA), 0);
         env->setContents(kPathA, bytes);
       },
       false},
      {"a node the log writes changed by another program",
       [&](FaultEnv* env) { rewrite(env, [](std::string* b) { (*b)[2 * kBlockSize + 700] ^= 1; }); },
       false},
      {"the header written by another program",
       [&](FaultEnv* env) {
         rewrite(env, [](std::string* b) {
           auto* h = reinterpret_cast<std::uint8_t*>(b->data());
           put32(h + kHdrNextRecordId, get32(h + kHdrNextRecordId) + 1);
           put32(h + kHdrChangeCounter, get32(h + kHdrChangeCounter) + 1);
         });
       },
       false},
      {"a node appended by another program",
       [&](FaultEnv* env) { rewrite(env, [](std::string* b) { b->append(kBlockSize, '\0'); }); },
       false},
      {"the last node cut off",
       [&](FaultEnv* env) { rewrite(env, [](std::string* b) { b->resize(b->size() - kBlockSize); }); },
       false},
      // Only what the log writes is compared; the change stays beside it.
      {"a node the log does not write changed by another program",
       [&](FaultEnv* env) { rewrite(env, [](std::string* b) { (*b)[3 * kBlockSize + 9] ^= 1; }); },
       true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto env = env_->afterPowerLoss(Loss::kKeepAll, 0);
    c.change(env.get());
    std::string aBefore;
    ASSERT_TRUE(env->contents(kPathA, &aBefore));
    const std::string bBefore = bytesOf(env.get(), kPathB);
    const std::string logBefore = bytesOf(env.get(), logPath);
    if (c.applied) {
      FileModel expectA = wantA;
      if (c.changedElsewhere >= 0) expectA.nodes[static_cast<std::size_t>(c.changedElsewhere)][9] ^= 1;
      std::shared_ptr<Pager> a;
      std::shared_ptr<Pager> b;
      ASSERT_EQ(acquirePager(env.get(), kPathA, false, &a), kOk);
      ASSERT_EQ(acquirePager(env.get(), kPathB, false, &b), kOk);
      EXPECT_EQ(snapshot(a.get()), expectA) << testing::firstDifference(snapshot(a.get()), expectA);
      EXPECT_EQ(snapshot(b.get()), wantB);
      EXPECT_TRUE(logsIn(env.get(), kDir).empty());
    } else {
      for (const char* path : {kPathA, kPathB}) {
        KeyedFile file(env.get());
        EXPECT_EQ(file.open(path), kLogConflict) << path;
        EXPECT_EQ(file.whyRefused().rfind("commit log " + logPath + " is kept: /d/a.fle: ", 0), 0u)
            << file.whyRefused();
      }
      KeyedFile other(env.get());  // a file the log has nothing for opens
      EXPECT_EQ(other.open("/d/other.fle"), kOk);
      EXPECT_EQ(other.whyRefused(), "");
      other.close();
      closeAllFiles();
      EXPECT_EQ(bytesOf(env.get(), kPathA), aBefore);
      EXPECT_EQ(bytesOf(env.get(), kPathB), bBefore);
      EXPECT_EQ(bytesOf(env.get(), logPath), logBefore);
    }
    closeAllFiles();
    dropAllFiles(env.get());
  }

  // A file of the log that is gone has nothing to bring up to date; the
  // others get the log.
  ASSERT_EQ(env_->removeFile(kPathA), 0);
  b_ = open(kPathB);
  EXPECT_EQ(snapshot(b_.get()), wantB);
  EXPECT_TRUE(logsIn(env_.get(), kDir).empty());
}

// A group that changes a node in a few places logs only those places; the
// other bytes come from the file, which after a crash holds them as they
// were, whether the node's new content reached it whole, torn or not at
// all. A file whose bytes there were changed by another program is refused.
TEST_F(RecoveryTest, AChangeInPlacesTakesTheOtherBytesFromTheFile) {
  makeFile(kPathA);
  a_ = open(kPathA);
  ASSERT_EQ(fillNode(a_.get(), 1, 0x11), kOk);
  a_.reset();  // folded: node 1 holds 0x11 in the file
  a_ = open(kPathA);
  a_->begin();
  Block* b = nullptr;
  ASSERT_EQ(a_->writableNode(1, &b), kOk);
  std::memset(b->bytes + 100, 0x22, 10);
  std::memset(b->bytes + 600, 0, 30);
  ASSERT_EQ(a_->commit(), kOk);
  const FileModel want = snapshot(a_.get());
  env_ = crashProcess(std::move(env_), Loss::kKeepAll, 0, a_);
  const std::string logPath = std::string(kDir) + "/" + logsIn(env_.get(), kDir).at(0);
  const std::string log = bytesOf(logPath);
  EXPECT_LT(log.find_last_not_of('\0') + 1, static_cast<std::size_t>(kLogHeaderSize + 200))
      << "the log holds more than the change";

  const std::size_t node1 = 2 * kBlockSize;
  const std::string before(kBlockSize, '\x11');
  const struct {
    const char* what;
    std::function<void(std::string*)> edit;  // of a.fle's bytes as the crash left them
    bool applied;
  } cases[] = {
      {"node 1 as the group left it", [](std::string*) {}, true},
      {"node 1 as before the group", [&](std::string* f) { f->replace(node1, kBlockSize, before); },
       true},
      {"node 1 torn: its first sector new, its second old",
       [&](std::string* f) { f->replace(node1 + kSectorSize, kSectorSize, before, 0, kSectorSize); },
       true},
      {"node 1 torn: its first sector old, its second new",
       [&](std::string* f) { f->replace(node1, kSectorSize, before, 0, kSectorSize); }, true},
      {"a byte the group kept changed by another program",
       [&](std::string* f) { (*f)[node1 + 300] = 0x33; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto env = env_->afterPowerLoss(Loss::kKeepAll, 0);
    std::string bytes = bytesOf(env.get(), kPathA);
    c.edit(&bytes);
    env->setContents(kPathA, bytes);
    KeyedFile file(env.get());
    if (c.applied) {
      std::shared_ptr<Pager> a;
      ASSERT_EQ(acquirePager(env.get(), kPathA, false, &a), kOk);
      EXPECT_EQ(snapshot(a.get()), want) << testing::firstDifference(snapshot(a.get()), want);
      EXPECT_TRUE(logsIn(env.get(), kDir).empty());
    } else {
      EXPECT_EQ(file.open(kPathA), kLogConflict);
      EXPECT_EQ(file.whyRefused(), "commit log " + logPath +
                                       " is kept: /d/a.fle: node 1 holds bytes the log neither "
                                       "wrote nor replaced");
      EXPECT_EQ(bytesOf(env.get(), kPathA), bytes);
    }
    closeAllFiles();
    dropAllFiles(env.get());
  }
}

// `log` as the same records in a log of format `version`: the header's
// version and checksum set, and every record's checksum chained anew.
std::string withVersion(std::string log, std::uint8_t version) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(log.data());
  bytes[kLogVersionAt] = version;
  std::uint32_t chain = crc32c(0, bytes, kLogHeaderCrc);
  put32(bytes + kLogHeaderCrc, chain);
  std::size_t pos = kLogHeaderSize;
  while (pos + kRecordHeaderSize + kRecordCrcSize <= log.size() && bytes[pos + kRecType] != 0) {
    const std::size_t body = kRecordHeaderSize + get32(bytes + pos + kRecPayloadLength);
    std::uint8_t previous[4];
    put32(previous, chain);
    chain = crc32c(crc32c(0, previous, 4), bytes + pos, body);
    put32(bytes + pos + body, chain);
    pos += body + kRecordCrcSize;
  }
  return log;
}

// A log of format 2, which the engine wrote before it kept changes in
// place of blocks, is read and applied as it always was.
TEST_F(RecoveryTest, ALogOfTheFormatBeforeChangesIsApplied) {
  std::vector<FileModel> states;
  ASSERT_NO_FATAL_FAILURE(commitThreeGroups(&states));  // whole blocks only
  env_ = crashProcess(std::move(env_), Loss::kDropUnflushed, 0, a_);
  const std::string logPath = std::string(kDir) + "/" + logsIn(env_.get(), kDir).at(0);
  env_->setContents(logPath, withVersion(bytesOf(logPath), kLogVersionWithoutChanges));
  a_ = open(kPathA);
  EXPECT_EQ(snapshot(a_.get()), states.back());
  EXPECT_TRUE(logsIn(env_.get(), kDir).empty());
}

// A log of another format cannot be read, so it is kept and refuses every
// file of its directory; a new file can still be made there.
TEST_F(RecoveryTest, LogOfAnotherFormatIsKeptAndRefusesTheDirectory) {
  makeFile(kPathA);
  makeFile(kPathB);
  a_ = open(kPathA);
  ASSERT_EQ(fillNode(a_.get(), 1, 0xA1), kOk);
  env_ = crashProcess(std::move(env_), Loss::kDropUnflushed, 0, a_);
  const std::string logPath = std::string(kDir) + "/" + logsIn(env_.get(), kDir).at(0);
  std::string log = bytesOf(logPath);
  log[kLogVersionAt] = 1;
  std::uint8_t crc[4];
  put32(crc, crc32c(0, log.data(), kLogHeaderCrc));
  log.replace(kLogHeaderCrc, 4, reinterpret_cast<const char*>(crc), 4);
  env_->setContents(logPath, log);
  const std::string aBefore = bytesOf(kPathA);

  for (const char* path : {kPathA, kPathB}) {
    KeyedFile file(env_.get());
    EXPECT_EQ(file.open(path), kLogConflict) << path;
    EXPECT_EQ(file.whyRefused(), "commit log " + logPath + " is kept: " + logPath +
                                     ": it is a commit log of another format (version 1), which "
                                     "this program cannot read");
  }
  KeyedFile fresh(env_.get());
  EXPECT_EQ(fresh.create("/d/new.fle"), kOk);
  fresh.close();
  closeAllFiles();
  EXPECT_EQ(bytesOf(logPath), log);
  EXPECT_EQ(bytesOf(kPathA), aBefore);
}

// Damage inside group k of the three keeps groups 0 to k-1 and drops the
// rest.
TEST_F(RecoveryTest, DamagedOrTornLogAppliesOnlyTheGroupsBeforeTheDamage) {
  std::vector<FileModel> states;
  ASSERT_NO_FATAL_FAILURE(commitThreeGroups(&states));
  env_ = crashProcess(std::move(env_), Loss::kDropUnflushed, 0, a_);
  std::vector<std::string> logs = logsIn(env_.get(), kDir);
  ASSERT_EQ(logs.size(), 1u);
  std::string logPath = std::string(kDir) + "/" + logs[0];
  std::string log = bytesOf(logPath);
  std::size_t groupStart[3];
  for (int i = 0; i < 3; ++i) {
    groupStart[i] = log.find(std::string(kBlockSize, static_cast<char>(0xA0 + i)));
    ASSERT_NE(groupStart[i], std::string::npos);
  }
  std::size_t end = log.find_last_not_of('\0') + 1;

  struct Case {
    std::string what;
    std::string log;
    int groupsKept;
  };
  std::vector<Case> cases;
  for (int k = 0; k < 3; ++k) {
    std::string flipped = log;
    flipped[groupStart[k] + 100] ^= 0x01;
    cases.push_back({"bit flipped in group " + std::to_string(k), flipped, k});
  }
  std::string header = log;
  header[9] ^= 0x01;  // the generation, under the header checksum
  cases.push_back({"header damaged", header, 0});
  // Every length of the last group short of its full commit record.
  for (std::size_t cut = groupStart[2]; cut < end; ++cut) {
    cases.push_back({"cut at " + std::to_string(cut), log.substr(0, cut), 2});
  }
  cases.push_back({"whole", log.substr(0, end), 3});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto env = env_->afterPowerLoss(Loss::kKeepAll, 0);  // the same disk, the same inodes
    env->setContents(logPath, c.log);
    std::shared_ptr<Pager> p;
    ASSERT_EQ(acquirePager(env.get(), kPathA, false, &p), kOk);
    EXPECT_EQ(snapshot(p.get()), states[static_cast<std::size_t>(c.groupsKept)])
        << testing::firstDifference(snapshot(p.get()), states[c.groupsKept]);
    EXPECT_TRUE(logsIn(env.get(), kDir).empty());
    p.reset();
    dropAllFiles(env.get());
  }
}

// A log whose lock is held belongs to a process still running: it is read
// at most, never applied or removed, and a file it has changes for is
// reported in use.
TEST_F(RecoveryTest, LogOfARunningProcessIsNeverTouched) {
  makeFile(kPathA);
  makeFile(kPathB);
  FileModel oldA = snapshot(open(kPathA).get());
  a_ = open(kPathA);
  ASSERT_EQ(fillNode(a_.get(), 0, 0xA5), kOk);
  FileModel newA = snapshot(a_.get());
  env_ = crashProcess(std::move(env_), Loss::kDropUnflushed, 0, a_);
  std::string logPath = std::string(kDir) + "/" + logsIn(env_.get(), kDir).at(0);
  std::string logBefore = bytesOf(logPath);
  std::string fileBefore = bytesOf(kPathA);

  std::unique_ptr<File> holder;  // the other process, still alive
  ASSERT_EQ(env_->openFile(logPath, OpenMode::kExisting, &holder), 0);
  ASSERT_EQ(holder->lockExclusive(), 0);
  std::shared_ptr<Pager> p;
  EXPECT_EQ(acquirePager(env_.get(), kPathA, false, &p), kInUse);
  b_ = open(kPathB);  // the log holds nothing for b.fle
  EXPECT_EQ(bytesOf(logPath), logBefore);
  EXPECT_EQ(bytesOf(kPathA), fileBefore);
  EXPECT_EQ(testing::modelOfBytes(fileBefore), oldA);

  holder.reset();  // that process ends: now the log is folded
  a_ = open(kPathA);
  EXPECT_EQ(snapshot(a_.get()), newA);
}

// Closing a.fle while b.fle stays open leaves a.fle complete on disk, and
// no later recovery replays its records over what another program wrote
// into it afterwards.
TEST_F(RecoveryTest, ClosedFileIsPlainAndNeverReplayedOver) {
  makeFile(kPathA);
  makeFile(kPathB);
  a_ = open(kPathA);
  b_ = open(kPathB);
  ASSERT_EQ(fillNode(a_.get(), 0, 0xA1), kOk);
  ASSERT_EQ(fillNode(b_.get(), 0, 0xB1), kOk);
  FileModel aClosed = snapshot(a_.get());
  a_.reset();
  auto durable = env_->afterPowerLoss(Loss::kDropUnflushed, 0);
  std::string aBytes;
  ASSERT_TRUE(durable->contents(kPathA, &aBytes));
  EXPECT_EQ(testing::modelOfBytes(aBytes), aClosed);

  // Another program changes a.fle; then this process crashes.
  aBytes[kBlockSize + 5] = 0x42;
  env_->setContents(kPathA, aBytes);
  ASSERT_EQ(fillNode(b_.get(), 1, 0xB2), kOk);
  FileModel bLast = snapshot(b_.get());
  env_ = crashProcess(std::move(env_), Loss::kDropUnflushed, 0, b_);

  a_ = open(kPathA);
  EXPECT_EQ(snapshot(a_.get()), testing::modelOfBytes(aBytes));
  b_ = open(kPathB);
  EXPECT_EQ(snapshot(b_.get()), bLast);
}

// A commit whose log write or flush fails reports it, leaves the pager as
// before, and never comes back after a crash; the next commit works.
TEST_F(RecoveryTest, FailedCommitIsRolledBackAndNeverRecovered) {
  struct Case {
    long io;  // 1: the log write, 2: the log flush
    int err;
    Status expected;
  };
  const Case cases[] = {
      {1, EIO, kWriteFailed},
      {1, ENOSPC, kShortWrite},
      {2, EIO, kSyncFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    env_ = std::make_unique<FaultEnv>();
    makeFile(kPathA);
    a_ = open(kPathA);
    ASSERT_EQ(fillNode(a_.get(), 0, 0xA0), kOk);  // the log exists from here
    FileModel before = snapshot(a_.get());
    env_->failIoAt(c.io, c.err);
    EXPECT_EQ(fillNode(a_.get(), 1, 0xA1), c.expected);
    EXPECT_EQ(snapshot(a_.get()), before);
    ASSERT_EQ(fillNode(a_.get(), 2, 0xA2), kOk);
    FileModel after = snapshot(a_.get());
    env_ = crashProcess(std::move(env_), Loss::kKeepAll, 0, a_);
    a_ = open(kPathA);
    EXPECT_EQ(snapshot(a_.get()), after);
    a_.reset();
    closeAllFiles();
    dropAllFiles(env_.get());
  }
}

// The hot path: one flush per committed operation, no directory flush.
TEST_F(RecoveryTest, OneFlushPerCommittedOperation) {
  makeFile(kPathA);
  a_ = open(kPathA);
  ASSERT_EQ(fillNode(a_.get(), 0, 1), kOk);  // creates the log
  long files = env_->fileFlushes();
  long dirs = env_->dirFlushes();
  constexpr int kOps = 40;
  for (int i = 0; i < kOps; ++i) {
    ASSERT_EQ(fillNode(a_.get(), i % 3, static_cast<std::uint8_t>(i)), kOk);
  }
  EXPECT_EQ(env_->fileFlushes() - files, kOps);
  EXPECT_EQ(env_->dirFlushes() - dirs, 0);
}

TEST_F(RecoveryTest, LogIsRemovedWhenTheLastFileCloses) {
  makeFile(kPathA);
  makeFile(kPathB);
  a_ = open(kPathA);
  b_ = open(kPathB);
  ASSERT_EQ(fillNode(a_.get(), 0, 1), kOk);
  ASSERT_EQ(fillNode(b_.get(), 0, 2), kOk);
  EXPECT_EQ(logsIn(env_.get(), kDir).size(), 1u);  // one log for the directory
  a_.reset();
  EXPECT_EQ(logsIn(env_.get(), kDir).size(), 1u);
  b_.reset();
  EXPECT_TRUE(logsIn(env_.get(), kDir).empty());
}

}  // namespace
}  // namespace kf
