// Crash tests: a small workload runs once for every n with the n-th I/O
// failing, or with the power cut at the n-th I/O and the unflushed writes
// dropped, kept or torn; then a fresh view of the disk is opened and checked
// against a model: every committed operation is there, the interrupted one
// wholly or not at all, and nothing else. The same for the commit of a unit
// of work over two files, and for a compaction, which leaves the old file
// or the new one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "keyedfile/compact.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/log.h"
#include "keyedfile/pager.h"
#include "keyedfile/storage_test_support.h"
#include "keyedfile/unit_of_work.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

using testing::arm;
using testing::crashProcess;
using testing::Fault;
using testing::FileModel;
using testing::kFaults;
using testing::logsIn;
using testing::snapshot;
using Loss = FaultEnv::PowerLoss;

// Folding often brings the fold and the log restart into the loop. Each
// test runs with the node cache at its usual limit, and at one of a few
// blocks, where blocks are dropped and read again between operations all
// the time and the blocks a commit or a fold still needs must stay.
class CrashTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    savedThreshold_ = foldThreshold();
    savedLimit_ = cacheLimit();
    setFoldThreshold(4 * 1024);
    if (GetParam() != 0) setCacheLimit(GetParam());
  }
  void TearDown() override {
    setFoldThreshold(savedThreshold_);
    setCacheLimit(savedLimit_);
  }

 private:
  std::uint64_t savedThreshold_ = 0;
  std::size_t savedLimit_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Cache, CrashTest, ::testing::Values(0, 4 * kBlockSize),
                         [](const ::testing::TestParamInfo<std::size_t>& limit) {
                           return limit.param == 0 ? std::string("UsualLimit")
                                                   : std::string("FewBlocks");
                         });

// --- Pager workload: two files of one directory sharing the log ---------

constexpr char kDir[] = "/d";
const char* const kPaths[2] = {"/d/a.fle", "/d/b.fle"};
constexpr int kPagerOps = 30;
constexpr int kCloseAt = 12;   // a.fle is closed before this operation...
constexpr int kReopenAt = 15;  // ...and opened again before this one

int fileOf(int op) {
  bool aClosed = op >= kCloseAt && op < kReopenAt;
  return op % 3 == 2 || aClosed ? 1 : 0;
}

// What operation `op` does to the `which`-th of its two nodes: fills it
// with the op's byte, or, for the first node of every third op, changes it
// in a few places only (in both sectors, across their boundary, and some
// bytes to zeros), which the log keeps as a change rather than a block.
void changeNode(int op, int which, std::uint8_t* bytes) {
  const auto fill = static_cast<std::uint8_t>(op + 1);
  if (which != 0 || op % 3 != 0) {
    std::memset(bytes, fill, kBlockSize);
    return;
  }
  std::memset(bytes + 8 * op % 400, fill, 24);
  std::memset(bytes + 500, fill, 20);
  std::memset(bytes + 700 + op, 0, 40);
}

// Operation `op` on a model: some ops grow the file by two nodes; two nodes
// are changed (changeNode); every other op sets the header's next record id.
void applyToModel(int op, FileModel* m) {
  if (op % 4 == 1) m->nodes.resize(m->nodes.size() + 2);
  int count = static_cast<int>(m->nodes.size());
  const int nodes[2] = {op * 7 % count, count - 1};
  for (int which = 0; which < 2; ++which) changeNode(op, which, m->nodes[nodes[which]].data());
  // A header set to the bytes it holds is not written, so its change
  // counter stays.
  if (op % 2 == 0 && get32(m->header.data() + kHdrNextRecordId) != static_cast<std::uint32_t>(op)) {
    put32(m->header.data() + kHdrNextRecordId, static_cast<std::uint32_t>(op));
    put32(m->header.data() + kHdrChangeCounter, get32(m->header.data() + kHdrChangeCounter) + 1);
  }
}

[[nodiscard]] Status runPagerOp(int op, Pager* p) {
  p->begin();
  if (op % 4 == 1) {
    Status s = p->appendZeroNodes(2);
    if (s != kOk) return s;
  }
  int count = p->nodesInFile();
  const int nodes[2] = {op * 7 % count, count - 1};
  for (int which = 0; which < 2; ++which) {
    Block* b = nullptr;
    Status s = p->writableNode(nodes[which], &b);
    if (s != kOk) {
      p->rollback();
      return s;
    }
    changeNode(op, which, b->bytes);
  }
  if (op % 2 == 0) put32(p->writableHeader() + kHdrNextRecordId, static_cast<std::uint32_t>(op));
  return p->commit();
}

