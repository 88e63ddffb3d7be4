/*
 * Helpers that give suite tests a scratch directory and read back what a command left on disk.
 * Failures are reported through EXPECT, which lets the helper go on and return what it has. A
 * typical check passes the result of readEntries to findEntry, then splits the found entry's data
 * with fieldsOf.
 */
#include "tools/suite/test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "keyedfile/keyed_file.h"
#include "tools/fle/walk.h"

namespace fs = std::filesystem;

namespace suitetest {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "suite-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after success; on
  // failure path_ stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  EXPECT_FALSE(path_.empty()) << "no temporary directory";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::vector<fle::Entry> readEntries(const std::string& path) {
  std::vector<fle::Entry> entries;
  kf::KeyedFile file;
  kf::Status status = file.open(path);
  EXPECT_EQ(status, kf::kOk) << path;
  if (status != kf::kOk) return entries;
  // If the walk stops early, the entries collected so far are still returned.
  status = fle::forEachEntry(file, [&](const fle::Entry& entry) { entries.push_back(entry); });
  EXPECT_EQ(status, kf::kOk) << path;
  EXPECT_EQ(file.close(), kf::kOk) << path;
  return entries;
}

std::vector<std::string> fieldsOf(const std::string& data) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\0', start);
    // A last field without a zero byte runs to the end. "a\0\0b\0" gives "a", "" and "b": the
    // closing zero adds no empty field.
    if (end == std::string::npos) end = data.size();
    fields.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

const fle::Entry* findEntry(const std::vector<fle::Entry>& entries, int index,
                            const std::string& key) {
  for (const fle::Entry& entry : entries) {
    // The pointer refers into the caller's vector and is valid only while that vector is
    // unchanged.
    if (entry.index == index && entry.key == key) return &entry;
  }
  return nullptr;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> listFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir).string());
  }
  // Directory iteration has no specified order, so sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace suitetest
