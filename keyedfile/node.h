// Reading and writing the entries of one node (layout in format.h).
//
// ParsedNode parses a node once: it checks that every entry lies inside the
// 1012 entry bytes and keeps the entries' offsets and search prefixes, so
// later reads never look outside the block and a search compares whole
// words before it compares key bytes. NodeView reads a node through its
// parsed form. The writing helpers build whole nodes from packed entry
// bytes; they never produce a node that breaks the layout.
#ifndef KEYEDFILE_NODE_H_
#define KEYEDFILE_NODE_H_

#include <cstdint>
#include <memory>
#include <new>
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

// The search prefix of a place: its index number and the first seven bytes
// of its key, big-endian, zero-padded. Keys hold no zero byte, so where two
// prefixes differ they order as the places do; equal prefixes leave the
// order to the full comparison.
std::uint64_t searchPrefix(int index, std::string_view key);

// A place searched for, with its prefix worked out once for a whole descent.
struct SearchKey {
  explicit SearchKey(const EntryKey& k) : key(k), prefix(searchPrefix(k.index, k.key)) {}
  EntryKey key;
  std::uint64_t prefix;
};

// The parsed form of one node: its header fields and, per entry, where the
// entry starts, the length of its key, its search prefix and, in inner
// nodes, its child; and a copy of the node's block. Made once per content
// of a committed block and kept beside it (a BlockMemo), so every reader of
// the process shares it until a commit changes the block.
//
// One allocation holds it all, laid out for the searches: the block first,
// then the object with the header fields, then the entries' prefixes side
// by side (a search touches those alone until two prefixes tie), their
// children, offsets and key lengths.
class ParsedNode : public BlockMemo {
 public:
  // A parsed form with room for `capacity` entries (at most 150), empty
  // until parse().
  static std::unique_ptr<ParsedNode> create(int capacity);
  // The room parse() needs for `block`: the entries it claims, at most 150.
  static int roomFor(const Block& block);
  ~ParsedNode() override = default;
  ParsedNode(const ParsedNode&) = delete;
  ParsedNode& operator=(const ParsedNode&) = delete;
  // Destroys the node and frees what create() allocated, whatever the
  // static type deleted.
  static void operator delete(ParsedNode* node, std::destroying_delete_t);

  // Copies `block`, which claims at most capacity() entries or more than
  // 150, and parses the copy. kDamaged when the node claims more than 150
  // entries, an entry runs past the node or lacks its key terminator, or an
  // entry of an inner node does not carry exactly a child number. Never
  // reads outside the block.
  [[nodiscard]] Status parse(const Block& block);
  // Why the last parse returned kDamaged (empty after a successful one).
  const char* damage() const { return damage_; }
  int capacity() const { return capacity_; }

  int level() const { return level_; }
  int count() const { return count_; }
  int storedFreeBytes() const { return storedFree_; }
  int usedBytes() const { return used_; }
  int leftChild() const { return leftChild_; }
  int nextLeaf() const { return nextLeaf_; }
  int prevLeaf() const { return prevLeaf_; }
  // Entry i, 0 <= i < count(): its offset in the entry area, key length,
  // prefix and (inner nodes) child.
  int offset(int i) const { return offsets()[i]; }
  int keyLength(int i) const { return keyLengths()[i]; }
  std::uint64_t prefix(int i) const { return prefixes()[i]; }
  int child(int i) const { return children()[i]; }
  // Asks the processor to fetch the parsed form at `node` as far as a
  // search of it reads before any tie of prefixes (its header fields, the
  // prefixes and children of its first 25 entries) and, with `withBlock`,
  // its block too, without reading any of it: for a reader that knows which
  // node it needs next. Nothing when `node` is null.
  // Always inlined: as a function of its own (or with a function inside)
  // the compiler takes it for one without effects and drops its calls.
  [[gnu::always_inline]] static inline void prefetch(const BlockMemo* node, bool withBlock);

