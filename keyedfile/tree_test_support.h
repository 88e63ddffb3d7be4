// Helpers shared by the tree-layer tests: a scratch directory per test and
// whole-file reads and writes.
#ifndef KEYEDFILE_TREE_TEST_SUPPORT_H_
#define KEYEDFILE_TREE_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"

namespace kf::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends. Named after the test and the
// process, as several builds may run the tests at once.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kftree-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    closeAllFiles();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The directory of the sample files of the suite (read-only: copy first).
inline std::string samplesDir() { return KF_SAMPLES_DIR; }

// The bytes of node n of a file image.
inline std::uint8_t* nodeBytes(std::vector<std::uint8_t>& file, int n) {
  return file.data() + static_cast<std::size_t>(kBlockSize) * (n + 1);
}

// The record key of `makeTwoLevelFile`.
inline std::string twoLevelKey(int i) {
  char key[16];
  std::snprintf(key, sizeof key, "K%02d", i);
  return key;
}

// A file of two levels: a root over several leaves, holding `records`
// records under index 1 with keys twoLevelKey(0), ... and 200 data bytes
// each (four to a leaf).
inline void makeTwoLevelFile(const std::string& path, int records = 16) {
  KeyedFile file;
  ASSERT_EQ(file.create(path), kOk);
  const std::string data(200, 'd');
  for (int i = 0; i < records; ++i) {
    ASSERT_EQ(file.add(1, twoLevelKey(i), 0, data.data(), 200), kOk);
  }
  ASSERT_EQ(file.close(), kOk);
}

}  // namespace kf::testing

#endif  // KEYEDFILE_TREE_TEST_SUPPORT_H_
