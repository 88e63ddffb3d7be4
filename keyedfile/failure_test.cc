// Failed I/O under the tree layer: a failed create leaves no file, a failed
// change leaves the file as it was, on disk and in the open handle.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

constexpr char kPath[] = "dir/file.fle";

// The records of index 1 as (key, data) pairs, read through the handle.
std::vector<std::pair<std::string, std::string>> recordsOf(KeyedFile& file) {
  std::vector<std::pair<std::string, std::string>> out;
  static char buffer[kMaxDataLength];
  Status s = file.first(1, buffer, sizeof buffer);
  for (; s == kOk; s = file.next(1, buffer, sizeof buffer)) {
    out.emplace_back(file.currentKey(), std::string(buffer, static_cast<std::size_t>(file.bytesRead())));
  }
  EXPECT_EQ(s, kNotFound);
  return out;
}

// Folds whatever the storage layer still holds of the env's files (after a
// failed fold at close it keeps them for later) while the env is alive.
struct FoldBeforeEnvEnds {
  ~FoldBeforeEnvEnds() { closeAllFiles(); }
};

void expectSoundOnDisk(const FaultEnv& env) {
  std::string bytes;
  ASSERT_TRUE(env.contents(kPath, &bytes));
  const VerifyReport report = verifyBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
}

TEST(FailedIo, AFailedCreateLeavesNoFile) {
  // Fail each I/O of a create in turn, until the create needs fewer.
  long failures = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("failing I/O " + std::to_string(n));
    FaultEnv env;
    FoldBeforeEnvEnds fold;
    KeyedFile file(&env);
    env.failIoAt(n, EIO);
    const Status s = file.create(kPath);
    const bool failureMet = env.ioCount() >= n;
    std::string bytes;
    if (s != kOk) {
      ++failures;
      EXPECT_FALSE(file.isOpen());
      EXPECT_FALSE(env.contents(kPath, &bytes));
    } else {
      ASSERT_EQ(file.close(), kOk);
      ASSERT_NO_FATAL_FAILURE(expectSoundOnDisk(env));
      ASSERT_TRUE(env.contents(kPath, &bytes));
      EXPECT_EQ(bytes.size(), 4096u);
    }
    if (!failureMet) break;
  }
  EXPECT_GT(failures, 0);
}

// An I/O layer that cannot link names still creates files, at their names.
TEST(FailedIo, ACreateWithoutLinksMakesTheFileInPlace) {
  struct NoLinks : FaultEnv {
    int linkFile(const std::string&, const std::string&) override { return ENOSYS; }
  };
  NoLinks env;
  FoldBeforeEnvEnds fold;
  KeyedFile file(&env);
  ASSERT_EQ(file.create(kPath), kOk);
  ASSERT_EQ(file.add(1, "K", 0, "x", 1), kOk);
  ASSERT_EQ(file.close(), kOk);
  ASSERT_NO_FATAL_FAILURE(expectSoundOnDisk(env));
  std::vector<std::string> names;
  ASSERT_EQ(env.listDir("dir", &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"file.fle"});
  EXPECT_EQ(file.create(kPath), kExists);
}

TEST(FailedIo, AFailedChangeLeavesTheFileAsItWas) {
  // Three changes that split leaves, with each of their I/Os failed in
  // turn: the file holds the changes that succeeded and nothing of the one
  // that failed, in the handle and on disk after reopening.
  const std::string big(3000, 'b');
  struct Change {
    enum { kAdd, kStore, kDelete } kind;
    const char* key;
    int size;
  };
  const Change changes[] = {{Change::kAdd, "K3a", 3000}, {Change::kStore, "K1", 2000}, {Change::kDelete, "K4", 0}};
  long failures = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("failing I/O " + std::to_string(n));
    FaultEnv env;
    FoldBeforeEnvEnds fold;
    KeyedFile file(&env);
    ASSERT_EQ(file.create(kPath), kOk);
    std::map<std::string, std::string> model;
    for (int i = 0; i < 6; ++i) {
      const std::string key = "K" + std::to_string(i);
      ASSERT_EQ(file.add(1, key, 0, big.data(), 900), kOk);
      model[key] = big.substr(0, 900);
    }
    // The reads fill the nodes' parsed forms, which must not outlive a
    // change that failed.
    ASSERT_EQ(recordsOf(file).size(), model.size());
    const long base = env.ioCount();
    env.failIoAt(n, n % 2 == 0 ? EIO : ENOSPC);
    Status s = kOk;
    for (const Change& c : changes) {
      if (c.kind == Change::kAdd) s = file.add(1, c.key, 0, big.data(), c.size);
      if (c.kind == Change::kStore) s = file.store(1, c.key, 0, big.data(), c.size);
      if (c.kind == Change::kDelete) s = file.deleteEntry(1, c.key, 0);
      if (s != kOk) break;
      if (c.kind == Change::kDelete) {
        model.erase(c.key);
      } else {
        model[c.key] = big.substr(0, static_cast<std::size_t>(c.size));
      }
    }
    const bool failureMet = env.ioCount() - base >= n;
    if (s != kOk) {
      ++failures;
      EXPECT_LT(s, -1);
    }
    const std::vector<std::pair<std::string, std::string>> expected(model.begin(), model.end());
    EXPECT_EQ(recordsOf(file), expected);
    ASSERT_EQ(file.close(), kOk);
    ASSERT_NO_FATAL_FAILURE(expectSoundOnDisk(env));
    ASSERT_EQ(file.open(kPath), kOk);
    EXPECT_EQ(recordsOf(file), expected);
    if (!failureMet) break;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kf
