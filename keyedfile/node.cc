/*
 * Turns the raw bytes of a tree node into a form that can be searched quickly, and packs entries
 * back into whole node blocks. NodeView::parse gets a ParsedNode with enough room, which copies
 * the block, checks its entries and fills arrays of prefixes, children, offsets and key lengths.
 * Searches halve over the prefixes first and go to the entry bytes just for ties, relying on the
 * checks made while parsing. For writing, encodeEntry packs one entry, PackedEntries::build places
 * it among a node's existing ones, and writeNode lays out header, entries and zero fill.
 */
#include "keyedfile/node.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <string_view>

#include "keyedfile/node_memory.h"

namespace kf {

namespace {

// Bytes of an entry between its length byte and its payload, besides the key.
constexpr int kRecordIdBytes = 4;
// Key bytes in a search prefix, after the index number.
constexpr std::size_t kPrefixKeyBytes = 7;

int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // An empty view may have a null data pointer, which memcmp must not be given even for zero
  // bytes.
  if (n > 0) {
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
  }
  if (a.size() == b.size()) return 0;
  // One string is a prefix of the other here, so the shorter sorts first: "ab" before "abc".
  return a.size() < b.size() ? -1 : 1;
}

// Decodes the entry at e whose key is keyLength bytes long.
EntryView decodeKnown(const std::uint8_t* e, int keyLength) {
  // Nothing is checked here: the entry must be well formed and keyLength must be the distance from
  // the key's start to its terminator.
  EntryView v;
  v.raw = e;
  v.rawLength = e[0] + 1;
  v.key.index = e[kEntryIndex];
  v.key.key = std::string_view(reinterpret_cast<const char*>(e + kEntryKey), static_cast<std::size_t>(keyLength));
  v.key.recordId = static_cast<std::int32_t>(get32(e + entryRecordIdAt(keyLength)));
  v.chunkByte = e[entryChunkAt(keyLength)];
  v.key.chunk = v.chunkByte & kChunkNumberMask;
  v.payload = e + entryPayloadAt(keyLength);
  // With a length byte of 20 and a 5-byte key, the payload starts at byte 13 and the entry ends at
  // byte 21, which leaves 8 bytes.
  v.payloadLength = e[0] - keyLength - kEntryOverhead;
  return v;
}

}  // namespace

int compareRecords(const EntryKey& a, const EntryKey& b) {
  if (a.index != b.index) return a.index < b.index ? -1 : 1;
  const int c = compareBytes(a.key, b.key);
  if (c != 0) return c;
  if (a.recordId != b.recordId) return a.recordId < b.recordId ? -1 : 1;
  return 0;
}

int compareEntryKeys(const EntryKey& a, const EntryKey& b) {
  const int c = compareRecords(a, b);
  if (c != 0) return c;
  if (a.chunk != b.chunk) return a.chunk < b.chunk ? -1 : 1;
  return 0;
}

// The signed 16-bit step makes a stored 0xffff read as -1, the mark for no node.
int readNodeNumber(const std::uint8_t* p) { return static_cast<std::int16_t>(get16(p)); }

void writeNodeNumber(std::uint8_t* p, int node) {
  put16(p, static_cast<std::uint16_t>(static_cast<std::int16_t>(node)));
}

std::uint64_t searchPrefix(int index, std::string_view key) {
  // Index numbers outside a byte sort before or after every entry's.
  if (index < 0) return 0;
  // An entry of index 255 whose key starts with seven 0xff bytes has this prefix too. Such a tie
  // goes to ParsedNode::compare, which looks at the real index number.
  if (index > 0xff) return ~std::uint64_t{0};
  // The index takes the top byte and the key bytes follow downwards: index 2 with key "AB" gives
  // 0x0241420000000000.
  std::uint64_t prefix = static_cast<std::uint64_t>(index) << 56;
  // The fast path loads eight bytes, so a key of exactly seven must take the loop or the load
  // would run past its end.
  if (std::endian::native == std::endian::little && key.size() > kPrefixKeyBytes) {
    // Eight bytes at once, the first one highest; the eighth drops out.
    std::uint64_t word = 0;
    std::memcpy(&word, key.data(), sizeof word);
    return prefix | (__builtin_bswap64(word) >> 8);
  }
  const std::size_t n = std::min<std::size_t>(key.size(), kPrefixKeyBytes);
  for (std::size_t i = 0; i < n; ++i) {
    // Without the cast to an unsigned byte, a key byte of 0x80 or more could be sign-extended and
    // set the bits above its place.
    prefix |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(key[i])) << (48 - 8 * i);
  }
  return prefix;
}

namespace {

// A parsed form starts on a cache line, and so does its block.
static_assert(sizeof(Block) % kNodeMemoryAlignment == 0);
// Bytes of the arrays per entry: prefix, offset, child, key length.
constexpr std::size_t kBytesPerSlot = 8 + 2 + 2 + 1;

}  // namespace

