// Test support: keyed files damaged on purpose, as a failing disk or a
// program with a fault can leave them, so that a test can show that a file
// which cannot be read is never taken for one without the entry looked for.
// The damage routines work on the bytes of a whole file (the simulated
// disk's contents, or a file read from a real disk) and leave the header
// alone, so the file still opens.
#ifndef TESTS_HARNESS_DAMAGED_FILE_H_
#define TESTS_HARNESS_DAMAGED_FILE_H_

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "keyedfile/crc32c.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/log.h"
#include "keyedfile/pager.h"

namespace damage {

inline std::uint8_t* nodeAt(std::string* bytes, int node) {
  return reinterpret_cast<std::uint8_t*>(bytes->data()) + kf::kBlockSize * (node + 1);
}

inline int rootOf(std::string* bytes) {
  return kf::get16(reinterpret_cast<const std::uint8_t*>(bytes->data()) + kf::kHdrRoot);
}

// The root node given a level no node of its tree has: every read that
// goes down the tree is refused as damaged (kDamaged). False when the file
// is too short to have its root.
inline bool rootLevel(std::string* bytes) {
  const int root = rootOf(bytes);
  if (bytes->size() < static_cast<std::size_t>(kf::kBlockSize) * (root + 2)) return false;
  nodeAt(bytes, root)[kf::kNodeLevel] = 9;
  return true;
}

// Every child of the root but the leftmost made to name a node past the
// end of the file: the first leaf, and every walk along the leaf chain from
// it, still read, while a find of a key that lies beyond the first leaf is
// refused as damaged, as a root node torn by a failed write is. False
// when the root is a leaf (the file has a single leaf).
inline bool descentsPastTheFirstLeaf(std::string* bytes) {
  const int root = rootOf(bytes);
  if (bytes->size() < static_cast<std::size_t>(kf::kBlockSize) * (root + 2)) return false;
  std::uint8_t* node = nodeAt(bytes, root);
  if (kf::get16(node + kf::kNodeLevel) == 0) return false;
  constexpr std::uint16_t kBeyondTheFile = 0x7ff0;
  int at = kf::kNodeEntries;
  for (int i = 0; i < kf::get16(node + kf::kNodeEntryCount); ++i) {
    const int length = node[at];
    kf::put16(node + at + 1 + length - kf::kChildBytes, kBeyondTheFile);
    at += 1 + length;
  }
  return true;
}

// One of the above on the file at `path` of a real disk; false when the
// file cannot be read or written, or the damage does not apply.
template <typename Damage>
bool onDisk(const std::string& path, Damage damage) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return false;
  }
  if (bytes.size() < static_cast<std::size_t>(kf::kBlockSize) || !damage(&bytes)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

// A simulated disk holding a keyed file at `path` with a commit log beside
// it that does not fit it: a run was cut off once a change had reached the
// log, and another program has changed the file since (its header's change
// counter moved on). Opening the file gives kLogConflict, and the log is
// kept. Null when the disk did not come out so.
inline std::unique_ptr<kf::FaultEnv> unfittingCommitLog(const std::string& path) {
  kf::FaultEnv disk;
  {
    kf::KeyedFile file(&disk);
    if (file.create(path) != kf::kOk || file.add(1, "KEY", 1, "data", 4) != kf::kOk) return nullptr;
    disk.cutPowerAt(1);  // the change is in the log, not yet in the file
  }
  kf::dropAllFiles(&disk);
  std::unique_ptr<kf::FaultEnv> after = disk.afterPowerLoss(kf::FaultEnv::PowerLoss::kKeepAll, 0);
  std::string bytes;
  if (!after->contents(path, &bytes) || bytes.size() < static_cast<std::size_t>(kf::kHeaderSize)) {
    return nullptr;
  }
  auto* header = reinterpret_cast<std::uint8_t*>(bytes.data());
  kf::put32(header + kf::kHdrChangeCounter, kf::get32(header + kf::kHdrChangeCounter) + 7);
  after->setContents(path, bytes);
  return after;
}

// The commit log at `path` of the disk made a log of another format (its
// version byte changed, its header's checksum made to match), which no
// program of ours can read: it is kept and refuses every file of its
// directory. False when the log is not there.
inline bool commitLogOfAnotherFormat(kf::FaultEnv* disk, const std::string& path) {
  std::string log;
  if (!disk->contents(path, &log) || log.size() < static_cast<std::size_t>(kf::kLogHeaderCrc) + 4) {
    return false;
  }
  log[kf::kLogVersionAt] = 1;
  std::uint8_t crc[4];
  kf::put32(crc, kf::crc32c(0, log.data(), kf::kLogHeaderCrc));
  log.replace(kf::kLogHeaderCrc, 4, reinterpret_cast<const char*>(crc), 4);
  disk->setContents(path, log);
  return true;
}

}  // namespace damage

#endif  // TESTS_HARNESS_DAMAGED_FILE_H_
