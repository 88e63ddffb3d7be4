// Fuzz target: any bytes as a keyed file. Opens it, walks indexes forwards
// and backwards, finds a few keys, makes a few changes, and runs the
// structure check. Nothing may crash, read outside its buffers or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"

namespace {

std::string& workDirName() {
  static std::string name;
  return name;
}

void removeWorkDir() { ::rmdir(workDirName().c_str()); }

// A directory of this process for the input file and the engine's log,
// removed when the process ends (the input and the log are removed after
// every run).
const std::string& workDir() {
  if (workDirName().empty()) {
    char name[] = "/tmp/kf-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    workDirName() = name;
    std::atexit(removeWorkDir);
  }
  return workDirName();
}

// No walk may take more steps than the file can hold entries.
long stepLimit(std::size_t size) {
  return static_cast<long>(size / kf::kBlockSize + 1) * kf::kMaxEntriesPerNode + 1;
}

void walk(kf::KeyedFile& file, int index, long limit) {
  static char buffer[kf::kMaxDataLength];
  long steps = 0;
  for (kf::Status s = file.first(index, buffer, sizeof buffer); s == 0;
       s = file.next(index, buffer, sizeof buffer)) {
    if (++steps > limit) std::abort();  // a forward walk that does not end
  }
  steps = 0;
  if (file.find(index, std::string(kf::kMaxKeyLength, '\xff'), INT32_MAX, buffer, sizeof buffer) !=
      -1)
    return;
  for (kf::Status s = file.previous(index, buffer, sizeof buffer); s == 0;
       s = file.previous(index, buffer, sizeof buffer)) {
    if (++steps > limit) std::abort();  // a backward walk that does not end
  }
}

void exercise(const std::string& path, std::size_t size) {
  kf::KeyedFile file;
  if (file.open(path) != 0) return;
  const long limit = stepLimit(size);
  for (int index : {1, 2, 3, 17, 20}) walk(file, index, limit);
  // Only that nothing crashes or hangs counts here, not the statuses.
  char buffer[64];
  for (const char* key : {"", "A", "K05", "\x7f"}) {
    (void)file.find(1, key, 0, buffer, sizeof buffer);
    (void)file.previous(1, buffer, sizeof buffer);
    (void)file.next(1, nullptr, 0);
  }
  const std::string data(600, 'f');
  (void)file.add(1, "K05a", 7, data.data(), static_cast<int>(data.size()));
  (void)file.store(2, "", 0, data.data(), 10);
  (void)file.deleteEntry(1, "K05", 0);
  (void)file.find(1, "K05a", 7, buffer, sizeof buffer);
  (void)file.deleteCurrent(1);
  walk(file, 1, limit + 2);
  (void)file.newRecordId();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = workDir() + "/input.fle";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  exercise(path, size);
  kf::closeAllFiles();
  const kf::VerifyReport report = kf::verifyFile(path);
  if (!report.readable) std::abort();  // the bytes were just written
  std::remove(path.c_str());
  return 0;
}