ParsedNode::ParsedNode(int capacity, Block* block)
    : BlockMemo(block), capacity_(static_cast<std::int16_t>(capacity)) {}

// Both create() and operator delete use this sum, so the size freed matches the size allocated.
// The arrays of 25 entries take 25 * 13 = 325 bytes.
std::size_t ParsedNode::allocationFor(int capacity) {
  return sizeof(Block) + sizeof(ParsedNode) + kBytesPerSlot * static_cast<std::size_t>(capacity);
}

std::unique_ptr<ParsedNode> ParsedNode::create(int capacity) {
  assert(capacity >= 0 && capacity <= kMaxEntriesPerNode);
  // The prefix array starts right behind the object, so the object's size must keep it aligned for
  // 64-bit words.
  static_assert(sizeof(ParsedNode) % alignof(std::uint64_t) == 0);
  static_assert(sizeof(Block) + sizeof(ParsedNode) + kBytesPerSlot * kMaxEntriesPerNode <= kMaxNodeMemory);
  void* memory = allocateNodeMemory(allocationFor(capacity));
  auto* block = new (memory) Block;
  void* object = static_cast<std::uint8_t*>(memory) + sizeof(Block);
  return std::unique_ptr<ParsedNode>(new (object) ParsedNode(capacity, block));
}

void ParsedNode::operator delete(ParsedNode* node, std::destroying_delete_t) {
  // Size and block address are taken from the live object, because nothing in it may be read once
  // its destructor has run.
  const std::size_t size = allocationFor(node->capacity_);
  void* memory = node->ownBlock();
  node->~ParsedNode();
  freeNodeMemory(memory, size);
}

// The count is read before any check of the node, so it is capped: a claim of 60000 yields room
// for 150, and parse() then refuses the node.
int ParsedNode::roomFor(const Block& block) {
  return std::min<int>(get16(block.bytes + kNodeEntryCount), kMaxEntriesPerNode);
}

// Just the pointer is kept, so `why` must outlive the node; the callers pass string literals.
Status ParsedNode::refuse(const char* why) {
  damage_ = why;
  return kDamaged;
}

Status ParsedNode::parse(const Block& source) {
  Block* own = ownBlock();
  // All later reads use the node's own copy, so the checks hold for the very bytes they were made
  // on. A source that is already that copy is left alone, as memcpy must not overlap.
  if (&source != own) std::memcpy(own->bytes, source.bytes, kBlockSize);
  damage_ = "";
  const std::uint8_t* b = own->bytes;
  level_ = get16(b + kNodeLevel);
  count_ = 0;
  storedFree_ = get16(b + kNodeFreeBytes);
  leftChild_ = static_cast<std::int16_t>(readNodeNumber(b + kNodeLeftChild));
  nextLeaf_ = static_cast<std::int16_t>(readNodeNumber(b + kNodeNextLeaf));
  prevLeaf_ = static_cast<std::int16_t>(readNodeNumber(b + kNodePrevLeaf));
  used_ = 0;
  const int claimed = get16(b + kNodeEntryCount);
  // This must come before the arrays are filled, since they have room for at most 150 entries.
  if (claimed > kMaxEntriesPerNode) return refuse("more than 150 entries");
  assert(claimed <= capacity_);

  // The arrays run from the widest element to the narrowest, which keeps each aligned at any
  // capacity. For 25 entries they start at bytes 0, 200, 250 and 300.
  auto* prefixes = reinterpret_cast<std::uint64_t*>(after());
  auto* children = reinterpret_cast<std::int16_t*>(after() + kChildrenAt * capacity_);
  auto* offsets = reinterpret_cast<std::uint16_t*>(after() + kOffsetsAt * capacity_);
  std::uint8_t* keyLengths = after() + kKeyLengthsAt * capacity_;
  const std::uint8_t* area = b + kNodeEntries;
  int offset = 0;
  for (int i = 0; i < claimed; ++i) {
    // After entries that fill the area exactly, offset equals its size, and even the next length
    // byte would lie outside.
    if (offset >= kNodeEntrySpace) return refuse("entries run past the node");
    const int length = area[offset];  // L: bytes after the length byte
    const int end = offset + 1 + length;
    // The smallest legal entry has an empty key and no payload. Its terminator has one possible
    // place, keyStart, with terminatorLimit one byte beyond it.
    if (length < kEntryOverhead) return refuse("an entry too short for its fields");
    if (end > kNodeEntrySpace) return refuse("an entry runs past the node");
    // The key runs from offset + 2 to its terminator, which must leave room
    // for the record id and the chunk byte inside the entry.
    const int keyStart = offset + 2;
    const int terminatorLimit = end - kRecordIdBytes - 1;  // first offset too late for it
    // Keys are short, so a plain loop beats a library call here.
    int terminator = keyStart;
    while (terminator < terminatorLimit && area[terminator] != 0) ++terminator;
    if (terminator == terminatorLimit) return refuse("an entry's key has no terminator");
    const int keyLength = terminator - keyStart;
    // This cannot be negative, because the terminator was found before terminatorLimit. With a
    // length byte of 20, the key has at most 13 bytes.
    const int payloadLength = length - keyLength - kEntryOverhead;
    if (level_ != 0 && payloadLength != kChildBytes) {
      return refuse("an inner entry without exactly a child number");
    }
    const std::string_view key(reinterpret_cast<const char*>(area + keyStart),
                               static_cast<std::size_t>(keyLength));
    prefixes[i] = searchPrefix(area[offset + 1], key);
    offsets[i] = static_cast<std::uint16_t>(offset);
    children[i] = static_cast<std::int16_t>(level_ != 0 ? readNodeNumber(area + end - kChildBytes) : 0);
    keyLengths[i] = static_cast<std::uint8_t>(keyLength);
    offset = end;
    // The count grows once an entry's array slots are filled, so after a refusal it covers the
    // entries that passed, while used_ stays 0.
    count_ = static_cast<std::int16_t>(i + 1);
  }
  used_ = static_cast<std::int16_t>(offset);
  return kOk;
}