// Both files created with three nodes, before any fault is armed.
void setUpPagerFiles(FaultEnv* env, FileModel models[2]) {
  for (int f = 0; f < 2; ++f) {
    std::shared_ptr<Pager> p;
    ASSERT_EQ(acquirePager(env, kPaths[f], true, &p), kOk);
    p->begin();
    ASSERT_EQ(p->appendZeroNodes(3), kOk);
    put16(p->writableHeader() + kHdrNodeCount, 3);
    ASSERT_EQ(p->commit(), kOk);
    models[f] = snapshot(p.get());
  }
}

struct PagerRun {
  FileModel models[2];
  int interrupted = -1;       // the op that failed, -1 when none did
  FileModel interruptedDone;  // its file's model had it been done
  long ioCount = 0;
};

// Runs the workload; in `handles` the files stay open at the end.
PagerRun runPagerWorkload(FaultEnv* env, const Fault* fault, long n,
                          std::shared_ptr<Pager> handles[2]) {
  PagerRun run;
  setUpPagerFiles(env, run.models);
  for (int f = 0; f < 2; ++f) EXPECT_EQ(acquirePager(env, kPaths[f], false, &handles[f]), kOk);
  long base = env->ioCount();
  if (fault != nullptr) arm(env, *fault, n);
  for (int op = 0; op < kPagerOps; ++op) {
    if (op == kCloseAt) handles[0].reset();
    if (op == kReopenAt && acquirePager(env, kPaths[0], false, &handles[0]) != kOk) break;
    settleCache();  // between operations, as KeyedFile does
    int f = fileOf(op);
    FileModel done = run.models[f];
    applyToModel(op, &done);
    if (runPagerOp(op, handles[f].get()) == kOk) {
      run.models[f] = done;
    } else if (run.interrupted < 0) {
      run.interrupted = op;
      run.interruptedDone = done;
    }
    if (env->powerIsCut()) break;
  }
  run.ioCount = env->ioCount() - base;
  return run;
}

TEST_P(CrashTest, PagerWorkloadSurvivesEveryFault) {
  long total = 0;
  {
    FaultEnv env;
    std::shared_ptr<Pager> handles[2];
    total = runPagerWorkload(&env, nullptr, 0, handles).ioCount;
    handles[0].reset();
    handles[1].reset();
    dropAllFiles(&env);
  }
  ASSERT_GT(total, kPagerOps);
  for (const Fault& fault : kFaults) {
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(std::string(fault.name) + ", I/O " + std::to_string(n));
      auto env = std::make_unique<FaultEnv>();
      std::shared_ptr<Pager> handles[2];
      PagerRun run = runPagerWorkload(env.get(), &fault, n, handles);
      if (!fault.powerCut) {
        // The process goes on: what it shows is the model; after the end
        // of the run the files alone hold it, flushed, and no log is left.
        for (int f = 0; f < 2; ++f) {
          if (handles[f]) {
            EXPECT_EQ(snapshot(handles[f].get()), run.models[f]) << "file " << f;
          }
        }
        handles[0].reset();
        handles[1].reset();
        closeAllFiles();
        EXPECT_TRUE(logsIn(env.get(), kDir).empty());
        auto after = env->afterPowerLoss(Loss::kDropUnflushed, 0);
        for (int f = 0; f < 2; ++f) {
          std::string bytes;
          ASSERT_TRUE(after->contents(kPaths[f], &bytes));
          FileModel got = testing::modelOfBytes(bytes);
          EXPECT_EQ(got, run.models[f]) << "file " << f << ": "
                                        << testing::firstDifference(got, run.models[f]);
        }
        dropAllFiles(env.get());
        if (HasFailure()) return;
        continue;
      }
      env = crashProcess(std::move(env), fault.loss, fault.seed + static_cast<std::uint32_t>(n),
                         handles[0], handles[1]);
      for (int f = 0; f < 2; ++f) {
        std::shared_ptr<Pager> p;
        ASSERT_EQ(acquirePager(env.get(), kPaths[f], false, &p), kOk) << "file " << f;
        FileModel got = snapshot(p.get());
        bool asBefore = got == run.models[f];
        bool withInterrupted = run.interrupted >= 0 && fileOf(run.interrupted) == f &&
                               got == run.interruptedDone;
        EXPECT_TRUE(asBefore || withInterrupted)
            << "file " << f << ": " << testing::firstDifference(got, run.models[f]);
      }
      closeAllFiles();
      EXPECT_TRUE(logsIn(env.get(), kDir).empty());
      dropAllFiles(env.get());
      if (HasFailure()) return;
    }
  }
}

