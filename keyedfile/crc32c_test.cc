// The commit log's checksum against published CRC-32C check values, and in
// pieces of every size and at every offset: the table form, the processor's
// instruction (where it has one) and the form the log uses.
#include "keyedfile/crc32c.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kf {
namespace {

using Crc32cFunction = std::uint32_t (*)(std::uint32_t, const void*, std::size_t);

// Checks three ways of computing CRC-32C by holding each as a row of function pointers and running
// the same parameterized tests once per row. Each row's predicate is consulted before a test body
// runs, so an unavailable form is reported as skipped instead of passing through the table
// fallback. A separate plain test compares the instruction form directly with the table form on
// longer buffers.
struct Form {
  const char* name;
  Crc32cFunction crc;
  bool (*available)();
};

const Form kForms[] = {
    {"Table", crc32cByTable, [] { return true; }},
    {"Instruction", crc32cByInstruction, hasCrc32cInstruction},
    {"Chosen", crc32c, [] { return true; }},
};

class Crc32c : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    if (!GetParam().available()) GTEST_SKIP() << "this processor has no CRC-32C instruction";
  }
  // Hides the free function of the same name, so unqualified calls in the test bodies reach the
  // form under test.
  std::uint32_t crc32c(std::uint32_t crc, const void* data, std::size_t n) const {
    return GetParam().crc(crc, data, n);
  }
  std::uint32_t crcOf(const std::string& s) const { return crc32c(0, s.data(), s.size()); }
};

INSTANTIATE_TEST_SUITE_P(Forms, Crc32c, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& form) {
                           // GoogleTest needs these names unique and made of letters, digits or
                           // underscores.
                           return std::string(form.param.name);
                         });

TEST_P(Crc32c, GivesThePublishedCheckValues) {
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

TEST_P(Crc32c, PiecesExtendTheChecksumOfTheWhole) {
  std::string bytes(100, '\0');
  std::uint32_t x = 12345;
  for (char& b : bytes) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of this generator repeat with short periods; the
    // fixed seed keeps failures reproducible.
    b = static_cast<char>(x >> 24);
  }
  for (std::size_t from = 0; from < 9; ++from) {
    const std::string whole = bytes.substr(from);
    const std::uint32_t expected = crcOf(whole);
    // Both ends are included, so an empty piece must leave the checksum unchanged. A cut at 13
    // gives the first piece one eight-byte step and five single bytes.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
      const std::uint32_t first = crc32c(0, whole.data(), cut);
      EXPECT_EQ(crc32c(first, whole.data() + cut, whole.size() - cut), expected)
          << "from " << from << ", cut at " << cut;
    }
  }
}

// Long inputs at every alignment, where the instruction form takes eight
// bytes a step: both forms agree on every length and start.
TEST(Crc32cInstruction, AgreesWithTheTableOnLongInputsAtEveryAlignment) {
  if (!hasCrc32cInstruction()) GTEST_SKIP() << "this processor has no CRC-32C instruction";
  // The 16 spare bytes keep the furthest read in bounds: start 15 plus 4096 ends at 4111 of 4112.
  std::vector<std::uint8_t> bytes(4096 + 16);
  std::uint32_t x = 987654321;
  for (std::uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  for (std::size_t from = 0; from < 16; ++from) {
    // 1023 leaves a tail of seven bytes after 127 steps, 1024 leaves none and 1025 leaves one.
    for (std::size_t n : {std::size_t{1023}, std::size_t{1024}, std::size_t{1025}, std::size_t{4096}}) {
      EXPECT_EQ(crc32cByInstruction(7, bytes.data() + from, n),
                crc32cByTable(7, bytes.data() + from, n))
          << "from " << from << ", " << n << " bytes";
    }
  }
}

}  // namespace
}  // namespace kf
