// The keyed-file format on disk. It is shared with the suite's other
// programs, so every offset here is binding. All integers are little-endian.
//
// The file is a sequence of 1024-byte blocks. Block 0 holds the header and a
// few fixed regions; node n is the block at offset 1024 * (n + 1).
//
// Header, block 0 bytes 0 to 27 (the only bytes of block 0 this engine writes):
//
//   offset size  content
//   0      1     'V'
//   1      2     root node number
//   3      1     'A'
//   4      2     reserved (left as found)
//   6      1     'L'
//   7      2     reserved (left as found)
//   9      1     'I'
//   10     2     tree height: number of node levels, 1 for a single leaf
//   12     1     'D'
//   13     2     next node number to allocate
//   15     1     'A'
//   16     4     next record id
//   20     1     'T'
//   21     2     number of node blocks present in the file
//   23     1     'E'
//   24     4     change counter, incremented each time the header is written
//
// Other regions of block 0 belong to programs that open files in shared
// mode and are never touched here: byte 1 doubles as the lock byte, bytes
// 512 to 639 are user slots, the 16-bit word at 1020 is the growth marker.
//
// Nodes from the next node number up to the node count are spares: zero
// blocks, given a node header only when they are taken into use. A spare
// is written whole then and never read before, so stray bytes in one harm
// no reader. Node numbers are signed 16-bit: at most 32,767 nodes.
//
// Node, one block:
//
//   offset size  content
//   0      2     level: 0 for a leaf; the root has level height - 1
//   2      2     number of entries (at most 150)
//   4      2     free bytes; 1012 in an empty node
//   6      2     leftmost child node number (inner nodes); 0 in leaves
//   8      2     next leaf to the right, -1 for none
//   10     2     previous leaf, -1 for none
//   12     1012  entries, packed in key order, free space after the last
//
// Entry:
//
//   offset size  content
//   0      1     L = number of bytes that follow in this entry
//   1      1     index number (1 to 20)
//   2      k     key text, k = 0 to 99 bytes
//   2+k    1     0
//   3+k    4     record id
//   7+k    1     chunk byte: chunk number in bits 0-6, bit 7 on the last chunk
//   8+k    D     leaf: data bytes of this chunk; inner node: D = 2, a child node
//
// L = k + 7 + D; a node's free bytes are 1012 minus the sum of (L + 1).
// Entries sort by (index, key as unsigned bytes, record id, chunk number).
// A record's data is cut into chunks of at most 248 - (k + 1) bytes.
#ifndef KEYEDFILE_FORMAT_H_
#define KEYEDFILE_FORMAT_H_

#include <cstdint>

namespace kf {

inline constexpr int kBlockSize = 1024;
inline constexpr int kHeaderSize = 28;

// Header offsets.
inline constexpr int kHdrRoot = 1;
inline constexpr int kHdrHeight = 10;
inline constexpr int kHdrNextNode = 13;
inline constexpr int kHdrNextRecordId = 16;
inline constexpr int kHdrNodeCount = 21;
inline constexpr int kHdrChangeCounter = 24;
inline constexpr int kSignatureOffsets[8] = {0, 3, 6, 9, 12, 15, 20, 23};
inline constexpr char kSignature[8] = {'V', 'A', 'L', 'I', 'D', 'A', 'T', 'E'};

// Node offsets.
inline constexpr int kNodeLevel = 0;
inline constexpr int kNodeEntryCount = 2;
inline constexpr int kNodeFreeBytes = 4;
inline constexpr int kNodeLeftChild = 6;
inline constexpr int kNodeNextLeaf = 8;
inline constexpr int kNodePrevLeaf = 10;
inline constexpr int kNodeEntries = 12;
inline constexpr int kNodeEntrySpace = kBlockSize - kNodeEntries;  // 1012
inline constexpr int kMaxEntriesPerNode = 150;

// Entry layout: the offsets of its fields, for a key of k bytes.
inline constexpr int kEntryIndex = 1;
inline constexpr int kEntryKey = 2;
inline constexpr int entryRecordIdAt(int k) { return 3 + k; }
inline constexpr int entryChunkAt(int k) { return 7 + k; }
inline constexpr int entryPayloadAt(int k) { return 8 + k; }
inline constexpr int kEntryOverhead = 7;  // index, terminator, record id, chunk byte
inline constexpr std::uint8_t kLastChunk = 0x80;
inline constexpr int kChunkBudget = 248;  // a chunk holds at most 248 - (k + 1) bytes

// Largest number of data bytes one chunk entry carries under a key of k bytes.
inline constexpr int maxChunkData(int keyLength) { return kChunkBudget - (keyLength + 1); }
// A chunk number lives in bits 0 to 6 of the chunk byte.
inline constexpr std::uint8_t kChunkNumberMask = 0x7f;
// An inner-node entry carries a 2-byte child node number as its payload.
inline constexpr int kChildBytes = 2;

// Node numbers are 16-bit and -1 means none.
inline constexpr int kMaxNodes = 32767;
inline constexpr std::int16_t kNoNode = -1;

inline std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace kf

#endif  // KEYEDFILE_FORMAT_H_