// --- KeyedFile::create: the new file appears whole or not at all ---------

constexpr char kCreateDir[] = "/c";
constexpr char kCreatePath[] = "/c/new.fle";

TEST_P(CrashTest, ACreateLeavesNoFileOrTheWholeEmptyFile) {
  // What a create makes, and the I/Os it takes.
  std::string whole;
  long total = 0;
  {
    FaultEnv env;
    KeyedFile file(&env);
    ASSERT_EQ(file.create(kCreatePath), kOk);
    total = env.ioCount();
    ASSERT_EQ(file.close(), kOk);
    ASSERT_TRUE(env.contents(kCreatePath, &whole));
    dropAllFiles(&env);
  }
  ASSERT_EQ(whole.size(), 4096u);
  ASSERT_TRUE(verifyBytes(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()).sound());
  for (const Fault& fault : kFaults) {
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(std::string(fault.name) + ", I/O " + std::to_string(n));
      auto env = std::make_unique<FaultEnv>();
      auto file = std::make_unique<KeyedFile>(env.get());
      arm(env.get(), fault, n);
      const Status s = file->create(kCreatePath);
      std::string bytes;
      if (fault.powerCut) {
        env = crashProcess(std::move(env), fault.loss, fault.seed + static_cast<std::uint32_t>(n), file);
      } else {
        EXPECT_EQ(s == kOk, env->contents(kCreatePath, &bytes)) << "status " << s;
        file.reset();
        closeAllFiles();
      }
      KeyedFile after(env.get());
      if (env->contents(kCreatePath, &bytes)) {
        EXPECT_TRUE(bytes == whole) << bytes.size() << " bytes";
        ASSERT_EQ(after.open(kCreatePath), kOk);
        EXPECT_EQ(after.first(1, nullptr, 0), kNotFound);
      } else {
        EXPECT_EQ(after.create(kCreatePath), kOk);  // the name is free again
      }
      ASSERT_EQ(after.close(), kOk);
      // Using the directory again clears away what the create left.
      std::vector<std::string> names;
      ASSERT_EQ(env->listDir(kCreateDir, &names), 0);
      EXPECT_EQ(names, std::vector<std::string>{"new.fle"});
      dropAllFiles(env.get());
      if (HasFailure()) return;
    }
  }
}

// --- KeyedFile workload: adds until the root has split twice ------------

constexpr char kKeyedPath[] = "/k/t.fle";

std::string keyOf(int i) {
  std::string key = std::to_string(1000 + i);
  key.resize(kMaxKeyLength, 'x');  // long keys: few entries per node, early splits
  return key;
}

std::string dataOf(int i) { return std::string(296, static_cast<char>('a' + i % 26)); }

// The order of the adds: shuffled, so splits happen all over the tree.
std::vector<int> addOrder(int count) {
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  std::mt19937 random(7);
  for (int i = count - 1; i > 0; --i) {
    std::swap(order[static_cast<std::size_t>(i)],
              order[static_cast<std::size_t>(random() % static_cast<unsigned>(i + 1))]);
  }
  return order;
}

int heightOnDisk(FaultEnv* env) {
  std::string bytes;
  if (!env->contents(kKeyedPath, &bytes) || bytes.size() < kHeaderSize) return 0;
  return get16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kHdrHeight);
}

struct KeyedRun {
  std::map<std::string, std::string> model;
  int interrupted = -1;
  long ioCount = 0;
  int height = 0;
};

