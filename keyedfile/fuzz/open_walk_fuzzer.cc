// Fuzz target: any bytes as a keyed file. Opens it, walks indexes forwards
// and backwards, finds a few keys, makes a few changes, and runs the
// structure check. Nothing may crash, read outside its buffers or hang.
//
// Every input gets a disk of its own in memory (the simulated disk of the
// tests), so no input leaves anything for the next and a run makes no
// system call for its files: thousands of inputs a second.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keyedfile/fault_env.h"
#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"

namespace {

constexpr char kInput[] = "/fuzz/input.fle";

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

void exercise(kf::Env* env, std::size_t size) {
  kf::KeyedFile file(env);
  if (file.open(kInput) != 0) return;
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
  kf::FaultEnv disk;
  disk.setContents(kInput, std::string(reinterpret_cast<const char*>(data), size));
  exercise(&disk, size);
  kf::closeAllFiles();
  kf::dropAllFiles(&disk);
  std::string bytes;
  if (!disk.contents(kInput, &bytes)) std::abort();  // nothing removes the input
  // The check must end on whatever the changes left; its verdict does not
  // matter here.
  (void)kf::verifyBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}
