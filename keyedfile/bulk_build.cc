/*
 * Packs ordered entries into leaves in memory, stacks inner levels over them until one root is
 * left, and writes the result out as a single image. createFileWith() sorts places in the record
 * list, cuts each record into entries and passes them to add(); finish() then links the leaves,
 * builds the levels and fills in the header. Node numbers are positions in the image, so a level
 * is built only when the one below it is complete. Entries must reach add() in strictly ascending
 * order, and the path is not touched until the image is ready.
 */
#include "keyedfile/bulk_build.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include "keyedfile/env.h"
#include "keyedfile/format.h"

namespace kf {

namespace {

EntryKey keyOf(const std::uint8_t* entry) { return decodeEntry(entry).key; }

// An empty key or empty data passes; a zero byte inside the key does not.
bool validRecord(const BulkRecord& r) {
  return r.index >= 1 && r.index <= kMaxIndex && r.key.size() <= static_cast<std::size_t>(kMaxKeyLength) &&
         r.key.find('\0') == std::string::npos &&
         r.data.size() <= static_cast<std::size_t>(kMaxDataLength);
}

}  // namespace

ImageBuilder::ImageBuilder() {
  for (int i = 0; i < 8; ++i) {
    blockZero_.bytes[kSignatureOffsets[i]] = static_cast<std::uint8_t>(kSignature[i]);
  }
}

void ImageBuilder::setBlockZero(const std::uint8_t* block0) {
  std::memcpy(blockZero_.bytes, block0, kBlockSize);
}

// Turns the filled part of leaf_ into a node and keeps a copy of its first entry, from which the
// level above makes its separator. The entry's length byte does not count itself, hence the + 1.
void ImageBuilder::closeLeaf() {
  Block block;
  // The links are set in finish(), once every leaf has its number.
  writeNode(&block, NodeHeader{}, leaf_, leafBytes_, leafCount_);
  leaves_.nodes.push_back(block);
  leaves_.firsts.emplace_back(leaf_, leaf_ + leaf_[0] + 1);
  leafBytes_ = 0;
  leafCount_ = 0;
}

Status ImageBuilder::add(const std::uint8_t* entry, int bytes) {
  // A repeated key is refused as well as a step backwards.
  if (!last_.empty() && compareEntryKeys(keyOf(last_.data()), keyOf(entry)) >= 0) return kDamaged;
  last_.assign(entry, entry + bytes);
  if (leafBytes_ + bytes > kNodeEntrySpace || leafCount_ == kMaxEntriesPerNode) {
    // Counts the closed leaves, the one about to be closed and the one this entry would start:
    // size + 2 must not exceed kMaxNodes.
    if (static_cast<int>(leaves_.nodes.size()) + 1 >= kMaxNodes) return kFileFull;
    closeLeaf();
  }
  std::memcpy(leaf_ + leafBytes_, entry, static_cast<std::size_t>(bytes));
  leafBytes_ += bytes;
  ++leafCount_;
  return kOk;
}

Status ImageBuilder::buildLevel(const Level& below, int first, int level, Level* out) const {
  // Each node takes the next child as its leftmost one, then as many more
  // as fit, each under the entry that leads to it.
  struct Group {
    int leftmost;
    int count;  // the entries after the leftmost child
  };
  const int children = static_cast<int>(below.nodes.size());
  // The space the separator for `child` takes in its parent. It must not come out smaller than
  // what encodeSeparator() writes, or the entries buffer below would overflow.
  auto separatorBytes = [&below](int child) {
    const EntryKey k = keyOf(below.firsts[static_cast<std::size_t>(child)].data());
    return static_cast<int>(k.key.size()) + kEntryOverhead + kChildBytes + 1;
  };
  std::vector<Group> groups;
  for (int child = 0; child < children;) {
    Group g{child++, 0};
    for (int bytes = 0; child < children && g.count < kMaxEntriesPerNode; ++child, ++g.count) {
      bytes += separatorBytes(child);
      // Leaving here skips the increments, so the child that did not fit becomes the leftmost
      // child of the next group.
      if (bytes > kNodeEntrySpace) break;
    }
    groups.push_back(g);
  }
  // A node with a leftmost child alone would be no inner node: the last
  // one takes the final child of the one before it.
  if (groups.size() >= 2 && groups.back().count == 0) {
    Group& before = groups[groups.size() - 2];
    // The group before must keep at least one entry after giving a child away. With 152 children
    // and short keys, the groups start as children 0 to 150 and 151 alone; afterwards they are 0
    // to 149, and 150 with one entry leading to 151.
    if (before.count < 2) return kDamaged;
    --before.count;
    groups.back() = Group{groups.back().leftmost - 1, 1};
  }
  std::uint8_t entries[kNodeEntrySpace];
  for (const Group& g : groups) {
    int bytes = 0;
    for (int child = g.leftmost + 1; child <= g.leftmost + g.count; ++child) {
      // Children are counted from 0 within their level, so `first` is added to get the node number
      // in the file.
      bytes += encodeSeparator(below.firsts[static_cast<std::size_t>(child)].data(), first + child,
                               entries + bytes);
    }
    Block node;
    writeNode(&node, NodeHeader{level, first + g.leftmost, kNoNode, kNoNode}, entries, bytes, g.count);
    out->nodes.push_back(node);
    // The leftmost child has no separator in this node; its first entry is handed up to serve as
    // the separator one level higher.
    out->firsts.push_back(below.firsts[static_cast<std::size_t>(g.leftmost)]);
  }
  return kOk;
}

Status ImageBuilder::finish(std::int32_t nextRecordId, std::uint32_t changeCounter,
                            std::vector<std::uint8_t>* image) {
  // With no entries at all, one empty leaf is still closed, so that the tree has a root.
  if (leafCount_ > 0 || leaves_.nodes.empty()) closeLeaf();
  const int leafCount = static_cast<int>(leaves_.nodes.size());
  for (int n = 0; n < leafCount; ++n) {
    std::uint8_t* b = leaves_.nodes[static_cast<std::size_t>(n)].bytes;
    writeNodeNumber(b + kNodeNextLeaf, n + 1 < leafCount ? n + 1 : kNoNode);
    writeNodeNumber(b + kNodePrevLeaf, n > 0 ? n - 1 : kNoNode);
  }

  std::vector<Level> levels;
  levels.push_back(std::move(leaves_));
  leaves_ = Level{};
  int first = 0;  // the node number of the first node of the top level
  int used = leafCount;
  // For example, 300 leaves with short keys take nodes 0 to 299, two inner nodes become 300 and
  // 301, and the root 302. Then used is 303, height 3 and count 307.
  while (levels.back().nodes.size() > 1) {
    Level up;
    Status s = buildLevel(levels.back(), first, static_cast<int>(levels.size()), &up);
    if (s != kOk) return s;
    first = used;
    used += static_cast<int>(up.nodes.size());
    if (used > kMaxNodes) return kFileFull;
    levels.push_back(std::move(up));
  }
  const int height = static_cast<int>(levels.size());
  const int count = std::min(used + height + 1, kMaxNodes);

  // Only the `used` nodes are copied in below, so the zeros set here remain as the spare nodes.
  image->assign(static_cast<std::size_t>(kBlockSize) * (count + 1), 0);
  std::uint8_t* h = blockZero_.bytes;
  writeNodeNumber(h + kHdrRoot, used - 1);
  put16(h + kHdrHeight, static_cast<std::uint16_t>(height));
  put16(h + kHdrNextNode, static_cast<std::uint16_t>(used));
  put32(h + kHdrNextRecordId, static_cast<std::uint32_t>(nextRecordId));
  put16(h + kHdrNodeCount, static_cast<std::uint16_t>(count));
  put32(h + kHdrChangeCounter, changeCounter);
  std::memcpy(image->data(), h, kBlockSize);
  std::uint8_t* at = image->data() + kBlockSize;
  for (const Level& level : levels) {
    for (const Block& node : level.nodes) {
      std::memcpy(at, node.bytes, kBlockSize);
      at += kBlockSize;
    }
  }
  return kOk;
}

Status createFileWith(const std::string& path, const std::vector<BulkRecord>& records,
                      std::int32_t nextRecordId, std::size_t* refused) {
  // Sorting places instead of records leaves the input untouched and lets `refused` name a place
  // in the caller's list.
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (std::size_t i : order) {
    if (!validRecord(records[i])) {
      if (refused != nullptr) *refused = i;
      return kBadArgument;
    }
  }
  auto place = [&records](std::size_t i) {
    const BulkRecord& r = records[i];
    return EntryKey{r.index, r.key, r.recordId, 0};
  };
  // Most comparisons are settled by the search prefixes (index and first
  // key bytes) alone.
  std::vector<std::uint64_t> prefixes(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    prefixes[i] = searchPrefix(records[i].index, records[i].key);
  }
  // The prefix order has to agree with compareRecords(), and both with the order add() checks, or
  // the build ends in kDamaged.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
    return compareRecords(place(a), place(b)) < 0;
  });
  ImageBuilder builder;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (k > 0 && compareRecords(place(order[k - 1]), place(i)) == 0) {
      // The stable sort keeps equal records in input order, so this is the later of the two: for
      // equals at 2, 5 and 9 it reports 5.
      if (refused != nullptr) *refused = std::max(order[k - 1], i);
      return kNotFound;
    }
    const BulkRecord& r = records[i];
    // One record may become several entries; the first status other than kOk from add() is blamed
    // on the record being cut.
    const Status s = forEachChunk(
        place(i), reinterpret_cast<const std::uint8_t*>(r.data.data()), static_cast<int>(r.data.size()),
        [&builder](const EntryKey&, const std::uint8_t* entry, int bytes) { return builder.add(entry, bytes); });
    if (s != kOk) {
      if (refused != nullptr) *refused = i;
      return s;
    }
  }
  std::vector<std::uint8_t> image;
  // The header as a new file's: written when made, when its spare nodes
  // came, and with its root in place.
  Status s = builder.finish(nextRecordId, 3, &image);
  if (s != kOk) return s;
  std::shared_ptr<Pager> pager;
  return createPager(Env::defaultEnv(), path, image.data(), image.size(), &pager);
}

}  // namespace kf