KeyedRun runKeyedWorkload(FaultEnv* env, const Fault* fault, long n, int adds,
                          std::unique_ptr<KeyedFile>* file) {
  KeyedRun run;
  *file = std::make_unique<KeyedFile>(env);
  EXPECT_EQ((*file)->create(kKeyedPath), kOk);
  long base = env->ioCount();
  if (fault != nullptr) arm(env, *fault, n);
  for (int i : addOrder(adds)) {
    std::string data = dataOf(i);
    Status s = (*file)->add(1, keyOf(i), i + 1, data.data(), static_cast<int>(data.size()));
    if (s == kOk) {
      run.model[keyOf(i)] = data;
    } else if (run.interrupted < 0) {
      run.interrupted = i;
    }
    if (env->powerIsCut()) break;
  }
  run.ioCount = env->ioCount() - base;
  run.height = heightOnDisk(env);
  return run;
}

// Every record of index 1, in order.
std::map<std::string, std::string> recordsOf(KeyedFile& file) {
  std::map<std::string, std::string> out;
  std::vector<char> buffer(kMaxDataLength);
  for (Status s = file.first(1, buffer.data(), kMaxDataLength); s == kOk;
       s = file.next(1, buffer.data(), kMaxDataLength)) {
    out[file.currentKey()] = std::string(buffer.data(), static_cast<std::size_t>(file.bytesRead()));
  }
  return out;
}

void expectSoundOnDisk(FaultEnv* env) {
  std::string bytes;
  ASSERT_TRUE(env->contents(kKeyedPath, &bytes));
  VerifyReport report =
      verifyBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_TRUE(report.readable);
  for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
}

TEST_P(CrashTest, KeyedFileWithSplitsSurvivesEveryFault) {
  // How many adds it takes for the root to split twice (height 3).
  int adds = 0;
  long total = 0;
  {
    FaultEnv env;
    for (adds = 8; adds < 400; adds += 4) {
      std::unique_ptr<KeyedFile> file;
      KeyedRun run = runKeyedWorkload(&env, nullptr, 0, adds, &file);
      file.reset();
      closeAllFiles();
      env.removeFile(kKeyedPath);
      if (run.height >= 3) {
        total = run.ioCount;
        break;
      }
    }
    dropAllFiles(&env);
  }
  ASSERT_GT(total, 0) << "the root never split twice";
  for (const Fault& fault : kFaults) {
    if (fault.err == ENOSPC) continue;  // as EIO at this level
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(std::string(fault.name) + ", I/O " + std::to_string(n));
      auto env = std::make_unique<FaultEnv>();
      std::unique_ptr<KeyedFile> file;
      KeyedRun run = runKeyedWorkload(env.get(), &fault, n, adds, &file);
      if (fault.powerCut) {
        env = crashProcess(std::move(env), fault.loss, fault.seed + static_cast<std::uint32_t>(n),
                           file);
      } else {
        file.reset();
        closeAllFiles();
      }
      KeyedFile reopened(env.get());
      ASSERT_EQ(reopened.open(kKeyedPath), kOk);
      expectSoundOnDisk(env.get());
      std::map<std::string, std::string> got = recordsOf(reopened);
      std::map<std::string, std::string> withInterrupted = run.model;
      if (run.interrupted >= 0) withInterrupted[keyOf(run.interrupted)] = dataOf(run.interrupted);
      bool ok = got == run.model || (fault.powerCut && got == withInterrupted);
      EXPECT_TRUE(ok) << got.size() << " records, " << run.model.size() << " committed";
      reopened.close();
      closeAllFiles();
      dropAllFiles(env.get());
      if (HasFailure()) return;
    }
  }
}

// --- A compaction: the old file or the new one, whole -------------------

constexpr char kCompactDir[] = "/x";
constexpr char kCompactPath[] = "/x/f.fle";

// A file of several levels of which deletions took two records in three,
// folded and flushed; returns the records left.
std::map<std::string, std::string> setUpFileToCompact(FaultEnv* env) {
  std::map<std::string, std::string> kept;
  {
    KeyedFile file(env);
    EXPECT_EQ(file.create(kCompactPath), kOk);
    for (int i : addOrder(90)) {
      const std::string data = dataOf(i);
      EXPECT_EQ(file.add(1, keyOf(i), i + 1, data.data(), static_cast<int>(data.size())), kOk);
    }
    for (int i = 0; i < 90; ++i) {
      if (i % 3 == 0) {
        kept[keyOf(i)] = dataOf(i);
      } else {
        EXPECT_EQ(file.deleteEntry(1, keyOf(i), i + 1), kOk);
      }
    }
  }
  closeAllFiles();
  return kept;
}

