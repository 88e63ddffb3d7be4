// The leaf fill figures of the engine benchmark (fill.cc).
#ifndef KEYEDFILE_BENCH_FILL_H_
#define KEYEDFILE_BENCH_FILL_H_

#include <cstdio>
#include <filesystem>

namespace bench {

// Fills a file in `dir` with 100,000 insertions of each arrival pattern and
// prints the nodes it takes and how full its leaves are, under the split
// rule of before and the engine's; with `table`, writes the same as a
// table of the README there, with whether each goal is met.
void printFill(const std::filesystem::path& dir, std::FILE* table = nullptr);

}  // namespace bench

#endif  // KEYEDFILE_BENCH_FILL_H_
