// CRC-32C (Castagnoli), the checksum of the commit log's header and records.
#ifndef KEYEDFILE_CRC32C_H_
#define KEYEDFILE_CRC32C_H_

#include <cstddef>
#include <cstdint>

namespace kf {

// Extends the checksum `crc` (0 to start) over `n` bytes at `data`.
std::uint32_t crc32c(std::uint32_t crc, const void* data, std::size_t n);

}  // namespace kf

#endif  // KEYEDFILE_CRC32C_H_
