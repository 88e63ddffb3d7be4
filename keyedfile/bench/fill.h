// The leaf fill figures of the engine benchmark (fill.cc).
#ifndef KEYEDFILE_BENCH_FILL_H_
#define KEYEDFILE_BENCH_FILL_H_

#include <filesystem>

namespace bench {

// Fills a file in `dir` with 100,000 insertions of each arrival pattern and
// prints the nodes it takes and how full its leaves are.
void printFill(const std::filesystem::path& dir);

}  // namespace bench

#endif  // KEYEDFILE_BENCH_FILL_H_
