#include <algorithm>
#include <random>

#include "keyedfile/bench/store.h"

namespace bench {

namespace {

// A bijection of 32-bit numbers, so distinct n give distinct keys.
std::uint32_t scatter(std::uint32_t n) {
  n ^= n >> 16;
  n *= 0x7feb352dU;
  n ^= n >> 15;
  n *= 0x846ca68bU;
  n ^= n >> 16;
  return n;
}

std::string zeroPadded(std::uint32_t value, int width) {
  std::string digits = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

}  // namespace

Record makeRecord(std::int32_t n) {
  Record record;
  auto un = static_cast<std::uint32_t>(n);
  record.key = "T" + zeroPadded(scatter(un), 10);
  record.id = n + 1;
  std::string date = "9" + std::to_string(un % 10) + zeroPadded(un % 12 + 1, 2) +
                     zeroPadded(un % 28 + 1, 2);
  record.secondaryKey = date + record.key;
  const std::string fields[] = {
      "SMITH, JOHN " + zeroPadded(un, 6),
      "1200 Maple Avenue, Apartment " + zeroPadded(un % 500, 3),
      "Springfield",
      std::to_string(un % 3000) + "." + zeroPadded(un % 100, 2),
      date.substr(2, 4) + date.substr(0, 2),
      "R",
      "Monthly rent and fees",
  };
  for (const std::string& field : fields) record.data.append(field).push_back('\0');
  return record;
}

std::vector<std::int32_t> shuffledNumbers(std::int32_t count) {
  std::vector<std::int32_t> numbers(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = i;
  std::mt19937 random(20261221);
  std::shuffle(numbers.begin(), numbers.end(), random);
  return numbers;
}

}  // namespace bench