// Gives the order of compareEntryKeys, but reads each field from the raw bytes only when the
// fields before it tie. Offsets and key lengths come from the parse, so `entries` must hold the
// same bytes that were parsed.
int ParsedNode::compare(const std::uint8_t* entries, int i, const EntryKey& key) const {
  const std::uint8_t* e = entries + offset(i);
  const int index = e[kEntryIndex];
  if (index != key.index) return index < key.index ? -1 : 1;
  const int keyLength = keyLengths()[i];
  const std::string_view entryKey(reinterpret_cast<const char*>(e + kEntryKey), static_cast<std::size_t>(keyLength));
  const int c = compareBytes(entryKey, key.key);
  if (c != 0) return c;
  const auto recordId = static_cast<std::int32_t>(get32(e + entryRecordIdAt(keyLength)));
  if (recordId != key.recordId) return recordId < key.recordId ? -1 : 1;
  // The mask drops the last-chunk flag, so chunk bytes 0x03 and 0x83 both compare as chunk 3.
  const int chunk = e[entryChunkAt(keyLength)] & kChunkNumberMask;
  if (chunk != key.chunk) return chunk < key.chunk ? -1 : 1;
  return 0;
}

// Gives a view that was never parsed or bound a node with no entries, so its count and searches
// work without a null check.
const ParsedNode* NodeView::emptyNode() {
  // Never destroyed: views may outlive statics.
  static const ParsedNode* empty = [] {
    std::unique_ptr<ParsedNode> node = ParsedNode::create(0);
    std::memset(node->ownBlock()->bytes, 0, kBlockSize);
    return node.release();
  }();
  return empty;
}

Status NodeView::parse(const Block& block) {
  // A parsed form no copy shares is parsed again in place when it has room.
  const int room = ParsedNode::roomFor(block);
  // Parsing in place would change the entries under other views that share the form, so a shared
  // one is replaced and the copies keep theirs.
  if (!owned_ || owned_.use_count() != 1 || owned_->capacity() < room) {
    owned_ = ParsedNode::create(room);
  }
  // The view reads entry bytes from the caller's block but takes offsets from the parsed copy, so
  // the block must not change while the view is in use.
  block_ = &block;
  node_ = owned_.get();
  return owned_->parse(block);
}

EntryView NodeView::entry(int i) const {
  assert(i >= 0 && i < count());
  return decodeKnown(entryBytes() + node_->offset(i), node_->keyLength(i));
}

EntryView decodeEntry(const std::uint8_t* bytes) {
  // The first zero from the key's start is the terminator, as keys hold no zero byte; zeros in the
  // record id come later.
  const void* zero = std::memchr(bytes + 2, 0, bytes[0]);
  assert(zero != nullptr);
  return decodeKnown(bytes, static_cast<int>(static_cast<const std::uint8_t*>(zero) - (bytes + 2)));
}

