// Test support: a document write with the power cut at every I/O it does.
//
// The write runs through the program's own file handles, which open their
// files on a simulated disk put in place of the default environment. After
// each cut the process is gone; a fresh view of the disk, as each kind of
// power loss could leave it (unflushed writes dropped, kept, or torn), is
// opened as the next run would open it, which recovers it. Then every file
// the document touches must hold the document wholly or not at all, in
// every index and in the record id counter of its header, and pass the
// structure check.
#ifndef DISBURSE_POWER_CUT_TEST_SUPPORT_H_
#define DISBURSE_POWER_CUT_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/format.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/log.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"
#include "records/file_fault.h"

namespace powercut {

// What one keyed file holds: the entries of every index and the next
// record id of its header.
struct FileState {
  std::vector<kf::testing::IndexEntry> entries;
  std::uint32_t nextId = 0;
  bool operator==(const FileState&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FileState& s) {
  return os << ::testing::PrintToString(s.entries) << ", next id " << s.nextId;
}

// File path -> what it holds.
using DiskState = std::map<std::string, FileState>;

// The files at `paths` as the next run finds them on `env`: each opened
// (which recovers an interrupted run) and read, then all folded and
// closed; a file that does not open, or whose bytes then break a rule of
// the format, fails the test.
inline DiskState stateAfterRecovery(kf::FaultEnv* env, const std::vector<std::string>& paths) {
  DiskState state;
  {
    std::vector<std::unique_ptr<kf::KeyedFile>> files;
    for (const std::string& path : paths) {
      files.push_back(std::make_unique<kf::KeyedFile>(env));
      EXPECT_EQ(files.back()->open(path), kf::kOk) << path;
      std::vector<kf::testing::IndexEntry>& entries = state[path].entries;
      for (int index = 1; index <= kf::kMaxIndex; ++index) {
        for (auto& e : kf::testing::indexEntries(*files.back(), {index})) entries.push_back(e);
      }
    }
  }
  kf::closeAllFiles();
  for (const std::string& path : paths) {
    std::string bytes;
    EXPECT_TRUE(env->contents(path, &bytes)) << path;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (bytes.size() >= kf::kHeaderSize) state[path].nextId = kf::get32(data + kf::kHdrNextRecordId);
    const kf::VerifyReport report = kf::verifyBytes(data, bytes.size());
    EXPECT_TRUE(report.readable) << path;
    for (const kf::Problem& p : report.problems) {
      ADD_FAILURE() << path << ", node " << p.node << ": " << p.text;
    }
  }
  kf::dropAllFiles(env);
  return state;
}

// One document write and how to set it up.
struct DocumentWrite {
  std::vector<std::string> paths;     // every file the write may touch
  std::function<void()> prepare;      // makes the files, opens the program's handles
  std::function<MaybeFault()> write;  // the write, through the program's handles
  std::function<void()> closeHandles;
};

struct Loss {
  const char* name;
  kf::FaultEnv::PowerLoss mode;
  std::uint32_t seed;
};

inline constexpr Loss kLosses[] = {
    {"unflushed writes dropped", kf::FaultEnv::PowerLoss::kDropUnflushed, 0},
    {"unflushed writes kept", kf::FaultEnv::PowerLoss::kKeepAll, 0},
    {"torn writes (seed 1)", kf::FaultEnv::PowerLoss::kTear, 1},
    {"torn writes (seed 2)", kf::FaultEnv::PowerLoss::kTear, 2},
    {"torn writes (seed 3)", kf::FaultEnv::PowerLoss::kTear, 3},
};

// A run of the program on a fresh simulated disk that dies after `w`'s
// preparation and, when `doWrite`, after the write, with the power cut at
// the write's `cutAt`-th I/O (0: no cut before the write returns). Returns
// the disk; *fault and *ios tell what the write reported and how many I/Os
// it did.
inline std::unique_ptr<kf::FaultEnv> runAndDie(const DocumentWrite& w, bool doWrite, long cutAt,
                                               MaybeFault* fault, long* ios) {
  auto env = std::make_unique<kf::FaultEnv>();
  kf::ScopedDefaultEnv onSimulatedDisk(env.get());
  w.prepare();
  const long start = env->ioCount();
  if (cutAt > 0) env->cutPowerAt(cutAt);
  if (doWrite) *fault = w.write();
  *ios = env->ioCount() - start;
  env->cutPowerAt(1);  // the process dies: nothing more reaches the disk
  w.closeHandles();
  kf::dropAllFiles(env.get());
  return env;
}

// Cuts the power at every I/O of the write in turn. After each cut and each
// kind of loss the files hold what they held before the write or what they
// hold after it (only the latter when the write reported success), and
// both outcomes are met along the way. Folding the commit log after every
// commit brings the writing of the files themselves into the walk.
inline void expectWholeOrAbsentAfterEveryCut(const DocumentWrite& w) {
  struct FoldAfterEveryCommit {
    std::uint64_t saved = kf::foldThreshold();
    FoldAfterEveryCommit() { kf::setFoldThreshold(0); }
    ~FoldAfterEveryCommit() { kf::setFoldThreshold(saved); }
  } folding;
  MaybeFault fault;
  long total = 0;
  // What the flushed files of a run that dies at once, and of one that dies
  // right after the write, hold.
  auto flushed = [&](bool doWrite) {
    const auto disk = runAndDie(w, doWrite, 0, &fault, &total)
                          ->afterPowerLoss(kf::FaultEnv::PowerLoss::kDropUnflushed, 0);
    return stateAfterRecovery(disk.get(), w.paths);
  };
  const DiskState before = flushed(false);
  const DiskState after = flushed(true);
  ASSERT_FALSE(fault) << "the write fails without a cut: " << fault->step;
  ASSERT_NE(before, after);
  ASSERT_GT(total, 0);

  int asBefore = 0;
  int asAfter = 0;
  for (long n = 1; n <= total; ++n) {
    long ios = 0;
    const std::unique_ptr<kf::FaultEnv> env = runAndDie(w, true, n, &fault, &ios);
    for (const Loss& loss : kLosses) {
      SCOPED_TRACE("power cut at I/O " + std::to_string(n) + " of " + std::to_string(total) +
                   ", " + loss.name);
      const auto disk = env->afterPowerLoss(loss.mode, loss.seed + static_cast<std::uint32_t>(n));
      const DiskState got = stateAfterRecovery(disk.get(), w.paths);
      if (got == before) {
        ++asBefore;
        EXPECT_TRUE(fault) << "the write reported success, but the files are as before it";
      } else if (got == after) {
        ++asAfter;
      } else {
        for (const auto& [path, state] : got) {
          EXPECT_TRUE(state == before.at(path) || state == after.at(path))
              << path << " holds part of the document: " << state;
        }
        ADD_FAILURE() << "the files hold the document in part";
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(asBefore, 0);
  EXPECT_GT(asAfter, 0);
}

}  // namespace powercut

#endif  // DISBURSE_POWER_CUT_TEST_SUPPORT_H_
