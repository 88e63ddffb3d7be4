// What the screen tests read back after a run: the entries of an index of
// a keyed file, a whole file, and printed output held against a golden
// file.
#ifndef TESTS_HARNESS_PRINTED_OUTPUT_H_
#define TESTS_HARNESS_PRINTED_OUTPUT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screentest {

struct Entry {
  std::string key;
  std::int32_t recordId = 0;
  std::string data;
};

// Every entry of the index of the keyed file at `path`, in index order;
// empty when the file does not open.
std::vector<Entry> readIndex(const std::string& path, int index);

// The whole content of a file; empty when there is none.
std::string readFile(const std::string& path);

// Printed bytes as a golden file holds them: "\r\n" line ends as "\n", a
// form feed as "<FF>". Adds a failure when a line does not end in "\r\n".
std::string printedText(const std::string& bytes);

// Compares printed bytes with the golden file at `path`. With
// UPDATE_GOLDEN=1 in the environment the file is written instead (only
// after the new output was checked by eye).
void expectGoldenFile(const std::string& printedBytes, const std::string& path);

}  // namespace screentest

#endif  // TESTS_HARNESS_PRINTED_OUTPUT_H_
