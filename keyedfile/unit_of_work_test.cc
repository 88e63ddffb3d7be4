// Units of work: the operations of several files made durable together,
// what reads see inside a unit, every way a unit ends without commit, a
// failed operation inside one, files of two directories, and a unit still
// open when the process exits. The crash tests of a unit's commit are in
// crash_test.cc.
#include "keyedfile/unit_of_work.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/tree_test_support.h"

namespace kf {
namespace {

using Records = std::map<std::string, std::string>;

// Every record of index 1, key to data.
Records recordsOf(KeyedFile& file) {
  Records out;
  char buffer[512];
  Status s = file.first(1, buffer, sizeof buffer);
  for (; s == kOk; s = file.next(1, buffer, sizeof buffer)) {
    out[file.currentKey()] = std::string(buffer, static_cast<std::size_t>(file.bytesRead()));
  }
  EXPECT_EQ(s, kNotFound);
  return out;
}

// The records of the file at `path` as another process would find them.
Records recordsOnDisk(Env* env, const std::string& path) {
  KeyedFile file(env);
  EXPECT_EQ(file.open(path), kOk) << path;
  Records out = recordsOf(file);
  file.close();
  closeAllFiles();
  return out;
}

// The same on the simulated disk, while this process holds its files: a
// copy of the disk with everything written so far, as a process that
// starts now would find it.
Records recordsOnDisk(const FaultEnv& env, const std::string& path) {
  std::unique_ptr<FaultEnv> copy = env.afterPowerLoss(FaultEnv::PowerLoss::kKeepAll, 0);
  Records out = recordsOnDisk(copy.get(), path);
  dropAllFiles(copy.get());
  return out;
}

void put(KeyedFile& file, const std::string& key, const std::string& data) {
  ASSERT_EQ(file.store(1, key, 0, data.data(), static_cast<int>(data.size())), kOk) << key;
}

// Data long enough that a few dozen records split leaves and the root.
std::string longData(int i) { return std::string(200, static_cast<char>('a' + i % 26)); }

// Two files of one directory on the simulated disk, each holding records
// k00 to k05, with a commit log already made.
class UnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (KeyedFile* f : {&a_, &b_}) {
      ASSERT_EQ(f->create(f == &a_ ? kA : kB), kOk);
      for (int i = 0; i < 6; ++i) put(*f, "k0" + std::to_string(i), longData(i));
    }
    before_ = recordsOf(a_);
  }
  void TearDown() override {
    a_.close();
    b_.close();
    closeAllFiles();
    dropAllFiles(&env_);
  }

  // Changes of both files: adds that split a's leaves, a delete and a
  // replace in b, and a record id taken in b.
  void changeBoth() {
    for (int i = 0; i < 30; ++i) put(a_, "n" + std::to_string(100 + i), longData(i));
    ASSERT_EQ(b_.deleteEntry(1, "k01", 0), kOk);
    put(b_, "k02", "replaced");
    ASSERT_EQ(b_.newRecordId(), kOk);
  }

  static constexpr char kA[] = "/u/a.fle";
  static constexpr char kB[] = "/u/b.fle";
  FaultEnv env_;
  KeyedFile a_{&env_};
  KeyedFile b_{&env_};
  Records before_;  // what each file holds before the test's unit
};

TEST_F(UnitTest, TwoFilesOfOneDirectoryCommitWithOneFlush) {
  const long io = env_.ioCount();
  const long flushes = env_.fileFlushes();
  const long dirFlushes = env_.dirFlushes();
  UnitOfWork unit;
  changeBoth();
  const Records a = recordsOf(a_);
  Records b = recordsOf(b_);
  EXPECT_EQ(env_.ioCount(), io) << "nothing reaches the disk before the commit";
  ASSERT_EQ(unit.commit(), kOk);
  EXPECT_EQ(env_.fileFlushes() - flushes, 1);
  EXPECT_EQ(env_.dirFlushes(), dirFlushes);
  EXPECT_FALSE(unit.isOpen());
  EXPECT_EQ(unit.commit(), kNoUnit);

  // A file closed inside a unit keeps its changes in it.
  UnitOfWork closing;
  put(b_, "late", "y");
  b["late"] = "y";
  ASSERT_EQ(b_.close(), kOk);
  ASSERT_EQ(closing.commit(), kOk);

  // Durable: a power cut now loses nothing of either file.
  env_.cutPowerAt(1);
  a_.close();
  dropAllFiles(&env_);
  std::unique_ptr<FaultEnv> after = env_.afterPowerLoss(FaultEnv::PowerLoss::kDropUnflushed, 0);
  EXPECT_EQ(recordsOnDisk(after.get(), kA), a);
  EXPECT_EQ(recordsOnDisk(after.get(), kB), b);
  dropAllFiles(after.get());
}

