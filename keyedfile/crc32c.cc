// CRC-32C, reflected polynomial 0x82F63B78.
//
// The table form goes eight bytes a step ("slicing by eight"): table k gives
// the checksum of a byte followed by k zero bytes, so the eight lookups of
// one step are independent of each other. The instruction form feeds eight
// bytes a step to the processor's crc32 instruction, which computes the
// same polynomial in the same bit order.
#include "keyedfile/crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

#include "keyedfile/format.h"

namespace kf {

namespace {

using Table = std::array<std::uint32_t, 256>;

constexpr std::array<Table, 8> makeTables() {
  std::array<Table, 8> tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? (c >> 1) ^ 0x82F63B78u : c >> 1;
    tables[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t previous = tables[k - 1][i];
      tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr std::array<Table, 8> kTables = makeTables();

using Crc32cFunction = std::uint32_t (*)(std::uint32_t, const void*, std::size_t);

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t instructionSteps(std::uint32_t crc,
                                                                   const void* data,
                                                                   std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint64_t c = ~crc;
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);  // any alignment; the instruction takes it little-endian
    c = _mm_crc32_u64(c, word);
  }
  auto c32 = static_cast<std::uint32_t>(c);
  for (; n > 0; --n, ++p) c32 = _mm_crc32_u8(c32, *p);
  return ~c32;
}
#endif

Crc32cFunction chooseCrc32c() {
#if defined(__x86_64__)
  if (hasCrc32cInstruction()) return instructionSteps;
#endif
  return crc32cByTable;
}

}  // namespace

std::uint32_t crc32cByTable(std::uint32_t crc, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  const Table* t = kTables.data();
  crc = ~crc;
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t lo = get32(p) ^ crc;
    const std::uint32_t hi = get32(p + 4);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool hasCrc32cInstruction() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
#else
  return false;
#endif
}

std::uint32_t crc32cByInstruction(std::uint32_t crc, const void* data, std::size_t n) {
#if defined(__x86_64__)
  if (hasCrc32cInstruction()) return instructionSteps(crc, data, n);
#endif
  return crc32cByTable(crc, data, n);  // never reached where the caller checked
}

std::uint32_t crc32c(std::uint32_t crc, const void* data, std::size_t n) {
  static const Crc32cFunction chosen = chooseCrc32c();
  return chosen(crc, data, n);
}

}  // namespace kf
