/*
 * Derives each record from its number alone through scatter(), so the stores being compared can be
 * given identical data without keeping a data set.
 */
#include "keyedfile/bench/workload.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace bench {

namespace {

std::string keyOf(char lead, std::uint32_t value) {
  // The parts are 1 + 10 + 1 + 18 characters, exactly kKeyLength, and the zero padding makes byte
  // order follow the order of `value`.
  char text[kKeyLength + 1];
  std::snprintf(text, sizeof text, "%c%010u-%018u", lead, value, value ^ 0x5bd1e995U);
  return std::string(text, kKeyLength);
}

}  // namespace

// Each step can be undone (a shift-xor, or multiplication by an odd number modulo 2^32), so no two
// inputs collide.
std::uint32_t scatter(std::uint32_t n) {
  n ^= n >> 16;
  n *= 0x7feb352dU;
  n ^= n >> 15;
  n *= 0x846ca68bU;
  n ^= n >> 16;
  return n;
}

Record makeRecord(std::uint32_t n) {
  Record r;
  r.key = keyOf('P', scatter(n));
  r.secondaryKey = keyOf('S', scatter(n ^ 0xA5A5A5A5U));
  r.id = static_cast<std::int32_t>(n + 1);
  r.value.resize(kValueLength);
  for (int i = 0; i < kValueLength; ++i) {
    r.value[static_cast<std::size_t>(i)] =
        static_cast<char>('A' + (n + static_cast<std::uint32_t>(i)) % 26);
  }
  return r;
}

std::vector<std::uint32_t> shuffledNumbers(std::uint32_t count, std::uint32_t seed) {
  std::vector<std::uint32_t> numbers(count);
  for (std::uint32_t i = 0; i < count; ++i) numbers[i] = i;
  std::mt19937 random(seed);
  std::shuffle(numbers.begin(), numbers.end(), random);
  return numbers;
}

}  // namespace bench
