/*
 * Walks one index of a keyed file from its first entry to the last and copies each entry out.
 */
#include "tests/harness/printed_output.h"

#include "keyedfile/keyed_file.h"

namespace screentest {

std::vector<Entry> readIndex(const std::string& path, int index) {
  std::vector<Entry> entries;
  kf::KeyedFile file;
  if (file.open(path) != kf::kOk) return entries;
  std::string data(kf::kMaxDataLength, '\0');
  for (kf::Status s = file.first(index, data.data(), kf::kMaxDataLength); s == kf::kOk;
       s = file.next(index, data.data(), kf::kMaxDataLength)) {
    // The buffer is reused at full size for every entry, so only the first bytesRead() bytes
    // belong to this one.
    entries.push_back({file.currentKey(), file.currentRecordId(),
                       data.substr(0, static_cast<size_t>(file.bytesRead()))});
  }
  return entries;
}

}  // namespace screentest