  // The first entry whose prefix is not below `prefix` (count() when none).
  int firstPrefixFrom(std::uint64_t prefix) const {
    // Halving without branches on the data: the half to go on with is
    // chosen by a conditional move, which a processor does not mispredict.
    const std::uint64_t* first = prefixes();
    int n = count_;
    if (n == 0) return 0;
    while (n > 1) {
      const int half = n / 2;
      first = first[half] < prefix ? first + half : first;
      n -= half;
    }
    return static_cast<int>(first - prefixes()) + (*first < prefix ? 1 : 0);
  }
  // Negative, zero or positive as entry i sorts before, with or after `key`,
  // read from `entries` (the entry area of this node's bytes or of a copy).
  int compare(const std::uint8_t* entries, int i, const EntryKey& key) const;
  // The first entry that sorts after `key` (`after`) or at or after it,
  // count() when none does; ties of prefixes are broken on `entries`.
  int search(const std::uint8_t* entries, const SearchKey& key, bool after) const {
    // The prefixes order the entries wherever they differ, so only a run of
    // entries whose prefix is the key's needs the full comparison.
    const int from = firstPrefixFrom(key.prefix);
    if (from == count_ || prefix(from) != key.prefix) return from;
    return searchTie(entries, from, key, after);
  }
  // Inner nodes: the child to follow for `key`, as NodeView::childFor.
  int childFor(const std::uint8_t* entries, const SearchKey& key, int* slot) const {
    *slot = search(entries, key, true) - 1;
    return *slot < 0 ? leftChild_ : child(*slot);
  }

 private:
  ParsedNode(int capacity, Block* block);
  // search() from entry `from` on, whose prefix is the key's.
  int searchTie(const std::uint8_t* entries, int from, const SearchKey& key, bool after) const;
  // The first entry of [from, to) that sorts after `key` (`after`) or at
  // or after it; `to` when none does. The entries from `from` on that sort
  // before `key` must come first.
  int firstFrom(const std::uint8_t* entries, int from, int to, const EntryKey& key, bool after) const;
  Block* ownBlock() { return const_cast<Block*>(&block()); }
  // The bytes create() allocated for a capacity.
  static std::size_t allocationFor(int capacity);
  [[nodiscard]] Status refuse(const char* why);
  friend class NodeView;  // for its empty node

  // The arrays after the object: what a descent through an inner node
  // reads (the prefixes, then the children) first.
  const std::uint8_t* after() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
  std::uint8_t* after() { return reinterpret_cast<std::uint8_t*>(this + 1); }
  const std::uint64_t* prefixes() const { return reinterpret_cast<const std::uint64_t*>(after()); }
  const std::int16_t* children() const {
    return reinterpret_cast<const std::int16_t*>(after() + kChildrenAt * capacity_);
  }
  const std::uint16_t* offsets() const {
    return reinterpret_cast<const std::uint16_t*>(after() + kOffsetsAt * capacity_);
  }
  const std::uint8_t* keyLengths() const { return after() + kKeyLengthsAt * capacity_; }
  static constexpr int kChildrenAt = 8;    // bytes per entry before each array
  static constexpr int kOffsetsAt = 10;
  static constexpr int kKeyLengthsAt = 12;

  const char* damage_ = "";
  std::int16_t capacity_;
  std::uint16_t level_ = 0;
  std::int16_t count_ = 0;
  std::uint16_t storedFree_ = 0;
  std::int16_t used_ = 0;
  std::int16_t leftChild_ = 0;
  std::int16_t nextLeaf_ = kNoNode;
  std::int16_t prevLeaf_ = kNoNode;
};

// A node for reading: its block and the block's parsed form. Cheap to copy.
// A view made by parse() owns its parsed form (shared by its copies); one
// made by bind() borrows a parsed form kept elsewhere, which must outlive it.
class NodeView {
 public:
  // Parses `block`, which must outlive the view; the statuses of
  // ParsedNode::parse.
  [[nodiscard]] Status parse(const Block& block);
  // Points the view at the parsed form `node` and the block it holds.
  void bind(const ParsedNode& node) {
    block_ = &node.block();
    node_ = &node;
    owned_.reset();
  }
  // The same parsed form over `copy`, a copy of this view's block whose
  // bytes are unchanged since.
  NodeView over(const Block& copy) const {
    NodeView v = *this;
    v.block_ = &copy;
    return v;
  }
  // Why the last parse returned kDamaged (empty after a successful one).
  const char* damage() const { return node_->damage(); }
  const ParsedNode& parsed() const { return *node_; }

  int level() const { return node_->level(); }
  bool isLeaf() const { return node_->level() == 0; }
  int count() const { return node_->count(); }
  // The free-byte count as stored, and as the entries make it.
  int storedFreeBytes() const { return node_->storedFreeBytes(); }
  int freeBytes() const { return kNodeEntrySpace - node_->usedBytes(); }
  int usedBytes() const { return node_->usedBytes(); }
  int leftChild() const { return node_->leftChild(); }
  int nextLeaf() const { return node_->nextLeaf(); }
  int prevLeaf() const { return node_->prevLeaf(); }

