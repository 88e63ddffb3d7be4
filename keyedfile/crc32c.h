// CRC-32C (Castagnoli), the checksum of the commit log's header and records.
//
// crc32c() uses the processor's CRC-32C instruction where it has one (SSE
// 4.2 on x86-64, looked up once at run time) and a table otherwise; both
// give the same checksums, which the two functions below expose for tests
// and benchmarks.
#ifndef KEYEDFILE_CRC32C_H_
#define KEYEDFILE_CRC32C_H_

#include <cstddef>
#include <cstdint>

namespace kf {

// Extends the checksum `crc` (0 to start) over `n` bytes at `data`.
std::uint32_t crc32c(std::uint32_t crc, const void* data, std::size_t n);

// The same with lookup tables alone, on any processor.
std::uint32_t crc32cByTable(std::uint32_t crc, const void* data, std::size_t n);

// Whether this processor has the CRC-32C instruction.
bool hasCrc32cInstruction();
// The same with the instruction; only where hasCrc32cInstruction().
std::uint32_t crc32cByInstruction(std::uint32_t crc, const void* data, std::size_t n);

}  // namespace kf

#endif  // KEYEDFILE_CRC32C_H_
