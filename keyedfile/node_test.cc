// Node parsing at its boundaries, the order of entries, and entry packing.
#include "keyedfile/node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kf {
namespace {

// A node of `level` holding the given packed entries, with the count given
// (which may claim more entries than there are).
Block nodeOf(int level, const std::vector<std::uint8_t>& entries, int count) {
  // Starting from a zeroed block leaves zeros behind the last entry, so a parser that reads on
  // past the real entries meets a length byte of 0.
  Block b{};
  put16(b.bytes + kNodeLevel, static_cast<std::uint16_t>(level));
  put16(b.bytes + kNodeEntryCount, static_cast<std::uint16_t>(count));
  // For a list longer than the entry space the subtraction wraps, which does no harm here: the
  // cases that overfill the node expect kDamaged and never compare the free bytes.
  put16(b.bytes + kNodeFreeBytes, static_cast<std::uint16_t>(kNodeEntrySpace - entries.size()));
  if (!entries.empty()) {
    // The copy is clipped to the entry space so that an oversized list stays inside the block. A
    // last entry that is one byte too long loses that byte, but its length byte still claims it,
    // and that claim is what parse has to refuse.
    std::memcpy(b.bytes + kNodeEntries, entries.data(), std::min<std::size_t>(entries.size(), kNodeEntrySpace));
  }
  return b;
}

// Packs one entry through encodeEntry. `chunk` is the whole stored byte: the masked part becomes
// the chunk number of the key, and bit 0x80 marks the last chunk, so 0x83 is chunk 3 and the last.
// `payload` is only a length; the data is filler.
std::vector<std::uint8_t> entry(int index, const std::string& key, std::int32_t id, std::uint8_t chunk,
                                int payload) {
  std::uint8_t out[kMaxEntryBytes];
  const std::vector<std::uint8_t> data(static_cast<std::size_t>(payload), 0x5a);
  const int n = encodeEntry(EntryKey{index, key, id, chunk & kChunkNumberMask}, chunk, data.data(), payload, out);
  return std::vector<std::uint8_t>(out, out + n);
}

// The copies all have the same key. Cases built this way still expect kOk, so parse must not
// demand distinct keys.
std::vector<std::uint8_t> repeat(const std::vector<std::uint8_t>& e, int times) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), e.begin(), e.end());
  return out;
}