  // Entry i, 0 <= i < count().
  EntryView entry(int i) const;
  // Byte offset of entry i inside the entry area; entryOffset(count()) is
  // the number of bytes in use.
  int entryOffset(int i) const { return i < count() ? node_->offset(i) : usedBytes(); }
  // Index of the first entry at or after `key` (count() when none).
  int lowerBound(const SearchKey& key) const { return search(key, false); }
  int lowerBound(const EntryKey& key) const { return lowerBound(SearchKey(key)); }
  // Inner nodes: the child to follow for `key`: the child of the last entry
  // not greater than it, else the leftmost child. `slot` gets the entry's
  // index, -1 for the leftmost child.
  int childFor(const SearchKey& key, int* slot) const {
    // The first entry greater than the key, minus one.
    *slot = search(key, true) - 1;
    return child(*slot);
  }
  int childFor(const EntryKey& key, int* slot) const { return childFor(SearchKey(key), slot); }
  // Inner nodes: the child of entry i, or the leftmost child for i = -1.
  int child(int i) const { return i < 0 ? leftChild() : node_->child(i); }
  // Start of the entry area of the block.
  const std::uint8_t* entryBytes() const { return block_->bytes + kNodeEntries; }

 private:
  // The first entry that sorts after `key` (`after`) or at or after it.
  int search(const SearchKey& key, bool after) const { return node_->search(entryBytes(), key, after); }

  const Block* block_ = nullptr;
  const ParsedNode* node_ = emptyNode();
  std::shared_ptr<ParsedNode> owned_;  // set by parse()

  static const ParsedNode* emptyNode();
};

inline void ParsedNode::prefetch(const BlockMemo* node, bool withBlock) {
  if (node == nullptr) return;
  // Only the address is worked out, as a number: the lines lie beyond the
  // object, and the block right before it.
  constexpr std::uintptr_t kLine = 64;
  constexpr std::uintptr_t kSearchLines = 6;
  const auto at = reinterpret_cast<std::uintptr_t>(node);
#pragma GCC unroll 6
  for (std::uintptr_t i = 0; i < kSearchLines; ++i) {
    __builtin_prefetch(reinterpret_cast<const void*>(at + i * kLine));
  }
  if (!withBlock) return;
#pragma GCC unroll 16
  for (std::uintptr_t i = 1; i <= kBlockSize / kLine; ++i) {
    __builtin_prefetch(reinterpret_cast<const void*>(at - i * kLine));
  }
}

// Most bytes one entry takes in a node, its length byte included.
inline constexpr int kMaxEntryBytes = 256;

// Packs an entry (length byte first) into `out`, which holds at least
// kMaxEntryBytes. Requires a key and payload that keep L within one byte
// (new entries also keep the key within kMaxKeyLength: the callers check).
// Returns the bytes written.
int encodeEntry(const EntryKey& key, std::uint8_t chunkByte, const std::uint8_t* payload,
                int payloadLength, std::uint8_t* out);

// A chunk number has 7 bits, so a record has at most 128 chunk entries.
inline constexpr int kMaxChunks = kChunkNumberMask + 1;

// The chunk entries of a record of `length` data bytes under `key`: chunk
// i carries the bytes from i * maxChunkData(key length) on, the last one
// has bit 7 of its chunk byte set, and a record without data is one entry.
// Calls `emit(chunkKey, entryBytes, entryLength)` for each in order and
// stops at the first status other than 0, which it returns; kBadArgument,
// emitting nothing, when the record would need more than kMaxChunks.
template <typename Emit>
[[nodiscard]] Status forEachChunk(const EntryKey& key, const std::uint8_t* data, int length,
                                  Emit emit) {
  const int perChunk = maxChunkData(static_cast<int>(key.key.size()));
  const int chunks = length == 0 ? 1 : (length + perChunk - 1) / perChunk;
  if (chunks > kMaxChunks) return kBadArgument;
  std::uint8_t entry[kMaxEntryBytes];
  for (int i = 0; i < chunks; ++i) {
    const int offset = i * perChunk;
    const int bytes = length - offset < perChunk ? length - offset : perChunk;
    EntryKey chunkKey = key;
    chunkKey.chunk = i;
    const auto chunkByte = static_cast<std::uint8_t>(i | (i == chunks - 1 ? kLastChunk : 0));
    const int entryBytes =
        encodeEntry(chunkKey, chunkByte, bytes > 0 ? data + offset : nullptr, bytes, entry);
    const Status s = emit(chunkKey, static_cast<const std::uint8_t*>(entry), entryBytes);
    if (s != kOk) return s;
  }
  return kOk;
}

// The inner-node entry that leads to `child`, under the place of the
// well-formed entry at `entry` (its chunk byte kept); returns its bytes.
int encodeSeparator(const std::uint8_t* entry, int child, std::uint8_t* out);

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
