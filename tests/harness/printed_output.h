// What the screen tests read back after a run: the entries of an index of
// a keyed file. Whole files and printed output held against a golden file
// are golden.h's.
#ifndef TESTS_HARNESS_PRINTED_OUTPUT_H_
#define TESTS_HARNESS_PRINTED_OUTPUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/golden.h"

namespace screentest {

struct Entry {
  std::string key;
  std::int32_t recordId = 0;
  std::string data;
};

// Every entry of the index of the keyed file at `path`, in index order;
// empty when the file does not open.
std::vector<Entry> readIndex(const std::string& path, int index);

}  // namespace screentest

#endif  // TESTS_HARNESS_PRINTED_OUTPUT_H_
