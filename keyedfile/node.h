// Reading and writing the entries of one node (layout in format.h).
//
// NodeView parses a node once: it checks that every entry lies inside the
// 1012 entry bytes and keeps the entries' offsets, so later reads never look
// outside the block. The writing helpers build whole nodes from packed entry
// bytes; they never produce a node that breaks the layout.
#ifndef KEYEDFILE_NODE_H_
#define KEYEDFILE_NODE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"

namespace kf {

// The place of an entry in the order of the tree: index number, key text
// (unsigned bytes, a prefix first), record id, chunk number.
struct EntryKey {
  int index = 0;
  std::string_view key;
  std::int32_t recordId = 0;
  int chunk = 0;  // bits 0 to 6 of the chunk byte
};

// Negative, zero or positive as a sorts before, with or after b.
int compareEntryKeys(const EntryKey& a, const EntryKey& b);
// The same comparison without the chunk number: do a and b name the same
// record, or which record comes first?
int compareRecords(const EntryKey& a, const EntryKey& b);

// One entry of a parsed node. The views point into the node's block.
struct EntryView {
  EntryKey key;
  std::uint8_t chunkByte = 0;
  const std::uint8_t* payload = nullptr;  // leaf: data bytes; inner node: child number
  int payloadLength = 0;
  const std::uint8_t* raw = nullptr;      // the entry's bytes, from its length byte
  int rawLength = 0;                      // L + 1

  bool lastChunk() const { return (chunkByte & kLastChunk) != 0; }
};

class NodeView {
 public:
  // Parses `block`, which must outlive the view. kDamaged when the node
  // claims more than 150 entries, an entry runs past the node or lacks its
  // key terminator, or an entry of an inner node does not carry exactly a
  // child number. Never reads outside the block.
  Status parse(const Block& block);
  // Points the view at `block`, a copy of the block it was parsed from
  // whose bytes are unchanged since.
  void rebind(const Block& block) { block_ = &block; }
  // Why the last parse returned kDamaged (empty after a successful one).
  const char* damage() const { return damage_; }

  int level() const { return level_; }
  bool isLeaf() const { return level_ == 0; }
  int count() const { return count_; }
  // The free-byte count as stored, and as the entries make it.
  int storedFreeBytes() const { return storedFree_; }
  int freeBytes() const { return kNodeEntrySpace - used_; }
  int usedBytes() const { return used_; }
  int leftChild() const { return leftChild_; }
  int nextLeaf() const { return nextLeaf_; }
  int prevLeaf() const { return prevLeaf_; }

  // Entry i, 0 <= i < count().
  EntryView entry(int i) const;
  // Byte offset of entry i inside the entry area; entryOffset(count()) is
  // the number of bytes in use.
  int entryOffset(int i) const { return i < count_ ? offsets_[i] : used_; }
  // Index of the first entry at or after `key` (count() when none).
  int lowerBound(const EntryKey& key) const;
  // Inner nodes: the child to follow for `key`: the child of the last entry
  // not greater than it, else the leftmost child. `slot` gets the entry's
  // index, -1 for the leftmost child.
  int childFor(const EntryKey& key, int* slot) const;
  // Inner nodes: the child of entry i, or the leftmost child for i = -1.
  int child(int i) const;
  // Start of the entry area of the parsed block.
  const std::uint8_t* entryBytes() const;

 private:
  Status refuse(const char* why);

  const Block* block_ = nullptr;
  const char* damage_ = "";
  int level_ = 0;
  int count_ = 0;
  int storedFree_ = 0;
  int used_ = 0;
  int leftChild_ = 0;
  int nextLeaf_ = kNoNode;
  int prevLeaf_ = kNoNode;
  std::uint16_t offsets_[kMaxEntriesPerNode] = {};
  std::uint8_t keyLengths_[kMaxEntriesPerNode] = {};
};

// Most bytes one entry takes in a node, its length byte included.
inline constexpr int kMaxEntryBytes = 256;

// Packs an entry (length byte first) into `out`, which holds at least
// kMaxEntryBytes. Requires a key and payload that keep L within one byte
// (new entries also keep the key within kMaxKeyLength: the callers check).
// Returns the bytes written.
int encodeEntry(const EntryKey& key, std::uint8_t chunkByte, const std::uint8_t* payload,
                int payloadLength, std::uint8_t* out);

// Decodes one well-formed entry (from a parsed node or encodeEntry),
// `bytes` pointing at its length byte.
EntryView decodeEntry(const std::uint8_t* bytes);

// The entries of a node with one more inserted, packed as in a node but
// possibly too many for one: what a split divides.
struct PackedEntries {
  std::uint8_t bytes[kNodeEntrySpace + kMaxEntryBytes];
  int offsets[kMaxEntriesPerNode + 2];  // offsets[count] == size
  int count = 0;
  int size = 0;

  // The entries of `view` with `entry` (entryBytes long) placed before
  // entry `pos` of the view.
  void build(const NodeView& view, int pos, const std::uint8_t* entry, int entryBytes);
  int bytesBetween(int from, int to) const { return offsets[to] - offsets[from]; }
  // Do entries [from, to) fit one node?
  bool fits(int from, int to) const {
    return to - from <= kMaxEntriesPerNode && bytesBetween(from, to) <= kNodeEntrySpace;
  }
  const std::uint8_t* entry(int i) const { return bytes + offsets[i]; }
};

// Node header fields written by writeNode.
struct NodeHeader {
  int level = 0;
  int leftChild = 0;
  int nextLeaf = kNoNode;
  int prevLeaf = kNoNode;
};

// Writes a whole node: header, `count` packed entries of `bytes` bytes
// (at most 1012), the free-byte count they leave, zeros after them.
void writeNode(Block* block, const NodeHeader& header, const std::uint8_t* entries, int bytes,
               int count);

// A node number as stored (16 bits, -1 for none).
int readNodeNumber(const std::uint8_t* p);
void writeNodeNumber(std::uint8_t* p, int node);

}  // namespace kf

#endif  // KEYEDFILE_NODE_H_