TEST_P(CrashTest, ACompactionLeavesTheOldFileOrTheNewOneWhole) {
  std::string before;
  std::string after;
  long total = 0;
  {
    FaultEnv env;
    setUpFileToCompact(&env);
    ASSERT_TRUE(env.contents(kCompactPath, &before));
    ScopedDefaultEnv use(&env);
    const long start = env.ioCount();
    Compaction done;
    ASSERT_EQ(compactFile(kCompactPath, &done), kOk);
    total = env.ioCount() - start;
    ASSERT_LT(done.nodesAfter, done.nodesBefore);
    ASSERT_TRUE(env.contents(kCompactPath, &after));
    dropAllFiles(&env);
  }
  ASSERT_NE(before, after);
  ASSERT_GT(total, 2);
  for (const Fault& fault : kFaults) {
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(std::string(fault.name) + ", I/O " + std::to_string(n));
      auto env = std::make_unique<FaultEnv>();
      const std::map<std::string, std::string> kept = setUpFileToCompact(env.get());
      Status s = kOk;
      {
        ScopedDefaultEnv use(env.get());
        arm(env.get(), fault, n);
        Compaction done;
        s = compactFile(kCompactPath, &done);
      }
      if (fault.powerCut) {
        env = crashProcess(std::move(env), fault.loss, fault.seed + static_cast<std::uint32_t>(n));
      }
      std::string bytes;
      ASSERT_TRUE(env->contents(kCompactPath, &bytes));
      if (fault.powerCut) {
        EXPECT_TRUE(bytes == before || bytes == after) << "status " << s;
      } else {
        // What the compaction said is what the path names.
        EXPECT_TRUE(bytes == (s == kOk || s == kSyncFailed ? after : before)) << "status " << s;
      }
      {
        KeyedFile reopened(env.get());
        ASSERT_EQ(reopened.open(kCompactPath), kOk);
        EXPECT_EQ(recordsOf(reopened), kept);
      }
      closeAllFiles();
      // The open cleared away whatever the compaction left beside the file.
      std::vector<std::string> names;
      ASSERT_EQ(env->listDir(kCompactDir, &names), 0);
      EXPECT_EQ(names, std::vector<std::string>{"f.fle"});
      dropAllFiles(env.get());
      if (HasFailure()) return;
    }
  }
}

// --- A unit of work over two files of one directory ---------------------

const char* const kUnitPaths[2] = {"/w/a.fle", "/w/b.fle"};

// What the two files hold: the records of index 1 and the header's next
// record id of each.
struct UnitState {
  std::map<std::string, std::string> records[2];
  std::uint32_t nextId[2] = {0, 0};
  bool operator==(const UnitState&) const = default;
};

// Both files with records 0 to 7, made before any fault is armed.
void setUpUnitFiles(FaultEnv* env, std::unique_ptr<KeyedFile> files[2]) {
  for (int f = 0; f < 2; ++f) {
    files[f] = std::make_unique<KeyedFile>(env);
    ASSERT_EQ(files[f]->create(kUnitPaths[f]), kOk);
    for (int i = 0; i < 8; ++i) {
      const std::string data = dataOf(i);
      ASSERT_EQ(files[f]->add(1, keyOf(i), i + 1, data.data(), static_cast<int>(data.size())), kOk);
    }
  }
}

// The unit's changes: in a, adds that split leaves and the root; in b,
// deletes, a longer record in place of another and two record ids.
void changeInUnit(std::unique_ptr<KeyedFile> files[2]) {
  for (int i = 100; i < 110; ++i) {
    const std::string data = dataOf(i);
    ASSERT_EQ(files[0]->add(1, keyOf(i), i + 1, data.data(), static_cast<int>(data.size())), kOk);
  }
  for (int i : {1, 3, 4, 6}) ASSERT_EQ(files[1]->deleteEntry(1, keyOf(i), i + 1), kOk);
  const std::string longer(900, 'L');
  ASSERT_EQ(files[1]->replace(1, keyOf(2), 3, longer.data(), static_cast<int>(longer.size())), kOk);
  ASSERT_EQ(files[1]->newRecordId(), kOk);
  ASSERT_EQ(files[1]->newRecordId(), kOk);
}

