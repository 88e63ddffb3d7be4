// Test support: what the indexes of a keyed file hold, as plain values a
// test can compare with what it expects and print when they differ.
#ifndef KEYEDFILE_INDEX_ENTRIES_TEST_SUPPORT_H_
#define KEYEDFILE_INDEX_ENTRIES_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "keyedfile/keyed_file.h"

namespace kf::testing {

// One entry of one index: its key, record id and data.
struct IndexEntry {
  int index;
  std::string key;
  std::int32_t id;
  std::string data;
  auto operator<=>(const IndexEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const IndexEntry& e) {
  return os << "{" << e.index << ", \"" << e.key << "\", " << e.id << ", "
            << ::testing::PrintToString(e.data) << "}";
}

// Every entry of each of `indexes` of the open `file`: index by index in
// the order given, each in key order. Adds a failure when a walk ends on
// anything but "not found".
inline std::vector<IndexEntry> indexEntries(KeyedFile& file, std::initializer_list<int> indexes) {
  std::vector<IndexEntry> out;
  std::string buffer(kMaxDataLength, '\0');
  for (int index : indexes) {
    Status s = file.first(index, buffer.data(), kMaxDataLength);
    for (; s == kOk; s = file.next(index, buffer.data(), kMaxDataLength)) {
      out.push_back({index, file.currentKey(), file.currentRecordId(),
                     buffer.substr(0, static_cast<std::size_t>(file.bytesRead()))});
    }
    EXPECT_EQ(s, kNotFound) << "index " << index;
  }
  return out;
}

}  // namespace kf::testing

#endif  // KEYEDFILE_INDEX_ENTRIES_TEST_SUPPORT_H_