TEST_F(UnitTest, ReadsInsideTheUnitSeeItsChangesThroughEveryHandle) {
  KeyedFile second(&env_);
  ASSERT_EQ(second.open(kA), kOk);
  ASSERT_EQ(a_.newRecordId(), kOk);
  const std::int32_t id = a_.newId();
  {
    UnitOfWork unit;
    put(a_, "k03", "changed");
    ASSERT_EQ(a_.deleteEntry(1, "k04", 0), kOk);
    ASSERT_EQ(a_.newRecordId(), kOk);
    EXPECT_EQ(a_.newId(), id + 1);
    Records want = before_;
    want["k03"] = "changed";
    want.erase("k04");
    EXPECT_EQ(recordsOf(second), want);
    EXPECT_EQ(second.find(1, "k04", 0, nullptr, 0), 2);
    // The counter taken in the unit goes on from where the unit left it.
    ASSERT_EQ(second.newRecordId(), kOk);
    EXPECT_EQ(second.newId(), id + 2);
  }
  // Rolled back: both handles see the file as before, the counter too.
  EXPECT_EQ(recordsOf(second), before_);
  EXPECT_EQ(recordsOf(a_), before_);
  ASSERT_EQ(second.newRecordId(), kOk);
  EXPECT_EQ(second.newId(), id + 1);
}