// The state the handles show; next record ids from the files' bytes, which
// hold them once the files are folded or recovered.
UnitState unitStateOf(FaultEnv* env, std::unique_ptr<KeyedFile> files[2]) {
  UnitState state;
  for (int f = 0; f < 2; ++f) {
    state.records[f] = recordsOf(*files[f]);
    std::string bytes;
    if (env->contents(kUnitPaths[f], &bytes) && bytes.size() >= kHeaderSize) {
      state.nextId[f] = get32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kHdrNextRecordId);
    }
  }
  return state;
}

void expectUnitFilesSound(FaultEnv* env) {
  for (const char* path : kUnitPaths) {
    std::string bytes;
    ASSERT_TRUE(env->contents(path, &bytes)) << path;
    VerifyReport report =
        verifyBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const Problem& p : report.problems) ADD_FAILURE() << path << " node " << p.node << ": " << p.text;
  }
}

// Opens both files on `env` (after a crash: as the next process would) and
// reads what they hold once folded.
UnitState reopenUnitFiles(FaultEnv* env) {
  std::unique_ptr<KeyedFile> files[2];
  for (int f = 0; f < 2; ++f) {
    files[f] = std::make_unique<KeyedFile>(env);
    EXPECT_EQ(files[f]->open(kUnitPaths[f]), kOk) << kUnitPaths[f];
  }
  closeAllFiles();  // folded, so the files' bytes hold everything
  UnitState state = unitStateOf(env, files);
  expectUnitFilesSound(env);
  files[0].reset();
  files[1].reset();
  closeAllFiles();
  return state;
}

TEST_P(CrashTest, AUnitOverTwoFilesCommitsWhollyOrNotAtAll) {
  UnitState before;
  UnitState after;
  long total = 0;
  {
    FaultEnv env;
    std::unique_ptr<KeyedFile> files[2];
    setUpUnitFiles(&env, files);
    before = reopenUnitFiles(&env);
    UnitOfWork unit;
    changeInUnit(files);
    const long start = env.ioCount();
    ASSERT_EQ(unit.commit(), kOk);
    total = env.ioCount() - start;
    after = reopenUnitFiles(&env);
    files[0].reset();
    files[1].reset();
    closeAllFiles();
    dropAllFiles(&env);
  }
  ASSERT_NE(before, after);
  ASSERT_EQ(after.nextId[1], before.nextId[1] + 2);
  ASSERT_GT(total, 2);
  for (const Fault& fault : kFaults) {
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(std::string(fault.name) + ", I/O " + std::to_string(n));
      auto env = std::make_unique<FaultEnv>();
      std::unique_ptr<KeyedFile> files[2];
      setUpUnitFiles(env.get(), files);
      Status committed = kOk;
      {
        UnitOfWork unit;
        changeInUnit(files);
        arm(env.get(), fault, n);
        committed = unit.commit();
      }
      if (!fault.powerCut) {
        // The process goes on with what the commit said; after the end of
        // the run the flushed files alone hold the same.
        const UnitState& want = committed == kOk ? after : before;
        for (int f = 0; f < 2; ++f) EXPECT_EQ(recordsOf(*files[f]), want.records[f]) << "file " << f;
        files[0].reset();
        files[1].reset();
        closeAllFiles();
        EXPECT_TRUE(logsIn(env.get(), "/w").empty());
        auto flushed = env->afterPowerLoss(Loss::kDropUnflushed, 0);
        EXPECT_TRUE(reopenUnitFiles(flushed.get()) == want) << "status " << committed;
        dropAllFiles(flushed.get());
      } else {
        env = crashProcess(std::move(env), fault.loss, fault.seed + static_cast<std::uint32_t>(n),
                           files[0], files[1]);
        const UnitState got = reopenUnitFiles(env.get());
        EXPECT_TRUE(got == after || (committed != kOk && got == before))
            << "status " << committed << ", a has " << got.records[0].size() << " records, b "
            << got.records[1].size();
        EXPECT_TRUE(logsIn(env.get(), "/w").empty());
      }
      dropAllFiles(env.get());
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kf
