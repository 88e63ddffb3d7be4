// Pager behaviour on the real file system: commit and rollback, sharing of
// one pager between handles, exclusive use against another process, and the
// header bytes that belong to other programs; and on the simulated disk, how
// long the memo beside a block lasts.
#include "keyedfile/pager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/log.h"

namespace kf {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kfpagerXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/data.fle";
  }
  void TearDown() override {
    closeAllFiles();
    std::vector<std::string> names;
    Env::posix()->listDir(dir_, &names);
    for (const auto& n : names) Env::posix()->removeFile(joinPath(dir_, n));
    ::rmdir(dir_.c_str());
  }

  std::vector<std::string> logs() {
    std::vector<std::string> out;
    for (const auto& n : dirNames()) {
      if (isLogName(n)) out.push_back(n);
    }
    return out;
  }

  std::vector<std::string> dirNames() {
    std::vector<std::string> names;
    EXPECT_EQ(Env::posix()->listDir(dir_, &names), 0);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every name in the directory with its bytes.
  std::map<std::string, std::string> dirBytes() {
    std::map<std::string, std::string> out;
    for (const auto& n : dirNames()) out[n] = readAll(joinPath(dir_, n));
    return out;
  }

  // A new file with `nodes` committed nodes, node i filled with byte i + 1.
  std::shared_ptr<Pager> makeFile(int nodes) {
    std::shared_ptr<Pager> p;
    EXPECT_EQ(acquirePager(Env::posix(), path_, true, &p), kOk);
    if (!p) return p;
    p->begin();
    EXPECT_EQ(p->appendZeroNodes(nodes), kOk);
    for (int i = 0; i < nodes; ++i) {
      Block* b = nullptr;
      EXPECT_EQ(p->writableNode(i, &b), kOk);
      std::memset(b->bytes, i + 1, kBlockSize);
    }
    put16(p->writableHeader() + kHdrNodeCount, static_cast<std::uint16_t>(nodes));
    EXPECT_EQ(p->commit(), kOk);
    return p;
  }

  std::string dir_;
  std::string path_;
};

TEST_F(PagerTest, CommitIsVisibleAndDurableRollbackIsNot) {
  auto p = makeFile(3);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->nodesInFile(), 3);
  std::uint32_t counter = get32(p->header() + kHdrChangeCounter);

  p->begin();
  Block* b = nullptr;
  ASSERT_EQ(p->writableNode(1, &b), kOk);
  b->bytes[0] = 0x77;
  ASSERT_EQ(p->appendZeroNodes(2), kOk);
  EXPECT_EQ(p->nodesInFile(), 5);
  put16(p->writableHeader() + kHdrRoot, 9);
  p->rollback();
  const Block* r = nullptr;
  ASSERT_EQ(p->node(1, &r), kOk);
  EXPECT_EQ(r->bytes[0], 2);
  EXPECT_EQ(p->nodesInFile(), 3);
  EXPECT_EQ(get16(p->header() + kHdrRoot), 0);
  EXPECT_EQ(p->node(3, &r), kShortRead);

  p->begin();
  ASSERT_EQ(p->writableNode(1, &b), kOk);
  b->bytes[0] = 0x55;
  ASSERT_EQ(p->writableNode(1, &b), kOk);  // a second change of the same block
  b->bytes[1] = 0x56;
  put16(p->writableHeader() + kHdrRoot, 2);
  put16(p->writableHeader() + kHdrHeight, 2);  // counted once per operation
  ASSERT_EQ(p->commit(), kOk);
  EXPECT_EQ(get32(p->header() + kHdrChangeCounter), counter + 1);
  p.reset();

  std::string bytes = readAll(path_);
  ASSERT_EQ(bytes.size(), 4u * kBlockSize);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[2 * kBlockSize]), 0x55);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[2 * kBlockSize + 1]), 0x56);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[2 * kBlockSize + 2]), 2);
  EXPECT_EQ(get16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kHdrRoot), 2);
  EXPECT_EQ(get32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kHdrChangeCounter),
            counter + 1);
}

TEST_F(PagerTest, OpenRefusesMissingExistingAndForeignFiles) {
  std::shared_ptr<Pager> p;
  EXPECT_EQ(acquirePager(Env::posix(), path_, false, &p), kCannotOpen);
  auto made = makeFile(1);
  EXPECT_EQ(acquirePager(Env::posix(), path_, true, &p), kExists);
  made.reset();

  std::string other = dir_ + "/other.fle";
  { std::ofstream(other, std::ios::binary) << std::string(1024, 'x'); }
  EXPECT_EQ(acquirePager(Env::posix(), other, false, &p), kBadSignature);
  // Short of a header: cut short when the signature bytes it has are right,
  // else (or when empty) not a keyed file.
  const std::pair<std::string, Status> shortFiles[] = {
      {"VAL", kShortRead}, {"", kBadSignature}, {"xy", kBadSignature}, {"VALxAy", kBadSignature}};
  for (const auto& [bytes, expected] : shortFiles) {
    { std::ofstream(other, std::ios::binary) << bytes; }
    EXPECT_EQ(acquirePager(Env::posix(), other, false, &p), expected) << '"' << bytes << '"';
  }
}