TEST(NodeView, ParsesExactlyUpToItsBoundaries) {
  const std::vector<std::uint8_t> small = entry(1, "", 0, 0x80, 0);  // 8 bytes
  std::vector<std::uint8_t> fill = repeat(entry(1, "k", 0, 0x80, 246), 3);  // 3 x 255 bytes
  // One more entry that ends exactly at byte 1012 of the area, and one that
  // ends a byte after it.
  std::vector<std::uint8_t> exact = fill;
  // An entry under a 1-byte key takes 9 bytes besides its data: 765 + 9 + 238 = 1012.
  const std::vector<std::uint8_t> last = entry(1, "k", 1, 0x80, 238);
  exact.insert(exact.end(), last.begin(), last.end());
  ASSERT_EQ(exact.size(), static_cast<std::size_t>(kNodeEntrySpace));
  std::vector<std::uint8_t> over = fill;
  const std::vector<std::uint8_t> longer = entry(1, "k", 1, 0x80, 239);
  over.insert(over.end(), longer.begin(), longer.end());
  ASSERT_EQ(over.size(), static_cast<std::size_t>(kNodeEntrySpace) + 1);

  // The length byte 10 covers the ten bytes after it, none of them zero. The free space behind the
  // entry is zero, so the search for the terminator has to stop at the entry's own end.
  std::vector<std::uint8_t> noTerminator = {10, 1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
  // Length 6 makes an entry of 7 bytes, one fewer than the 8 taken by the length, index,
  // terminator, record id and chunk byte.
  std::vector<std::uint8_t> tooShort = {6, 1, 0, 0, 0, 0, 0};
  // An entry of an inner node carries exactly the 2 bytes of its child number, so 3 bytes of data
  // are one too many.
  std::vector<std::uint8_t> innerWithData = entry(1, "k", 0, 0x80, 3);

  const struct {
    const char* name;
    int level;
    std::vector<std::uint8_t> entries;
    int count;
    Status status;
    const char* damage;
  } cases[] = {
      {"empty", 0, {}, 0, kOk, ""},
      {"126 entries, as many as fit", 0, repeat(small, 126), 126, kOk, ""},
      {"151 entries", 0, repeat(small, 151), 151, kDamaged, "more than 150 entries"},
      {"ends at the last byte", 0, exact, 4, kOk, ""},
      {"ends past the last byte", 0, over, 4, kDamaged, "runs past the node"},
      {"count beyond the entries", 0, small, 2, kDamaged, "too short"},
      {"key without terminator", 0, noTerminator, 1, kDamaged, "no terminator"},
      {"length below the fields", 0, tooShort, 1, kDamaged, "too short"},
      {"inner entry with a child", 1, entry(1, "k", 0, 0x80, 2), 1, kOk, ""},
      {"inner entry with data", 1, innerWithData, 1, kDamaged, "child number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Block block = nodeOf(c.level, c.entries, c.count);
    NodeView view;
    // A wrong status ends the test here, before the checks below read a view that was not parsed
    // as expected.
    ASSERT_EQ(view.parse(block), c.status);
    EXPECT_NE(std::string(view.damage()).find(c.damage), std::string::npos) << view.damage();
    if (c.status == kOk) {
      EXPECT_EQ(view.count(), c.count);
      EXPECT_EQ(view.usedBytes(), static_cast<int>(c.entries.size()));
      // The stored count comes from nodeOf: 126 entries of 8 bytes use 1008 of the 1012 bytes and
      // leave 4, and the exact fit leaves 0.
      EXPECT_EQ(view.freeBytes(), view.storedFreeBytes());
    }
  }
}

TEST(NodeView, EveryTruncationOfAnEntryIsRefused) {
  // An entry cut short at any length, with the zeros of the free space
  // after it, reads as damaged or as a shorter valid entry, never past it.
  const std::vector<std::uint8_t> whole = entry(3, "KEY", 77, 0x81, 40);
  // The whole entry has 51 bytes, 11 of them besides its data. Cuts from 11 on therefore keep
  // every field and only shorten the data, while smaller cuts lose part of the fields.
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
    part[0] = static_cast<std::uint8_t>(cut - 1);  // the length byte claims only what is there
    const Block block = nodeOf(0, part, 1);
    NodeView view;
    const Status s = view.parse(block);
    if (s == kOk) {
      EXPECT_LE(view.usedBytes(), static_cast<int>(cut));
    } else {
      EXPECT_EQ(s, kDamaged) << cut;
    }
  }
}

TEST(NodeView, DecodesWhatEncodeEntryWrote) {
  std::vector<std::uint8_t> bytes = entry(20, std::string(99, '\xee'), -5, 0x83, 148);
  // The 7 bytes are the index, the terminator, four for the record id and the chunk byte, giving
  // 255 in all.
  ASSERT_EQ(bytes.size(), 1u + 99 + 7 + 148);
  // The length byte does not count itself, whereas rawLength below does.
  EXPECT_EQ(bytes[0], 254);
  const Block block = nodeOf(0, bytes, 1);
  NodeView view;
  ASSERT_EQ(view.parse(block), kOk);
  const EntryView e = view.entry(0);
  EXPECT_EQ(e.key.index, 20);
  EXPECT_EQ(e.key.key, std::string(99, '\xee'));
  EXPECT_EQ(e.key.recordId, -5);
  EXPECT_EQ(e.key.chunk, 3);
  EXPECT_TRUE(e.lastChunk());
  EXPECT_EQ(e.payloadLength, 148);
  EXPECT_EQ(e.rawLength, 255);
}

TEST(EntryOrder, IndexThenUnsignedKeyThenIdThenChunk) {
  const struct {
    EntryKey a;
    EntryKey b;
  } before[] = {
      {{2, "zzz", 9, 5}, {3, "", INT32_MIN, 0}},  // index first
      {{1, "AB", 0, 0}, {1, "ABC", 0, 0}},        // a prefix first
      {{1, "\x7f", 0, 0}, {1, "\x80", 0, 0}},     // bytes as unsigned
      {{1, "A", -1, 0}, {1, "A", 0, 0}},          // record ids as signed
      {{1, "A", 4, 1}, {1, "A", 4, 2}},           // chunk number last
      {{1, "", 0, 0}, {1, "\x01", 0, 0}},
  };
  // Each pair is compared both ways round, so an order that answers with the same sign for either
  // argument order fails.
  for (const auto& c : before) {
    EXPECT_LT(compareEntryKeys(c.a, c.b), 0) << c.a.key << " / " << c.b.key;
    EXPECT_GT(compareEntryKeys(c.b, c.a), 0);
  }
  EXPECT_EQ(compareEntryKeys({1, "A", 4, 1}, {1, "A", 4, 1}), 0);
  // compareRecords leaves the chunk number out: chunks 1 and 7 of one record compare equal.
  EXPECT_EQ(compareRecords({1, "A", 4, 1}, {1, "A", 4, 7}), 0);
}

TEST(NodeView, SearchesFindTheirPlace) {
  std::vector<std::uint8_t> bytes;
  for (const char* k : {"B", "D", "F"}) {
    // The 2 bytes of payload stand for the child number that a node of level 1 needs in each
    // entry.
    const std::vector<std::uint8_t> e = entry(1, k, 0, 0x80, 2);
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  const Block block = nodeOf(1, bytes, 3);
  NodeView view;
  ASSERT_EQ(view.parse(block), kOk);
  // `lower` is the first entry not below the key, and `slot` the last one not above it. "C" lies
  // between "B" and "D", so lower is 1 and slot 0; "A" precedes every entry and gives slot -1, and
  // "G" gives a lower equal to the count.
  const struct {
    const char* key;
    int lower;
    int slot;
  } cases[] = {{"A", 0, -1}, {"B", 0, 0}, {"C", 1, 0}, {"D", 1, 1}, {"F", 2, 2}, {"G", 3, 2}};
  for (const auto& c : cases) {
    const EntryKey k{1, c.key, 0, 0};
    EXPECT_EQ(view.lowerBound(k), c.lower) << c.key;
    // No case expects 9, so a childFor that leaves the slot unset is noticed.
    int slot = 9;
    view.childFor(k, &slot);
    EXPECT_EQ(slot, c.slot) << c.key;
  }
}

TEST(NodeView, SearchesAgreeWithTheFullOrderWhereKeysShareTheirFirstBytes) {
  // Keys alike in the bytes a search compares first, told apart by the
  // eighth byte, the length, an unsigned byte, the record id or the chunk.
  const std::vector<EntryKey> keys = {
      {1, "ABCDEF", 5, 0},       {1, "ABCDEFG", 1, 0},        {1, "ABCDEFG", 2, 0},
      {1, "ABCDEFG", 2, 1},      {1, "ABCDEFGH", 0, 0},       {1, "ABCDEFGI", -3, 0},
      {1, "ABCDEFG\x80", 0, 0},  {1, "ABCDEFG\x80x", 0, 0},   {1, "\x80", 0, 0},
      {2, "", 0, 0},             {2, "ABCDEFG", 1, 0},
  };
  // The entries are packed in the order of the list, which must already be sorted, since parse is
  // not asked to sort them and both searches rely on the order.
  std::vector<std::uint8_t> bytes;
  for (const EntryKey& k : keys) {
    const std::vector<std::uint8_t> e = entry(k.index, std::string(k.key), k.recordId,
                                              static_cast<std::uint8_t>(k.chunk), 2);
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  const Block block = nodeOf(1, bytes, static_cast<int>(keys.size()));
  NodeView view;
  ASSERT_EQ(view.parse(block), kOk);
  std::vector<EntryKey> probes = keys;
  for (const char* extra : {"", "ABCDEF", "ABCDEFF", "ABCDEFGA", "ABCDEFGZ", "ABCDEFG\x7f", "\xff"}) {
    // Indexes 0 and 3 lie outside those of the node: 0 must give lower 0 and slot -1, 3 must give
    // lower 11 and slot 10.
    for (int index : {0, 1, 2, 3}) {
      for (std::int32_t id : {INT32_MIN, 0, 2, INT32_MAX}) probes.push_back({index, extra, id, 0});
    }
  }
  for (const EntryKey& probe : probes) {
    SCOPED_TRACE(std::to_string(probe.index) + " '" + std::string(probe.key) + "' " + std::to_string(probe.recordId));
    // Two plain scans with compareEntryKeys give the expected places. For index 1, key "ABCDEF"
    // and record id 0 they give lower 0 and slot -1; with INT32_MAX as the id, lower 1 and slot 0.
    int lower = 0;
    while (lower < view.count() && compareEntryKeys(view.entry(lower).key, probe) < 0) ++lower;
    int last = -1;
    while (last + 1 < view.count() && compareEntryKeys(view.entry(last + 1).key, probe) <= 0) ++last;
    EXPECT_EQ(view.lowerBound(probe), lower);
    int slot = 9;
    view.childFor(probe, &slot);
    EXPECT_EQ(slot, last);
  }
}

TEST(PackedEntries, InsertsAnEntryAtAnyPlace) {
  std::vector<std::uint8_t> bytes;
  for (const char* k : {"B", "D"}) {
    const std::vector<std::uint8_t> e = entry(1, k, 0, 0x80, 5);
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  const Block block = nodeOf(0, bytes, 2);
  NodeView view;
  ASSERT_EQ(view.parse(block), kOk);
  const std::vector<std::uint8_t> added = entry(1, "C", 0, 0x80, 30);
  // Position 2 appends after both entries. Position 0 puts "C" before "B", so build has to follow
  // the position it is given and not the order of the keys.
  for (int pos = 0; pos <= 2; ++pos) {
    PackedEntries packed;
    packed.build(view, pos, added.data(), static_cast<int>(added.size()));
    ASSERT_EQ(packed.count, 3);
    ASSERT_EQ(packed.size, static_cast<int>(bytes.size() + added.size()));
    EXPECT_EQ(decodeEntry(packed.entry(pos)).key.key, "C");
    EXPECT_EQ(decodeEntry(packed.entry(pos)).payloadLength, 30);
    for (int i = 0; i < 3; ++i) {
      // The offsets run one past the entries, the last being the end of the packed bytes, so i = 2
      // reads offsets[3]. The added entry spans 39 bytes and its length byte holds 38.
      EXPECT_EQ(packed.offsets[i + 1] - packed.offsets[i], packed.entry(i)[0] + 1);
    }
  }
}

}  // namespace
}  // namespace kf
