// The records of the engine and storage benchmarks: 30-byte keys, 200-byte
// values and one secondary entry per record (a 30-byte key that leads to
// the primary key), as the suite's multi-index records are stored.
#ifndef KEYEDFILE_BENCH_WORKLOAD_H_
#define KEYEDFILE_BENCH_WORKLOAD_H_

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kKeyLength = 30;
inline constexpr int kValueLength = 200;

struct Record {
  std::string key;           // primary key, kKeyLength bytes
  std::string secondaryKey;  // kKeyLength bytes; its entry's data is the primary key
  std::int32_t id = 0;
  std::string value;         // kValueLength bytes
};

// A bijection of 32-bit numbers that scatters consecutive ones over the
// whole range.
std::uint32_t scatter(std::uint32_t n);

// Record n (n from 0). Keys of consecutive n are scattered over the key
// space, so adds land all over the tree; the same n always gives the same
// record, and distinct n distinct keys.
Record makeRecord(std::uint32_t n);
// The numbers 0 to count-1 in a shuffled order fixed by `seed`.
std::vector<std::uint32_t> shuffledNumbers(std::uint32_t count, std::uint32_t seed);

}  // namespace bench

#endif  // KEYEDFILE_BENCH_WORKLOAD_H_
