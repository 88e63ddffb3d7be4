// The commit log's checksum against published CRC-32C check values, and in
// pieces of every size and at every offset.
#include "keyedfile/crc32c.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kf {
namespace {

std::uint32_t crcOf(const std::string& s) { return crc32c(0, s.data(), s.size()); }

TEST(Crc32c, GivesThePublishedCheckValues) {
  std::string rising(32, '\0');
  std::string falling(32, '\0');
  for (int i = 0; i < 32; ++i) {
    rising[static_cast<std::size_t>(i)] = static_cast<char>(i);
    falling[static_cast<std::size_t>(i)] = static_cast<char>(31 - i);
  }
  const struct {
    const char* name;
    std::string bytes;
    std::uint32_t crc;
  } cases[] = {
      {"nothing", "", 0},
      {"a", "a", 0xC1D04330u},
      {"123456789", "123456789", 0xE3069283u},
      {"32 zeros", std::string(32, '\0'), 0x8A9136AAu},
      {"32 bytes 0xff", std::string(32, '\xff'), 0x62A8AB43u},
      {"0 to 31", rising, 0x46DD794Eu},
      {"31 to 0", falling, 0x113FDB5Cu},
  };
  for (const auto& c : cases) EXPECT_EQ(crcOf(c.bytes), c.crc) << c.name;
}

TEST(Crc32c, PiecesExtendTheChecksumOfTheWhole) {
  std::string bytes(100, '\0');
  std::uint32_t x = 12345;
  for (char& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 24);
  }
  for (std::size_t from = 0; from < 9; ++from) {
    const std::string whole = bytes.substr(from);
    const std::uint32_t expected = crcOf(whole);
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
      const std::uint32_t first = crc32c(0, whole.data(), cut);
      EXPECT_EQ(crc32c(first, whole.data() + cut, whole.size() - cut), expected)
          << "from " << from << ", cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace kf