TEST_F(PagerTest, TwoHandlesShareOnePager) {
  auto first = makeFile(2);
  std::shared_ptr<Pager> second;
  // Another spelling of the same file still finds the same pager.
  ASSERT_EQ(acquirePager(Env::posix(), dir_ + "/./data.fle", false, &second), kOk);
  EXPECT_EQ(first.get(), second.get());
  first.reset();
  const Block* b = nullptr;
  ASSERT_EQ(second->node(1, &b), kOk);
  EXPECT_EQ(b->bytes[0], 2);
}

TEST_F(PagerTest, PartialTrailingBlockIsNotANode) {
  makeFile(2).reset();
  { std::ofstream(path_, std::ios::binary | std::ios::app) << std::string(100, 'z'); }
  std::shared_ptr<Pager> p;
  ASSERT_EQ(acquirePager(Env::posix(), path_, false, &p), kOk);
  EXPECT_EQ(p->nodesInFile(), 2);
}

TEST_F(PagerTest, ForeignRegionsOfBlockZeroAreKept) {
  makeFile(1).reset();
  std::string bytes = readAll(path_);
  bytes[512] = 'u';
  bytes[639] = 'v';
  bytes[1020] = static_cast<char>(0xBD);
  bytes[1021] = 0x33;
  bytes[700] = 'w';
  { std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes; }
  std::shared_ptr<Pager> p;
  ASSERT_EQ(acquirePager(Env::posix(), path_, false, &p), kOk);
  p->begin();
  put16(p->writableHeader() + kHdrRoot, 0);
  ASSERT_EQ(p->commit(), kOk);
  p.reset();
  std::string after = readAll(path_);
  EXPECT_EQ(after.substr(kHeaderSize, kBlockSize - kHeaderSize),
            bytes.substr(kHeaderSize, kBlockSize - kHeaderSize));
}

// The child process tries to open, create and change a file this process
// holds, while this process's log holds its last operation; it is refused,
// and the file and the log keep every byte.
TEST_F(PagerTest, AnotherProcessIsRefusedAndChangesNothing) {
  auto p = makeFile(2);
  ASSERT_EQ(logs().size(), 1u);
  std::map<std::string, std::string> before = dirBytes();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::shared_ptr<Pager> q;
    Status open = acquirePager(Env::posix(), path_, false, &q);
    Status create = acquirePager(Env::posix(), path_, true, &q);
    KeyedFile file;
    Status fileOpen = file.open(path_);
    Status add = file.add(1, "key", 1, "data", 4);
    int code = (open == kInUse ? 0 : 1) | (create == kExists ? 0 : 2) | (q ? 4 : 0) |
               (fileOpen == kInUse ? 0 : 8) | (add == kNotOpen ? 0 : 16);
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::map<std::string, std::string> after = dirBytes();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, bytes] : before) {
    EXPECT_TRUE(after[name] == bytes) << name << " changed";
  }
  const Block* b = nullptr;
  EXPECT_EQ(p->node(0, &b), kOk);
}

TEST_F(PagerTest, LogIsRemovedAtCloseAndByCloseAllFiles) {
  auto p = makeFile(2);
  EXPECT_EQ(logs().size(), 1u);
  closeAllFiles();
  EXPECT_TRUE(logs().empty());
  EXPECT_EQ(dirNames(), std::vector<std::string>{"data.fle"});
  // The handle goes on working, with a new log.
  p->begin();
  Block* b = nullptr;
  ASSERT_EQ(p->writableNode(0, &b), kOk);
  b->bytes[7] = 0x99;
  ASSERT_EQ(p->commit(), kOk);
  EXPECT_EQ(logs().size(), 1u);
  p.reset();
  EXPECT_TRUE(logs().empty());
  EXPECT_EQ(static_cast<std::uint8_t>(readAll(path_)[kBlockSize + 7]), 0x99);
}

