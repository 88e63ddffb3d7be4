// Fuzz target: any bytes as the commit log a crashed process left beside a
// keyed file. Opening the file reads the log and either applies it or keeps
// it and refuses the file; then the file is walked, changed and checked.
// Nothing may crash, read outside its buffers or hang, and the file must
// still be there afterwards.
//
// Input: a 4-byte little-endian length n, then n bytes of the keyed file
// (fewer when the input ends first), then the bytes of the log. The seed
// corpus holds files and logs as the engine leaves them after a crash.
//
// Every input gets a disk of its own in memory, as in open_walk_fuzzer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keyedfile/fault_env.h"
#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"

namespace {

constexpr char kFile[] = "/fuzz/a.fle";
// The name a process with id 7 gives its log: its lock is free, so the
// log counts as left by a process that has ended.
constexpr char kLog[] = "/fuzz/.kf-7-0000abcd.wal";

void walk(kf::KeyedFile& file, int index, long limit) {
  static char buffer[kf::kMaxDataLength];
  long steps = 0;
  for (kf::Status s = file.first(index, buffer, sizeof buffer); s == 0;
       s = file.next(index, buffer, sizeof buffer)) {
    if (++steps > limit) std::abort();  // a walk that does not end
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t fileLength = static_cast<std::size_t>(kf::get32(data));
  if (fileLength > size - 4) fileLength = size - 4;
  const char* bytes = reinterpret_cast<const char*>(data) + 4;
  kf::FaultEnv disk;
  disk.setContents(kFile, std::string(bytes, fileLength));
  disk.setContents(kLog, std::string(bytes + fileLength, size - 4 - fileLength));

  {
    kf::KeyedFile file(&disk);
    if (file.open(kFile) == kf::kOk) {
      const long limit = static_cast<long>(fileLength / kf::kBlockSize + 2) * kf::kMaxEntriesPerNode;
      for (int index : {1, 2, 3}) walk(file, index, limit);
      // Only that nothing crashes or hangs counts here, not the statuses.
      const std::string record(300, 'r');
      (void)file.add(1, "K05a", 7, record.data(), static_cast<int>(record.size()));
      (void)file.deleteEntry(1, "K05a", 7);
      walk(file, 1, limit + 2);
    }
  }
  kf::closeAllFiles();
  kf::dropAllFiles(&disk);

  std::string after;
  if (!disk.contents(kFile, &after)) std::abort();  // nothing removes the file
  (void)kf::verifyBytes(reinterpret_cast<const std::uint8_t*>(after.data()), after.size());
  return 0;
}