void PackedEntries::build(const NodeView& view, int pos, const std::uint8_t* entry,
                          int entryBytes) {
  const std::uint8_t* area = view.entryBytes();
  // For pos == count() this is the number of used bytes, so the new entry is appended. Inserting
  // 12 bytes at pos 1 among entries at 0 and 20 that end at 50 gives offsets 0, 20, 32 and a size
  // of 62.
  const int before = view.entryOffset(pos);
  const int after = view.usedBytes() - before;
  std::memcpy(bytes, area, static_cast<std::size_t>(before));
  std::memcpy(bytes + before, entry, static_cast<std::size_t>(entryBytes));
  std::memcpy(bytes + before + entryBytes, area + before, static_cast<std::size_t>(after));
  count = view.count() + 1;
  size = view.usedBytes() + entryBytes;
  for (int i = 0; i < pos; ++i) offsets[i] = view.entryOffset(i);
  offsets[pos] = before;
  for (int i = pos; i < view.count(); ++i) offsets[i + 1] = view.entryOffset(i) + entryBytes;
  offsets[count] = size;
}

int ParsedNode::firstFrom(const std::uint8_t* entries, int from, int to, const EntryKey& key,
                          bool after) const {
  // Entries before `from` are known to sort too early and those at `to` or later are known to
  // qualify, so the range closes on the first that qualifies.
  while (from < to) {
    const int mid = from + (to - from) / 2;
    const int c = compare(entries, mid, key);
    // With `after` set, an equal entry is passed over too, so the result lies behind it.
    if (c < 0 || (after && c == 0)) {
      from = mid + 1;
    } else {
      to = mid;
    }
  }
  return from;
}

int ParsedNode::searchTie(const std::uint8_t* entries, int from, const SearchKey& key, bool after) const {
  // A tie is mostly one entry long; a longer one is found by halving.
  int to = from + 1;
  if (to < count_ && prefix(to) == key.prefix) {
    // The tie ends where the next higher prefix would start: for prefixes 5, 7, 7, 7, 9 and key
    // prefix 7, `from` is 1 and `to` becomes 4. Adding one to the all-ones prefix would wrap to 0,
    // but no prefix is higher, so that tie runs to the last entry.
    to = key.prefix == ~std::uint64_t{0} ? count_ : firstPrefixFrom(key.prefix + 1);
  }
  return firstFrom(entries, from, to, key.key, after);
}

int encodeEntry(const EntryKey& key, std::uint8_t chunkByte, const std::uint8_t* payload,
                int payloadLength, std::uint8_t* out) {
  // A 5-byte key with 8 payload bytes gives a length byte of 20 and 21 bytes written. `out` must
  // not overlap the key or the payload, which are copied with memcpy.
  const int keyLength = static_cast<int>(key.key.size());
  const int length = keyLength + kEntryOverhead + payloadLength;
  assert(length <= 255 && length + 1 <= kMaxEntryBytes);
  out[0] = static_cast<std::uint8_t>(length);
  // Just the low eight bits are stored, so the index must be within 0 to 255 to read back
  // unchanged.
  out[1] = static_cast<std::uint8_t>(key.index);
  if (keyLength > 0) std::memcpy(out + 2, key.key.data(), static_cast<std::size_t>(keyLength));
  out[2 + keyLength] = 0;
  put32(out + 3 + keyLength, static_cast<std::uint32_t>(key.recordId));
  out[7 + keyLength] = chunkByte;
  if (payloadLength > 0) std::memcpy(out + 8 + keyLength, payload, static_cast<std::size_t>(payloadLength));
  return length + 1;
}

int encodeSeparator(const std::uint8_t* entry, int child, std::uint8_t* out) {
  // The decoded key still points into `entry`, so `out` has to be a separate buffer. The old
  // payload is dropped and the child number takes its place.
  const EntryView e = decodeEntry(entry);
  std::uint8_t number[kChildBytes];
  writeNodeNumber(number, child);
  return encodeEntry(e.key, e.chunkByte, number, kChildBytes, out);
}

void writeNode(Block* block, const NodeHeader& header, const std::uint8_t* entries, int bytes,
               int count) {
  assert(bytes >= 0 && bytes <= kNodeEntrySpace && count >= 0 && count <= kMaxEntriesPerNode);
  std::uint8_t* b = block->bytes;
  put16(b + kNodeLevel, static_cast<std::uint16_t>(header.level));
  put16(b + kNodeEntryCount, static_cast<std::uint16_t>(count));
  put16(b + kNodeFreeBytes, static_cast<std::uint16_t>(kNodeEntrySpace - bytes));
  writeNodeNumber(b + kNodeLeftChild, header.leftChild);
  writeNodeNumber(b + kNodeNextLeaf, header.nextLeaf);
  writeNodeNumber(b + kNodePrevLeaf, header.prevLeaf);
  // memmove: the entries may come from this very block.
  if (bytes > 0) std::memmove(b + kNodeEntries, entries, static_cast<std::size_t>(bytes));
  // The tail is cleared after the move, since entries taken from this same block may have lain in
  // the part now zeroed.
  std::memset(b + kNodeEntries + bytes, 0, static_cast<std::size_t>(kNodeEntrySpace - bytes));
}

}  // namespace kf