// A program that ends through exit() with files open leaves plain files:
// the exit hook folds them and removes the log.
TEST_F(PagerTest, ExitFoldsOpenFiles) {
  makeFile(2).reset();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::shared_ptr<Pager> q;
    if (acquirePager(Env::posix(), path_, false, &q) != kOk) ::_exit(1);
    q->begin();
    Block* b = nullptr;
    if (q->writableNode(1, &b) != kOk) ::_exit(2);
    b->bytes[3] = 0x5A;
    if (q->commit() != kOk) ::_exit(3);
    std::exit(0);  // q is still open
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(logs().empty());
  EXPECT_EQ(static_cast<std::uint8_t>(readAll(path_)[2 * kBlockSize + 3]), 0x5A);
}

// A memo stands for what was worked out from a block's bytes and holds
// them: it lasts while the committed bytes do, readers reach it at once
// only while nothing is being changed, and a block changed inside an
// operation has none.
TEST(PagerMemo, LastsAsLongAsTheBlocksCommittedBytes) {
  struct Mark : BlockMemo {
    explicit Mark(const Block& b) : BlockMemo(&copy), copy(b) {}
    Block copy;
  };
  FaultEnv env;
  std::shared_ptr<Pager> p;
  ASSERT_EQ(acquirePager(&env, "/d/m.fle", true, &p), kOk);
  p->begin();
  ASSERT_EQ(p->appendZeroNodes(3), kOk);
  // Readers reach only the nodes the header counts.
  put16(p->writableHeader() + kHdrNodeCount, 3);
  ASSERT_EQ(p->commit(), kOk);
  const Block* block = nullptr;
  bool memoable = false;
  auto memoOf = [&](int n) {
    const BlockMemo* memo = nullptr;
    EXPECT_EQ(p->nodeWithMemo(n, &block, &memo, &memoable), kOk);
    return memo;
  };
  auto change = [&](int n, std::uint8_t fill) {
    p->begin();
    Block* b = nullptr;
    ASSERT_EQ(p->writableNode(n, &b), kOk);
    std::memset(b->bytes, fill, kBlockSize);
  };
  const BlockMemo* marks[3] = {};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(memoOf(n), nullptr);
    ASSERT_TRUE(memoable);
    EXPECT_EQ(p->readyMemo(n), nullptr);
    marks[n] = p->keepMemo(n, std::make_unique<Mark>(*block));
    EXPECT_EQ(memoOf(n), marks[n]);
    EXPECT_EQ(block, &marks[n]->block()) << "the bytes are kept in the memo alone";
    EXPECT_EQ(p->readyMemo(n), marks[n]);
  }
  EXPECT_EQ(p->readyMemo(3), nullptr);

  // Inside an operation the changed block and an appended one have no memo,
  // and readers go the long way for every node.
  change(1, 0x11);
  ASSERT_EQ(p->appendZeroNodes(1), kOk);
  EXPECT_EQ(memoOf(1), nullptr);
  EXPECT_FALSE(memoable);
  EXPECT_EQ(block->bytes[0], 0x11);
  EXPECT_EQ(memoOf(3), nullptr);
  EXPECT_FALSE(memoable);
  EXPECT_EQ(memoOf(0), marks[0]);
  EXPECT_EQ(p->readyMemo(0), nullptr);
  // A rollback keeps every memo.
  p->rollback();
  EXPECT_EQ(memoOf(1), marks[1]);
  EXPECT_EQ(block->bytes[0], 0);
  EXPECT_EQ(p->readyMemo(1), marks[1]);

  // A failed commit keeps them too; each phase of the commit fails once.
  for (long io = 1; io <= 2; ++io) {
    change(1, 0x22);
    env.failIoAt(io, EIO);
    EXPECT_NE(p->commit(), kOk);
    EXPECT_EQ(memoOf(1), marks[1]) << "I/O " << io;
    EXPECT_EQ(block->bytes[0], 0);
    EXPECT_EQ(p->readyMemo(1), marks[1]);
  }

  // A commit drops the memo of the block it changes, and no other.
  change(1, 0x33);
  ASSERT_EQ(p->commit(), kOk);
  EXPECT_EQ(memoOf(1), nullptr);
  EXPECT_TRUE(memoable);
  EXPECT_EQ(block->bytes[0], 0x33);
  EXPECT_EQ(p->readyMemo(1), nullptr);
  EXPECT_EQ(memoOf(0), marks[0]);
  EXPECT_EQ(p->readyMemo(2), marks[2]);
}

