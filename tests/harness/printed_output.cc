#include "tests/harness/printed_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "keyedfile/keyed_file.h"

namespace screentest {

std::vector<Entry> readIndex(const std::string& path, int index) {
  std::vector<Entry> entries;
  kf::KeyedFile file;
  if (file.open(path) != kf::kOk) return entries;
  std::string data(kf::kMaxDataLength, '\0');
  for (kf::Status s = file.first(index, data.data(), kf::kMaxDataLength); s == kf::kOk;
       s = file.next(index, data.data(), kf::kMaxDataLength)) {
    entries.push_back({file.currentKey(), file.currentRecordId(),
                       data.substr(0, static_cast<size_t>(file.bytesRead()))});
  }
  return entries;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string printedText(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      text.push_back('\n');
      ++i;
    } else if (c == '\n' || c == '\r') {
      ADD_FAILURE() << "a line end other than CR LF at byte " << i;
      text.push_back(c);
    } else if (c == '\f') {
      text.append("<FF>");
    } else {
      text.push_back(c);
    }
  }
  return text;
}

void expectGoldenFile(const std::string& printedBytes, const std::string& path) {
  const std::string actual = printedText(printedBytes);
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = readFile(path);
  ASSERT_FALSE(expected.empty()) << "no golden file " << path << "; the output was:\n" << actual;
  EXPECT_EQ(expected, actual) << "printed output differs from " << path;
}

}  // namespace screentest