// Every way a unit ends without its commit puts both files back, also the
// nodes it added; the handles go on working outside any unit.
TEST_F(UnitTest, EveryEndWithoutCommitPutsBothFilesBack) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<UnitOfWork>&)> end;
  } cases[] = {
      {"rollback", [](std::unique_ptr<UnitOfWork>& u) { u->rollback(); }},
      {"destructor", [](std::unique_ptr<UnitOfWork>& u) { u.reset(); }},
      {"emergency end", [](std::unique_ptr<UnitOfWork>&) { closeAllFiles(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Records b = recordsOf(b_);
    std::string aBytes;
    ASSERT_TRUE(env_.contents(kA, &aBytes));
    auto unit = std::make_unique<UnitOfWork>();
    changeBoth();
    ASSERT_NE(recordsOf(a_), before_);
    c.end(unit);
    if (unit) {
      EXPECT_FALSE(unit->isOpen());
      EXPECT_EQ(unit->commit(), kNoUnit);
    }
    EXPECT_EQ(recordsOf(a_), before_);
    EXPECT_EQ(recordsOf(b_), b);
    closeAllFiles();
    std::string folded;
    ASSERT_TRUE(env_.contents(kA, &folded));
    EXPECT_EQ(folded.size(), aBytes.size()) << "the nodes the unit added are gone";
    EXPECT_EQ(recordsOnDisk(env_, kA), before_);

    put(a_, "outside", "x");  // committed at once
    EXPECT_TRUE(recordsOnDisk(env_, kA).count("outside"));
    ASSERT_EQ(a_.deleteEntry(1, "outside", 0), kOk);
  }
}

TEST_F(UnitTest, AFailedOperationTakesBackOnlyItself) {
  UnitOfWork unit;
  put(a_, "first", "kept");
  EXPECT_EQ(a_.add(1, "k00", 0, "dup", 3), kNotFound);
  EXPECT_EQ(a_.replace(1, "absent", 0, "x", 1), kNotFound);
  EXPECT_EQ(a_.deleteEntry(1, "absent", 0), kNotFound);
  put(a_, "second", "kept");
  ASSERT_EQ(unit.commit(), kOk);
  Records want = before_;
  want["first"] = "kept";
  want["second"] = "kept";
  EXPECT_EQ(recordsOnDisk(env_, kA), want);
}

// Below the tree: an operation that changed blocks, appended nodes and the
// header and then failed (rolled back) leaves the unit's earlier changes;
// the commit writes those and the later ones, each block once however many
// operations changed it.
TEST(UnitPager, AFailedOperationLeavesTheUnitsEarlierChanges) {
  FaultEnv env;
  std::shared_ptr<Pager> p;
  ASSERT_EQ(acquirePager(&env, "/p/f.fle", true, &p), kOk);
  p->begin();
  ASSERT_EQ(p->appendZeroNodes(2), kOk);
  ASSERT_EQ(p->commit(), kOk);
  auto fill = [&](int n, std::uint8_t byte) {
    Block* b = nullptr;
    ASSERT_EQ(p->writableNode(n, &b), kOk);
    std::memset(b->bytes, byte, kBlockSize);
  };
  auto firstByte = [&](int n) {
    const Block* b = nullptr;
    EXPECT_EQ(p->node(n, &b), kOk);
    return b == nullptr ? -1 : b->bytes[0];
  };
  {
    UnitOfWork unit;
    p->begin();
    fill(0, 1);
    put16(p->writableHeader() + kHdrRoot, 7);
    ASSERT_EQ(p->commit(), kOk);
    const std::uint64_t version = p->version();

    p->begin();
    fill(0, 2);
    fill(1, 2);
    ASSERT_EQ(p->appendZeroNodes(3), kOk);
    put16(p->writableHeader() + kHdrRoot, 9);
    p->rollback();
    EXPECT_NE(p->version(), version);
    EXPECT_EQ(firstByte(0), 1);
    EXPECT_EQ(firstByte(1), 0);
    EXPECT_EQ(p->nodesInFile(), 2);
    EXPECT_EQ(get16(p->header() + kHdrRoot), 7);

    p->begin();
    fill(0, 3);
    fill(1, 4);
    ASSERT_EQ(p->commit(), kOk);
    const long io = env.ioCount();
    ASSERT_EQ(unit.commit(), kOk);
    // The log's group and its flush, then nodes 0 and 1 and the header
    // into the file.
    EXPECT_EQ(env.ioCount() - io, 5);
  }
  p.reset();
  closeAllFiles();
  std::string bytes;
  ASSERT_TRUE(env.contents("/p/f.fle", &bytes));
  ASSERT_EQ(bytes.size(), 3u * kBlockSize);
  EXPECT_EQ(bytes[kBlockSize], 3);
  EXPECT_EQ(bytes[2 * kBlockSize], 4);
  EXPECT_EQ(get16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kHdrRoot), 7);
  dropAllFiles(&env);
}

// Files of two directories: one commit, so one flush, per directory. When
// the second directory's commit fails, the first keeps the unit's changes
// and the second is as before; never the other way about.
TEST(UnitDirectories, EachDirectoryCommitsOnItsOwn) {
  constexpr char kFirst[] = "/one/a.fle";
  constexpr char kSecond[] = "/two/c.fle";
  long total = 0;
  for (long n = 0; n == 0 || n <= total + 1; ++n) {
    SCOPED_TRACE("failing I/O " + std::to_string(n));
    FaultEnv env;
    KeyedFile first(&env);
    KeyedFile second(&env);
    ASSERT_EQ(first.create(kFirst), kOk);
    ASSERT_EQ(second.create(kSecond), kOk);
    put(first, "old", "1");
    put(second, "old", "2");
    const Records before{{"old", "1"}};
    const Records changed{{"old", "1"}, {"new", "x"}};
    const long start = env.ioCount();
    const long flushes = env.fileFlushes();
    UnitOfWork unit;
    put(first, "new", "x");
    put(second, "old", "1");
    put(second, "new", "x");
    if (n > 0) env.failIoAt(n, EIO);
    const Status s = unit.commit();
    env.failIoAt(0, 0);
    if (n == 0) {
      ASSERT_EQ(s, kOk);
      EXPECT_EQ(env.fileFlushes() - flushes, 2);
      total = env.ioCount() - start;
    }
    const Records one = recordsOf(first);
    const Records two = recordsOf(second);
    if (s == kOk) {
      EXPECT_EQ(one, changed);
      EXPECT_EQ(two, changed);
    } else {
      EXPECT_EQ(two, (Records{{"old", "2"}}));
      EXPECT_TRUE(one == before || one == changed);
    }
    first.close();
    second.close();
    closeAllFiles();
    EXPECT_EQ(recordsOnDisk(env, kFirst), one);
    EXPECT_EQ(recordsOnDisk(env, kSecond), two);
    closeAllFiles();
    dropAllFiles(&env);
    if (HasFailure()) return;
  }
}

// A unit opened inside another joins it: its commit writes nothing, and
// what it changed reaches the disk with the outermost unit's commit.
TEST_F(UnitTest, AJoinedUnitCommitsWithTheOutermostOne) {
  const long io = env_.ioCount();
  const long flushes = env_.fileFlushes();
  UnitOfWork outer;
  put(a_, "outer", "1");
  {
    UnitOfWork inner;
    EXPECT_TRUE(inner.joined());
    put(b_, "inner", "2");
    ASSERT_EQ(inner.commit(), kOk);
    EXPECT_FALSE(inner.isOpen());
    EXPECT_EQ(inner.commit(), kNoUnit);
  }
  EXPECT_TRUE(outer.isOpen());
  EXPECT_EQ(env_.ioCount(), io) << "a joined commit writes nothing";
  ASSERT_EQ(outer.commit(), kOk);
  EXPECT_EQ(env_.fileFlushes() - flushes, 1);
  EXPECT_EQ(recordsOnDisk(env_, kA).at("outer"), "1");
  EXPECT_EQ(recordsOnDisk(env_, kB).at("inner"), "2");
}

// A joined unit that ends without its commit puts every file back as before
// the outermost unit at once; what follows is dropped too, and the outermost
// commit reports the rollback and writes nothing. The next unit is whole.
TEST_F(UnitTest, AJoinedRollbackGivesTheWholeUnitUp) {
  const Records b = recordsOf(b_);
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<UnitOfWork>&)> end;
  } cases[] = {
      {"rollback", [](std::unique_ptr<UnitOfWork>& u) { u->rollback(); }},
      {"destructor", [](std::unique_ptr<UnitOfWork>& u) { u.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long io = env_.ioCount();
    UnitOfWork outer;
    changeBoth();
    auto inner = std::make_unique<UnitOfWork>();
    put(a_, "inner", "x");
    c.end(inner);
    EXPECT_EQ(recordsOf(a_), before_);
    EXPECT_EQ(recordsOf(b_), b);
    EXPECT_TRUE(outer.isOpen());
    put(a_, "after", "y");
    {
      UnitOfWork sibling;
      EXPECT_EQ(sibling.commit(), kRolledBack);
    }
    EXPECT_EQ(outer.commit(), kRolledBack);
    EXPECT_FALSE(outer.isOpen());
    EXPECT_EQ(env_.ioCount(), io) << "nothing of the unit reaches the disk";
    EXPECT_EQ(recordsOf(a_), before_);
    EXPECT_EQ(recordsOnDisk(env_, kA), before_);
  }
  UnitOfWork next;
  put(a_, "next", "z");
  ASSERT_EQ(next.commit(), kOk);
  EXPECT_EQ(recordsOnDisk(env_, kA).at("next"), "z");
}

// Handles made without an environment open their files on the default one
// as it stands when they open: a handle of the program's own, made before
// the test set the default, keeps its files on the simulated disk.
TEST(DefaultEnv, HandlesOpenOnTheDefaultAtTheTimeTheyOpen) {
  static KeyedFile early;  // as the programs' handles are made
  EXPECT_EQ(Env::defaultEnv(), Env::posix());
  FaultEnv env;
  {
    ScopedDefaultEnv scoped(&env);
    EXPECT_EQ(Env::defaultEnv(), &env);
    ASSERT_EQ(early.create("/d/early.fle"), kOk);
    put(early, "k", "v");
    early.close();
    EXPECT_EQ(recordsOnDisk(&env, "/d/early.fle"), (Records{{"k", "v"}}));
    dropAllFiles(&env);
  }
  EXPECT_EQ(Env::defaultEnv(), Env::posix());
  EXPECT_EQ(early.open("/d/early.fle"), kCannotOpen) << "not a file of the real disk";
}

// The emergency end rolls back the outermost unit with every unit inside
// it; their owners' ends afterwards change nothing.
TEST_F(UnitTest, TheEmergencyEndRollsBackNestedUnits) {
  UnitOfWork outer;
  UnitOfWork inner;
  changeBoth();
  closeAllFiles();
  EXPECT_FALSE(outer.isOpen());
  EXPECT_FALSE(inner.isOpen());
  EXPECT_EQ(inner.commit(), kNoUnit);
  EXPECT_EQ(outer.commit(), kNoUnit);
  EXPECT_EQ(recordsOnDisk(env_, kA), before_);
}

// exit() does not unwind the stack, so the unit's destructor never runs:
// the exit hook rolls it back before it folds the files.
TEST(UnitExit, ExitWithAnOpenUnitLeavesTheFilesAsBeforeIt) {
  testing::ScratchDir dir;
  const std::string path = dir.file("f.fle");
  {
    KeyedFile file;
    ASSERT_EQ(file.create(path), kOk);
    put(file, "before", "1");
  }
  closeAllFiles();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyedFile file;
    if (file.open(path) != kOk) ::_exit(1);
    if (file.store(1, "committed", 0, "2", 1) != kOk) ::_exit(2);
    UnitOfWork unit;
    if (file.store(1, "in unit", 0, "3", 1) != kOk) ::_exit(3);
    if (file.deleteEntry(1, "before", 0) != kOk) ::_exit(4);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(recordsOnDisk(Env::posix(), path), (Records{{"before", "1"}, {"committed", "2"}}));
  std::vector<std::string> names;
  ASSERT_EQ(Env::posix()->listDir(dirOf(path), &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"f.fle"}) << "no log is left";
}

}  // namespace
}  // namespace kf