// An operation that writes a block or the header back as it was changes
// nothing, and its commit writes and flushes nothing; a changed byte is
// written.
TEST(PagerCommit, WritesNothingForBytesWrittenBackAsTheyWere) {
  FaultEnv env;
  std::shared_ptr<Pager> p;
  ASSERT_EQ(acquirePager(&env, "/d/same.fle", true, &p), kOk);
  p->begin();
  ASSERT_EQ(p->appendZeroNodes(2), kOk);
  Block* b = nullptr;
  ASSERT_EQ(p->writableNode(1, &b), kOk);
  std::memset(b->bytes, 0x44, kBlockSize);
  ASSERT_EQ(p->commit(), kOk);
  const std::uint32_t counter = get32(p->header() + kHdrChangeCounter);

  const long before = env.ioCount();
  p->begin();
  ASSERT_EQ(p->writableNode(1, &b), kOk);
  b->bytes[5] = 0x45;
  b->bytes[5] = 0x44;
  ASSERT_EQ(p->writableNode(0, &b), kOk);
  std::uint8_t* header = p->writableHeader();
  header[kHdrNextRecordId] ^= 1;
  header[kHdrNextRecordId] ^= 1;
  ASSERT_EQ(p->commit(), kOk);
  EXPECT_EQ(env.ioCount(), before);
  EXPECT_EQ(get32(p->header() + kHdrChangeCounter), counter);

  p->begin();
  ASSERT_EQ(p->writableNode(1, &b), kOk);
  b->bytes[5] = 0x45;
  ASSERT_EQ(p->commit(), kOk);
  EXPECT_GT(env.ioCount(), before);
  p.reset();
  closeAllFiles();
  std::string bytes;
  ASSERT_TRUE(env.contents("/d/same.fle", &bytes));
  EXPECT_EQ(bytes[2 * kBlockSize + 5], 0x45);
}

// Counts the reads of the files it opens.
class ReadCountingEnv : public EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  int openFile(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override {
    std::unique_ptr<File> file;
    const int err = EnvWrapper::openFile(path, mode, &file);
    if (err == 0) *out = std::make_unique<Counted>(std::move(file), &reads_);
    return err;
  }
  long reads() const { return reads_; }

 private:
  class Counted : public FileWrapper {
   public:
    Counted(std::unique_ptr<File> file, long* reads) : FileWrapper(std::move(file)), reads_(reads) {}
    int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) override {
      ++*reads_;
      return FileWrapper::readAt(offset, buf, n, got);
    }

   private:
    long* reads_;
  };
  long reads_ = 0;
};

// The node cache holds the blocks of every file to its limit, between
// operations, and drops the least recently read blocks first: a block read
// all along stays, the oldest of the others go, and a dropped block is read
// from its file again, bytes intact.
TEST(PagerCache, StaysWithinItsLimitDroppingTheLeastRecentlyReadFirst) {
  const std::size_t saved = cacheLimit();
  FaultEnv disk;
  ReadCountingEnv env(&disk);
  constexpr int kNodes = 300;
  {
    std::shared_ptr<Pager> p;
    ASSERT_EQ(acquirePager(&env, "/d/big.fle", true, &p), kOk);
    p->begin();
    ASSERT_EQ(p->appendZeroNodes(kNodes), kOk);
    for (int n = 0; n < kNodes; ++n) {
      Block* b = nullptr;
      ASSERT_EQ(p->writableNode(n, &b), kOk);
      std::memset(b->bytes + 20, n % 251, kBlockSize - 20);
    }
    ASSERT_EQ(p->commit(), kOk);
  }
  closeAllFiles();
  dropAllFiles(&env);
  const std::size_t limit = 50 * kBlockSize;
  setCacheLimit(limit);

  std::shared_ptr<Pager> p;
  ASSERT_EQ(acquirePager(&env, "/d/big.fle", false, &p), kOk);
  const Block* block = nullptr;
  auto read = [&](int n) {
    settleCache();  // between operations, as KeyedFile does
    const long before = env.reads();
    EXPECT_EQ(p->node(n, &block), kOk);
    EXPECT_EQ(block->bytes[kBlockSize - 1], n % 251) << "node " << n;
    return env.reads() - before;
  };
  std::size_t most = 0;
  for (int n = 1; n < kNodes; ++n) {
    read(0);
    read(n);
    most = std::max(most, cachedBytes());
  }
  settleCache();
  EXPECT_LE(most, limit + 2 * (kBlockSize + 256)) << "over the limit by more than an operation";
  EXPECT_LE(cachedBytes(), limit);
  EXPECT_EQ(read(0), 0) << "the block read all along was dropped";
  EXPECT_EQ(read(kNodes - 1), 0) << "the last block read was dropped";
  EXPECT_EQ(read(1), 1) << "the oldest block is still cached";

  // A higher limit keeps what is read; a lower one drops at once.
  setCacheLimit(limit / 5);
  EXPECT_LE(cachedBytes(), limit / 5);
  EXPECT_EQ(read(0), 0);
  p.reset();
  closeAllFiles();
  dropAllFiles(&env);
  EXPECT_EQ(cachedBytes(), 0u);
  setCacheLimit(saved);
}

}  // namespace
}  // namespace kf
