/*
 * Turns printed bytes into readable text, then either compares that text with a stored file or
 * overwrites the file with it. Both ways go through printedText(), so an update writes exactly the
 * form that later runs compare.
 */
#include "tests/harness/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace golden {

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
    // The pair becomes one character and the extra step skips the LF: "A\r\nB" gives "A\nB".
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      text.push_back('\n');
      ++i;
    } else if (c == '\n' || c == '\r') {
      // This failure does not stop the function, so the caller still gets the whole text to show.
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

void expectGolden(const std::string& printedBytes, const std::string& path) {
  const std::string actual = printedText(printedBytes);
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = readFile(path);
  // readFile() gives an empty string for a missing file, so an empty golden file counts as missing
  // too.
  ASSERT_FALSE(expected.empty()) << "no golden file " << path << "; the output was:\n" << actual;
  EXPECT_EQ(expected, actual) << "printed output differs from " << path;
}

}  // namespace golden
