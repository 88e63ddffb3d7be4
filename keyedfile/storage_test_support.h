// Helpers shared by the storage-layer tests on the simulated disk: files
// whose blocks are easy to tell apart, and the end of a process that
// crashes.
#ifndef KEYEDFILE_STORAGE_TEST_SUPPORT_H_
#define KEYEDFILE_STORAGE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/format.h"
#include "keyedfile/log.h"
#include "keyedfile/pager.h"

namespace kf::testing {

// What a file should hold: its nodes and its 28 header bytes.
struct FileModel {
  std::vector<std::array<std::uint8_t, kBlockSize>> nodes;
  std::array<std::uint8_t, kHeaderSize> header{};
};

// The model of a file as the pager shows it now.
inline FileModel snapshot(Pager* pager) {
  FileModel m;
  std::memcpy(m.header.data(), pager->header(), kHeaderSize);
  for (int n = 0; n < pager->nodesInFile(); ++n) {
    const Block* b = nullptr;
    EXPECT_EQ(pager->node(n, &b), 0) << "node " << n;
    std::array<std::uint8_t, kBlockSize> bytes{};
    if (b != nullptr) std::memcpy(bytes.data(), b->bytes, kBlockSize);
    m.nodes.push_back(bytes);
  }
  return m;
}

// The model of a file from its bytes on the simulated disk.
inline FileModel modelOfBytes(const std::string& bytes) {
  FileModel m;
  std::memcpy(m.header.data(), bytes.data(), std::min<std::size_t>(bytes.size(), kHeaderSize));
  std::size_t blocks = bytes.size() / kBlockSize;
  for (std::size_t n = 1; n < blocks; ++n) {
    std::array<std::uint8_t, kBlockSize> b{};
    std::memcpy(b.data(), bytes.data() + n * kBlockSize, kBlockSize);
    m.nodes.push_back(b);
  }
  return m;
}

inline bool operator==(const FileModel& a, const FileModel& b) {
  return a.nodes == b.nodes && a.header == b.header;
}

// Prints which part of two models differs first (for failure messages).
inline std::string firstDifference(const FileModel& got, const FileModel& want) {
  if (got.header != want.header) return "header differs";
  if (got.nodes.size() != want.nodes.size()) {
    return "node count " + std::to_string(got.nodes.size()) + ", expected " +
           std::to_string(want.nodes.size());
  }
  for (std::size_t n = 0; n < got.nodes.size(); ++n) {
    if (got.nodes[n] != want.nodes[n]) return "node " + std::to_string(n) + " differs";
  }
  return "same";
}

// One way of breaking a run.
struct Fault {
  const char* name;
  bool powerCut;  // else the n-th I/O fails once and the run goes on
  int err;        // for a failing I/O
  FaultEnv::PowerLoss loss;  // for a power cut
  std::uint32_t seed;
};

// The faults every crash test runs through, at every I/O of its workload.
inline constexpr Fault kFaults[] = {
    {"write or flush fails (EIO)", false, EIO, FaultEnv::PowerLoss::kKeepAll, 0},
    {"disk full (ENOSPC)", false, ENOSPC, FaultEnv::PowerLoss::kKeepAll, 0},
    {"power cut, unflushed writes dropped", true, 0, FaultEnv::PowerLoss::kDropUnflushed, 0},
    {"power cut, unflushed writes kept", true, 0, FaultEnv::PowerLoss::kKeepAll, 0},
    {"power cut, torn writes (seed 1)", true, 0, FaultEnv::PowerLoss::kTear, 1},
    {"power cut, torn writes (seed 2)", true, 0, FaultEnv::PowerLoss::kTear, 2},
    {"power cut, torn writes (seed 3)", true, 0, FaultEnv::PowerLoss::kTear, 3},
};

// Makes the n-th I/O from now on (1 = the next) break as `fault` says.
inline void arm(FaultEnv* env, const Fault& fault, long n) {
  if (fault.powerCut) {
    env->cutPowerAt(n);
  } else {
    env->failIoAt(n, fault.err);
  }
}

// The process using `env` dies: nothing more it does reaches the disk, its
// pagers are forgotten, and the returned env sees the disk as `mode` leaves
// it. Every handle of the dying process must be gone by then, so the
// caller passes them to be dropped first.
template <typename... Handles>
std::unique_ptr<FaultEnv> crashProcess(std::unique_ptr<FaultEnv> env, FaultEnv::PowerLoss mode,
                                       std::uint32_t seed, Handles&... handles) {
  env->cutPowerAt(1);
  (handles.reset(), ...);
  dropAllFiles(env.get());
  return env->afterPowerLoss(mode, seed);
}

// Names in `dir` of the simulated disk that are commit logs.
inline std::vector<std::string> logsIn(FaultEnv* env, const std::string& dir) {
  std::vector<std::string> names;
  std::vector<std::string> logs;
  env->listDir(dir, &names);
  for (const auto& n : names) {
    if (isLogName(n)) logs.push_back(n);
  }
  return logs;
}

// Copies every file of `dir` on `from` into `toDir` on `to` (the same disk
// or another) as cp -r would: the bytes a reader sees now, in new files
// with identities of their own (`toDir` holds none of the names yet). The
// copies are durable at once.
inline void copyDirectory(FaultEnv* from, const std::string& dir, FaultEnv* to,
                          const std::string& toDir) {
  std::vector<std::string> names;
  ASSERT_EQ(from->listDir(dir, &names), 0);
  for (const std::string& name : names) {
    std::string bytes;
    ASSERT_TRUE(from->contents(joinPath(dir, name), &bytes)) << name;
    to->setContents(joinPath(toDir, name), bytes);
  }
}

}  // namespace kf::testing

#endif  // KEYEDFILE_STORAGE_TEST_SUPPORT_H_
