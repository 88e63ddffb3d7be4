#include "keyedfile/tree.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

namespace kf {

static_assert(kNodeLimit == kMaxNodes && kNodeCapacity == kNodeEntrySpace);

namespace {

NodeHeader headerOf(const NodeView& view) {
  return NodeHeader{view.level(), view.leftChild(), view.nextLeaf(), view.prevLeaf()};
}

}  // namespace

int Tree::root() const { return readNodeNumber(pager_->header() + kHdrRoot); }
int Tree::height() const { return get16(pager_->header() + kHdrHeight); }
int Tree::nextNode() const { return get16(pager_->header() + kHdrNextNode); }
int Tree::nodeCount() const { return get16(pager_->header() + kHdrNodeCount); }
std::int32_t Tree::nextRecordId() const {
  return static_cast<std::int32_t>(get32(pager_->header() + kHdrNextRecordId));
}

void Tree::setHeader16(int offset, int value) {
  put16(pager_->writableHeader() + offset, static_cast<std::uint16_t>(value));
}

void Tree::setNextRecordId(std::int32_t id) {
  put32(pager_->writableHeader() + kHdrNextRecordId, static_cast<std::uint32_t>(id));
}

Status Tree::checkHeader() const {
  const std::uint8_t* h = pager_->header();
  for (int i = 0; i < 8; ++i) {
    if (h[kSignatureOffsets[i]] != static_cast<std::uint8_t>(kSignature[i])) {
      return kBadSignature;
    }
  }
  // Read as unsigned, as a program that wrote past the limit would.
  for (int at : {kHdrRoot, kHdrNextNode, kHdrNodeCount}) {
    if (get16(h + at) > kMaxNodes) return kTooManyNodes;
  }
  const int inFile = pager_->nodesInFile();
  if (nodeCount() > inFile || root() >= inFile) return kShortRead;
  return kOk;
}

// ---- Reading ----

Status Tree::loadNode(int n, int expectedLevel, NodeView* view) const {
  // Only the tree keeps memos beside a pager's blocks.
  if (const BlockMemo* memo = pager_->readyMemo(n)) {
    view->bind(static_cast<const ParsedNode&>(*memo));
  } else {
    const Status s = loadUncached(n, view);
    if (s != kOk) return s;
  }
  if (view->level() != expectedLevel) return kDamaged;
  return kOk;
}

Status Tree::loadUncached(int n, NodeView* view) const {
  if (n < 0 || n >= nodeCount()) return kDamaged;
  const Block* block = nullptr;
  const BlockMemo* memo = nullptr;
  bool memoable = false;
  Status s = pager_->nodeWithMemo(n, &block, &memo, &memoable);
  if (s != kOk) return s;
  if (memo == nullptr && !memoable) return view->parse(*block);
  if (memo == nullptr) {
    std::unique_ptr<ParsedNode> parsed = ParsedNode::create(ParsedNode::roomFor(*block));
    s = parsed->parse(*block);
    if (s != kOk) return s;
    memo = pager_->keepMemo(n, std::move(parsed));
  }
  view->bind(static_cast<const ParsedNode&>(*memo));
  return kOk;
}

Status Tree::loadLeaf(int n, NodeView* view) const { return loadNode(n, 0, view); }

Status Tree::descend(const SearchKey& target, std::vector<PathStep>* path, Cursor* leaf) const {
  const int levels = height();
  if (levels < 1) return kDamaged;
  if (path != nullptr) path->clear();
  int n = root();
  // Each node must have the level its depth gives it, so the walk ends at a
  // leaf after `levels` nodes at most, whatever the child numbers say.
  for (int depth = 0; depth < levels; ++depth) {
    const int level = levels - 1 - depth;
    // The inner nodes are searched through their parsed forms alone; only
    // the leaf reached is bound to the cursor's view.
    const ParsedNode* node = static_cast<const ParsedNode*>(pager_->readyMemo(n));
    const std::uint8_t* entries = nullptr;
    if (node != nullptr) {
      if (node->level() != level) return kDamaged;
      if (level == 0) leaf->view.bind(*node);
      entries = node->block().bytes + kNodeEntries;
    } else {
      const Status s = loadNode(n, level, &leaf->view);
      if (s != kOk) return s;
      node = &leaf->view.parsed();
      entries = leaf->view.entryBytes();
    }
    if (level == 0) {
      leaf->leaf = n;
      leaf->slot = 0;
      return kOk;
    }
    int slot = -1;
    const int child = node->childFor(entries, target, &slot);
    if (path != nullptr) path->push_back(PathStep{n, slot});
    // The child's header and prefixes, and a leaf's entries, are fetched
    // together rather than one cache miss after the other.
    ParsedNode::prefetch(pager_->peekMemo(child), level == 1);
    // A search for the first record of a key stops before the entry that
    // begins the next leaf when that entry is the key's own (its separator
    // sorts after the search's record id 0), and goes on into the next
    // leaf: a tie of the separator's prefix with the key's fetches both.
    const int right = slot + 1;
    if (level == 1 && right < node->count() && node->prefix(right) == target.prefix) {
      ParsedNode::prefetch(pager_->peekMemo(node->child(right)), true);
    }
    n = child;
  }
  return kDamaged;
}

Status Tree::walkRight(Cursor* at) const {
  // A sound chain visits each node at most once.
  const int limit = nodeCount();
  for (int steps = 0, n = at->view.nextLeaf(); n != kNoNode; ++steps) {
    if (steps >= limit) return kDamaged;
    const Status s = loadLeaf(n, &at->view);
    if (s != kOk) return s;
    // A walk along the chain usually goes on: the next two leaves come in
    // while this one is read. The one after next is found in the next
    // one's header, which the step before asked for.
    const BlockMemo* next = pager_->peekMemo(at->view.nextLeaf());
    ParsedNode::prefetch(next, true);
    if (next != nullptr) {
      ParsedNode::prefetch(pager_->peekMemo(static_cast<const ParsedNode*>(next)->nextLeaf()), true);
    }
    at->leaf = n;
    at->slot = 0;
    if (at->view.count() > 0) return kOk;
    n = at->view.nextLeaf();
  }
  at->slot = at->view.count();
  return kNotFound;
}

Status Tree::walkLeft(Cursor* at) const {
  const int limit = nodeCount();
  NodeView view;
  for (int steps = 0, n = at->view.prevLeaf(); n != kNoNode; ++steps) {
    if (steps >= limit) return kDamaged;
    const Status s = loadLeaf(n, &view);
    if (s != kOk) return s;
    if (view.count() > 0) {
      *at = Cursor{n, view.count() - 1, view};
      return kOk;
    }
    n = view.prevLeaf();
  }
  return kNotFound;
}

Status Tree::seek(const EntryKey& key, Cursor* at) const {
  return seek(SearchKey(EntryKey{key.index, key.key, key.recordId, 0}), at);
}

Status Tree::seek(const SearchKey& target, Cursor* at) const {
  const Status s = descend(target, nullptr, at);
  if (s != kOk) return s;
  at->slot = at->view.lowerBound(target);
  if (at->slot < at->view.count()) return kOk;
  return walkRight(at);
}

Status Tree::stepForward(Cursor* at) const {
  if (at->slot + 1 < at->view.count()) {
    ++at->slot;
    return kOk;
  }
  return walkRight(at);
}

Status Tree::stepBack(Cursor* at) const {
  const int slot = std::min(at->slot, at->view.count()) - 1;
  if (slot >= 0) {
    at->slot = slot;
    return kOk;
  }
  return walkLeft(at);
}

Status Tree::entryAt(const Cursor& at, EntryView* entry) const {
  if (at.slot < 0 || at.slot >= at.view.count()) return kDamaged;
  *entry = at.view.entry(at.slot);
  return kOk;
}

Status Tree::makeRef(const Cursor& at, RecordRef* out) const {
  if (at.slot < 0 || at.slot >= at.view.count()) return kDamaged;
  const ParsedNode& node = at.view.parsed();
  const std::uint8_t* e = at.view.entryBytes() + node.offset(at.slot);
  const int keyLength = node.keyLength(at.slot);
  out->index = e[kEntryIndex];
  out->key = std::string_view(reinterpret_cast<const char*>(e + kEntryKey), static_cast<std::size_t>(keyLength));
  out->recordId = static_cast<std::int32_t>(get32(e + entryRecordIdAt(keyLength)));
  if (&out->start != &at) out->start = at;
  return kOk;
}

bool Tree::holds(int leaf, int slot, const EntryKey& key, Cursor* at) const {
  if (leaf < 0 || loadLeaf(leaf, &at->view) != kOk) return false;
  if (slot < 0 || slot >= at->view.count()) return false;
  // The pager's version says the blocks are as they were when the cursor
  // was kept, so the entry is the one it was.
  assert(compareRecords(at->view.entry(slot).key, key) == 0);
  (void)key;
  at->leaf = leaf;
  at->slot = slot;
  return true;
}

Status Tree::recordAtOrAfter(const EntryKey& target, RecordRef* out) const {
  const SearchKey key(EntryKey{target.index, target.key, target.recordId, 0});
  Status s = seek(key, &out->start);
  if (s != kOk) return s;
  s = makeRef(out->start, out);
  if (s != kOk) return s;
  // Leaves out of order would make a walk go round in circles. Where the
  // prefixes differ they tell the order.
  const std::uint64_t found = out->start.view.parsed().prefix(out->start.slot);
  if (found != key.prefix) return found > key.prefix ? kOk : kDamaged;
  return compareRecords(out->entryKey(), target) < 0 ? kDamaged : kOk;
}

Status Tree::recordAfter(const EntryKey& key, RecordRef* out) const {
  Cursor at;
  Status s = seek(key, &at);
  if (s != kOk) return s;
  for (int steps = 0; steps <= kMaxChunks; ++steps) {
    EntryView entry;
    s = entryAt(at, &entry);
    if (s != kOk) return s;
    const int c = compareRecords(entry.key, key);
    if (c > 0) return makeRef(at, out);
    if (c < 0) return kDamaged;
    s = stepForward(&at);
    if (s != kOk) return s;
  }
  return kDamaged;
}

Status Tree::recordAfterLast(RecordRef* out) const {
  Cursor& at = out->start;
  if (at.slot < 0 || at.slot >= at.view.count()) return kDamaged;
  // Leaves out of order would make a walk go round in circles. Where the
  // search prefixes of the two entries differ they tell the order.
  const std::uint64_t was = at.view.parsed().prefix(at.slot);
  if (at.slot + 1 < at.view.count()) {
    ++at.slot;
    const Status s = makeRef(at, out);
    if (s != kOk) return s;
    const std::uint64_t now = at.view.parsed().prefix(at.slot);
    if (now != was) return now > was ? kOk : kDamaged;
    return follows(at.view, at.slot - 1, *out);
  }
  // The entry's view stays valid while the cursor moves on: a read frees no
  // block.
  const NodeView before = at.view;
  const int slot = at.slot;
  Status s = walkRight(&at);
  if (s != kOk) return s;
  s = makeRef(at, out);
  if (s != kOk) return s;
  const std::uint64_t now = at.view.parsed().prefix(at.slot);
  if (now != was) return now > was ? kOk : kDamaged;
  return follows(before, slot, *out);
}

bool Tree::readNextShort(int index, int leaf, int slot, void* buffer, int size, RecordRef* out,
                         RecordRead* read) const {
  const auto* node = static_cast<const ParsedNode*>(pager_->readyMemo(leaf));
  if (node == nullptr || node->level() != 0 || slot < 0 || slot >= node->count()) return false;
  const std::uint64_t was = node->prefix(slot);
  int at = slot + 1;
  if (at == node->count()) {
    const int next = node->nextLeaf();
    node = static_cast<const ParsedNode*>(pager_->readyMemo(next));
    if (node == nullptr || node->level() != 0 || node->count() == 0) return false;
    // As walkRight does: the leaves after this one come in meanwhile.
    const BlockMemo* after = pager_->peekMemo(node->nextLeaf());
    ParsedNode::prefetch(after, true);
    if (after != nullptr) {
      ParsedNode::prefetch(pager_->peekMemo(static_cast<const ParsedNode*>(after)->nextLeaf()), true);
    }
    leaf = next;
    at = 0;
  }
  // Equal prefixes need the full comparison, and a record of several
  // chunks the walk through them: both are the long way's.
  if (node->prefix(at) <= was) return false;
  const std::uint8_t* e = node->block().bytes + kNodeEntries + node->offset(at);
  const int keyLength = node->keyLength(at);
  const std::uint8_t chunkByte = e[entryChunkAt(keyLength)];
  if (e[kEntryIndex] != index || chunkByte != kLastChunk) return false;
  const int payload = e[0] - keyLength - kEntryOverhead;
  const int copied = buffer == nullptr ? 0 : std::max(0, std::min(payload, size));
  if (copied > 0) std::memcpy(buffer, e + entryPayloadAt(keyLength), static_cast<std::size_t>(copied));
  out->index = index;
  out->key = std::string_view(reinterpret_cast<const char*>(e + kEntryKey), static_cast<std::size_t>(keyLength));
  out->recordId = static_cast<std::int32_t>(get32(e + entryRecordIdAt(keyLength)));
  out->start.leaf = leaf;
  out->start.slot = at;
  out->start.view.bind(*node);
  *read = RecordRead{copied, payload, leaf, at};
  return true;
}

Status Tree::follows(const NodeView& view, int slot, const RecordRef& next) const {
  const EntryView entry = view.entry(slot);
  const EntryKey current{entry.key.index, entry.key.key, entry.key.recordId, 0};
  return compareRecords(next.entryKey(), current) > 0 ? kOk : kDamaged;
}

Status Tree::recordBefore(const EntryKey& key, RecordRef* out) const {
  Cursor at;
  const Status s = seek(key, &at);
  if (s != kOk && s != kNotFound) return s;
  return recordBeforeFirst(at, key, out);
}

Status Tree::recordBeforeFirst(Cursor first, const EntryKey& key, RecordRef* out) const {
  // The entry before is the previous record's last chunk; its first chunk
  // lies at most kMaxChunks - 1 entries further back.
  Status s = stepBack(&first);
  if (s != kOk) return s;
  s = makeRef(first, out);
  if (s != kOk) return s;
  // Leaves out of order would make a walk go round in circles.
  if (compareRecords(out->entryKey(), key) >= 0) return kDamaged;
  const EntryKey previous = out->entryKey();
  for (int steps = 0; steps < kMaxChunks; ++steps) {
    Cursor earlier = first;
    s = stepBack(&earlier);
    if (s == kNotFound) break;
    if (s != kOk) return s;
    EntryView entry;
    s = entryAt(earlier, &entry);
    if (s != kOk) return s;
    if (compareRecords(entry.key, previous) != 0) break;
    first = earlier;
  }
  out->start = first;
  return kOk;
}

Status Tree::readRecord(const RecordRef& ref, void* buffer, int size, RecordRead* out) const {
  auto* to = static_cast<std::uint8_t*>(buffer);
  const int room = buffer == nullptr ? 0 : std::max(size, 0);
  // The first chunk is the entry the record was found at.
  const Cursor& first = ref.start;
  if (first.slot < 0 || first.slot >= first.view.count()) return kDamaged;
  const ParsedNode& node = first.view.parsed();
  const std::uint8_t* e = first.view.entryBytes() + node.offset(first.slot);
  const int keyLength = node.keyLength(first.slot);
  const std::uint8_t chunkByte = e[entryChunkAt(keyLength)];
  if ((chunkByte & kChunkNumberMask) != 0) return kDamaged;
  const int payload = e[0] - keyLength - kEntryOverhead;
  int done = std::min(payload, room);
  if (done > 0) std::memcpy(to, e + entryPayloadAt(keyLength), static_cast<std::size_t>(done));
  if ((chunkByte & kLastChunk) != 0) {
    *out = RecordRead{done, payload, first.leaf, first.slot};
    return kOk;
  }
  return readChunks(ref, to, room, done, out);
}

Status Tree::readChunks(const RecordRef& ref, std::uint8_t* to, int room, int done,
                        RecordRead* out) const {
  EntryView first;
  const Status found = entryAt(ref.start, &first);
  if (found != kOk) return found;
  int total = first.payloadLength;
  const EntryKey id = ref.entryKey();
  Cursor at = ref.start;
  for (int chunk = 1; chunk < kMaxChunks; ++chunk) {
    Status s = stepForward(&at);
    if (s == kNotFound) return kDamaged;
    if (s != kOk) return s;
    EntryView entry;
    s = entryAt(at, &entry);
    if (s != kOk) return s;
    if (compareRecords(entry.key, id) != 0 || entry.key.chunk != chunk) return kDamaged;
    const int take = std::min(entry.payloadLength, room - done);
    if (take > 0) {
      std::memcpy(to + done, entry.payload, static_cast<std::size_t>(take));
      done += take;
    }
    total += entry.payloadLength;
    if (entry.lastChunk()) {
      *out = RecordRead{done, total, at.leaf, at.slot};
      return kOk;
    }
  }
  return kDamaged;
}

Status Tree::walkLeaves(const std::function<Status(int, const NodeView&)>& visit) const {
  Cursor at;
  Status s = descend(SearchKey(EntryKey{0, {}, INT32_MIN, 0}), nullptr, &at);
  if (s != kOk) return s;
  // A sound chain visits each node at most once.
  const int limit = nodeCount();
  for (int steps = 0;; ++steps) {
    if (steps >= limit) return kDamaged;
    s = visit(at.leaf, at.view);
    if (s != kOk) return s;
    const int next = at.view.nextLeaf();
    if (next == kNoNode) return kOk;
    s = loadLeaf(next, &at.view);
    if (s != kOk) return s;
    at.leaf = next;
  }
}

Status Tree::measure(FileUsage* out) const {
  *out = FileUsage{};
  out->nodeCount = nodeCount();
  out->nodesInUse = nextNode();
  out->height = height();
  if (out->height < 1) return kDamaged;
  // The inner levels, one after the other; each node has the level its
  // depth gives it, so the walk ends after `height` levels.
  std::vector<int> level{root()};
  for (int depth = 0; depth + 1 < out->height; ++depth) {
    std::vector<int> below;
    for (int n : level) {
      NodeView view;
      const Status s = loadNode(n, out->height - 1 - depth, &view);
      if (s != kOk) return s;
      if (++out->innerNodes > out->nodeCount) return kDamaged;
      for (int i = -1; i < view.count(); ++i) below.push_back(view.child(i));
    }
    level = std::move(below);
  }
  return walkLeaves([out](int, const NodeView& view) {
    ++out->leaves;
    if (view.count() == 0) ++out->emptyLeaves;
    const int used = view.usedBytes();
    out->leafBytes += used;
    for (int i = 0; i < view.count(); ++i) {
      const EntryView e = view.entry(i);
      const int index = e.key.index >= 1 && e.key.index <= kMaxIndex ? e.key.index : 0;
      FileUsage::Index& counted = out->indexes[static_cast<std::size_t>(index)];
      ++counted.entries;
      counted.bytes += e.rawLength;
      counted.leaves += static_cast<double>(e.rawLength) / used;
    }
    return kOk;
  });
}

// ---- Changing ----

Status Tree::copyNode(int n, Block* out) const {
  const Block* block = nullptr;
  const Status s = pager_->node(n, &block);
  if (s != kOk) return s;
  std::memcpy(out->bytes, block->bytes, kBlockSize);
  return kOk;
}

Status Tree::putNode(int n, const Block& block) {
  Block* target = nullptr;
  const Status s = pager_->writableNode(n, &target);
  if (s != kOk) return s;
  std::memcpy(target->bytes, block.bytes, kBlockSize);
  return kOk;
}

std::vector<std::uint8_t> emptyFileImage() {
  std::vector<std::uint8_t> image(kBlockSize * kEmptyFileBlocks, 0);
  std::uint8_t* h = image.data();
  for (int i = 0; i < 8; ++i) h[kSignatureOffsets[i]] = static_cast<std::uint8_t>(kSignature[i]);
  writeNodeNumber(h + kHdrRoot, 0);
  put16(h + kHdrHeight, 1);
  put16(h + kHdrNextNode, 1);
  put32(h + kHdrNextRecordId, 1);
  // The root and its spare nodes, so that a split of the root finds its new
  // nodes in the file (height + 1 of them).
  put16(h + kHdrNodeCount, kEmptyFileBlocks - 1);
  // The header as the suite writes it for a new file: first with no nodes,
  // then when the spare nodes are appended, then with the root in place.
  put32(h + kHdrChangeCounter, 3);
  Block leaf{};
  writeNode(&leaf, NodeHeader{}, nullptr, 0, 0);
  std::memcpy(image.data() + kBlockSize, leaf.bytes, kBlockSize);
  return image;
}

Status Tree::ensureSpareNodes() {
  const int count = nodeCount();
  const int next = nextNode();
  const int levels = height();
  if (levels < 1) return kDamaged;
  // A split reaching the root takes height + 1 new nodes. Near the limit
  // the file gets what is left; a split that needs more than that fails in
  // allocateNode, and the operation is rolled back.
  const int need = std::min(levels + 1 - (count - next), kMaxNodes - count);
  if (need <= 0) return count - next > 0 ? kOk : kFileFull;
  const int inFile = pager_->nodesInFile();
  if (inFile < count) return kShortRead;
  // Blocks past the header's count that the file already holds are reused
  // as spares; the rest are appended.
  const Block zero{};
  int n = count;
  for (; n < count + need && n < inFile; ++n) {
    const Status s = putNode(n, zero);
    if (s != kOk) return s;
  }
  if (n < count + need) {
    const Status s = pager_->appendZeroNodes(count + need - n);
    if (s != kOk) return s;
  }
  setHeader16(kHdrNodeCount, count + need);
  return kOk;
}

Status Tree::allocateNode(int* n) {
  const int next = nextNode();
  if (next >= nodeCount()) return nodeCount() >= kMaxNodes ? kFileFull : kDamaged;
  if (next >= pager_->nodesInFile()) return kDamaged;
  setHeader16(kHdrNextNode, next + 1);
  *n = next;
  return kOk;
}

Status Tree::insertRecord(const EntryKey& key, const std::uint8_t* data, int length,
                          bool arrival) {
  Placement place;
  if (arrival) {
    place.memory = &ArrivalMemory::of(pager_);
    place.record = recordIdentity(key);
  }
  return forEachChunk(key, data, length,
                      [this, &place](const EntryKey& chunkKey, const std::uint8_t* entry, int bytes) {
                        return insertEntry(chunkKey, entry, bytes, &place);
                      });
}

Status Tree::insertEntry(const EntryKey& key, const std::uint8_t* entry, int entryBytes,
                         Placement* place) {
  std::vector<PathStep> path;
  Cursor found;
  const SearchKey target(key);
  Status s = descend(target, &path, &found);
  if (s != kOk) return s;
  const int leaf = found.leaf;

  Block block;
  s = copyNode(leaf, &block);
  if (s != kOk) return s;
  NodeView view = found.view.over(block);
  const int pos = view.lowerBound(target);
  if (place->memory != nullptr && key.chunk == 0) {
    place->direction = place->memory->arrive(leaf, view, pos);
  }
  PackedEntries packed;
  packed.build(view, pos, entry, entryBytes);
  if (packed.fits(0, packed.count)) {
    writeNode(&block, headerOf(view), packed.bytes, packed.size, packed.count);
    if (place->memory != nullptr) place->memory->remember(leaf, place->record);
    return putNode(leaf, block);
  }

  // Leaves split in the middle, or at the ends of runs shorter than a
  // leaf, would stay about two thirds full: a neighbour with room takes a
  // share instead, as long as one is near. Records that arrive in order at
  // the end of their index split where they arrive, which leaves full
  // leaves behind at less cost.
  if (!path.empty() && !evenSplits() &&
      !(place->direction != Direction::kNone && endsItsIndex(view, packed, pos, place->direction))) {
    bool balanced = false;
    s = balanceLeaves(path.back(), leaf, view, packed, pos, place, &balanced);
    if (s != kOk || balanced) return s;
  }

  // Only a split needs new nodes.
  s = ensureSpareNodes();
  if (s != kOk) return s;
  const int split = leafSplitPoint(packed, pos, place->direction);
  std::uint8_t separator[kMaxEntryBytes];
  int separatorBytes = 0;
  int right = kNoNode;
  s = splitLeaf(leaf, view, packed, split, &right, separator, &separatorBytes);
  if (s != kOk) return s;
  if (place->memory != nullptr) {
    place->memory->split(leaf, right);
    place->memory->remember(pos < split ? leaf : right, place->record);
  }

  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    s = copyNode(step->node, &block);
    if (s != kOk) return s;
    s = view.parse(block);
    if (s != kOk) return s;
    const int at = step->slot + 1;
    packed.build(view, at, separator, separatorBytes);
    if (packed.fits(0, packed.count)) {
      writeNode(&block, headerOf(view), packed.bytes, packed.size, packed.count);
      return putNode(step->node, block);
    }
    const int middle = innerSplitPoint(packed, at, place->direction);
    s = splitInner(step->node, view, packed, middle, separator, &separatorBytes);
    if (s != kOk) return s;
  }

  // The root split: a new root above the old one, one level higher.
  const int oldRoot = root();
  const int levels = height();
  int newRoot = kNoNode;
  s = allocateNode(&newRoot);
  if (s != kOk) return s;
  writeNode(&block, NodeHeader{levels, oldRoot, kNoNode, kNoNode}, separator, separatorBytes, 1);
  s = putNode(newRoot, block);
  if (s != kOk) return s;
  setHeader16(kHdrRoot, newRoot);
  setHeader16(kHdrHeight, levels + 1);
  return kOk;
}

namespace {

// How far from an overfull leaf, in leaves under the same parent, a leaf
// with room is looked for. Spreading over up to five leaves keeps them
// above nine tenths full whatever the order of arrival, at the cost of
// writing those leaves (and their parent) now and then.
constexpr int kBalanceReach = 4;
// A spread that would leave less room than this over all its leaves buys
// too little for its writes: the leaf splits instead.
constexpr int kLeastRoomLeft = kNodeEntrySpace / 8;

// Whether the cuts of a row of entries (`ends[i]`: the bytes of entries 0
// to i-1) give groups that each fit a node.
bool cutsFit(const std::vector<int>& ends, const std::vector<int>& cuts) {
  for (std::size_t g = 0; g + 1 < cuts.size(); ++g) {
    const int from = cuts[g];
    const int to = cuts[g + 1];
    if (to <= from || to - from > kMaxEntriesPerNode ||
        ends[static_cast<std::size_t>(to)] - ends[static_cast<std::size_t>(from)] > kNodeEntrySpace) {
      return false;
    }
  }
  return true;
}

// Where a row of entries cuts into `groups` nodes: cuts[g] is the first
// entry of group g (cuts[0] = 0, cuts[groups] = the entry count). As even
// in bytes as the entries allow; where even cuts leave a group too big,
// every node but the last as full as it goes. False when the entries do
// not fit that many nodes.
bool balancedCuts(const std::vector<int>& ends, int groups, std::vector<int>* cuts) {
  const int n = static_cast<int>(ends.size()) - 1;
  const long total = ends.back();
  cuts->assign(static_cast<std::size_t>(groups + 1), n);
  (*cuts)[0] = 0;
  int cut = 0;
  for (int g = 1; g < groups; ++g) {
    const long target = total * g / groups;
    while (cut < n && ends[static_cast<std::size_t>(cut)] < target) ++cut;
    if (cut > 0 && target - ends[static_cast<std::size_t>(cut - 1)] < ends[static_cast<std::size_t>(cut)] - target) {
      --cut;
    }
    (*cuts)[static_cast<std::size_t>(g)] = cut;
  }
  if (cutsFit(ends, *cuts)) return true;
  cut = 0;
  for (int g = 1; g < groups; ++g) {
    const int from = cut;
    while (cut < n && cut + 1 - from <= kMaxEntriesPerNode &&
           ends[static_cast<std::size_t>(cut + 1)] - ends[static_cast<std::size_t>(from)] <= kNodeEntrySpace) {
      ++cut;
    }
    (*cuts)[static_cast<std::size_t>(g)] = cut;
  }
  return cutsFit(ends, *cuts);
}

}  // namespace

bool Tree::endsItsIndex(const NodeView& view, const PackedEntries& packed, int pos,
                        Direction direction) const {
  const bool up = direction == Direction::kAscending;
  const int beyond = up ? pos + 1 : pos - 1;
  int index = -1;  // of the entry beyond the new one; none at either end of the file
  if (beyond >= 0 && beyond < packed.count) {
    index = packed.entry(beyond)[kEntryIndex];
  } else {
    const int beside = up ? view.nextLeaf() : view.prevLeaf();
    NodeView other;
    if (beside != kNoNode && loadLeaf(beside, &other) == kOk && other.count() > 0) {
      index = other.entryBytes()[other.entryOffset(up ? 0 : other.count() - 1) + kEntryIndex];
    }
  }
  return index != packed.entry(pos)[kEntryIndex];
}

Status Tree::balanceLeaves(const PathStep& step, int leaf, const NodeView& view,
                           const PackedEntries& packed, int pos, Placement* place, bool* balanced) {
  *balanced = false;
  Block parentBlock;
  Status s = copyNode(step.node, &parentBlock);
  if (s != kOk) return s;
  NodeView parent;
  s = parent.parse(parentBlock);
  if (s != kOk) return s;
  // Children are numbered by their place under the parent: 0 is the
  // leftmost child, place p the child of entry p - 1, whose key is the
  // first of that child.
  const int children = parent.count() + 1;
  const int at = step.slot + 1;
  if (parent.child(at - 1) != leaf) return kDamaged;

  std::vector<NodeView> row(static_cast<std::size_t>(2 * kBalanceReach + 1));
  const auto rowAt = [&row](int d) -> NodeView& { return row[static_cast<std::size_t>(d + kBalanceReach)]; };
  std::vector<const std::uint8_t*> entries;
  std::vector<int> ends;
  std::vector<int> cuts;
  int newAt = 0;
  std::uint8_t area[kNodeEntrySpace + kMaxEntryBytes * (kBalanceReach + 1)];
  int used = 0;
  // Spreads the leaves from place `from` to place `to` (the overfull one
  // among them) into entries, cuts and the parent's new entry area; false
  // when they do not fit.
  const auto spread = [&](int from, int to) {
    entries.clear();
    ends.assign(1, 0);
    for (int p = from; p <= to; ++p) {
      if (p == at) {
        newAt = static_cast<int>(entries.size()) + pos;
        for (int i = 0; i < packed.count; ++i) {
          entries.push_back(packed.entry(i));
          ends.push_back(ends.back() + packed.bytesBetween(i, i + 1));
        }
        continue;
      }
      const NodeView& v = rowAt(p - at);
      for (int i = 0; i < v.count(); ++i) {
        entries.push_back(v.entryBytes() + v.entryOffset(i));
        ends.push_back(ends.back() + v.entryOffset(i + 1) - v.entryOffset(i));
      }
    }
    const int groups = to - from + 1;
    if (groups * kNodeEntrySpace - ends.back() < kLeastRoomLeft) return false;
    if (!balancedCuts(ends, groups, &cuts)) return false;
    // The separators of the leaves after the first go into the parent.
    used = parent.entryOffset(from);
    std::memcpy(area, parent.entryBytes(), static_cast<std::size_t>(used));
    for (int g = 1; g < groups; ++g) {
      const std::uint8_t* first = entries[static_cast<std::size_t>(cuts[static_cast<std::size_t>(g)])];
      if (decodeEntry(first).key.key.size() > static_cast<std::size_t>(kMaxKeyLength)) return false;
      used += encodeSeparator(first, parent.child(from + g - 1), area + used);
    }
    const int rest = parent.usedBytes() - parent.entryOffset(to);
    if (used + rest > kNodeEntrySpace) return false;  // no room for the new keys
    std::memcpy(area + used, parent.entryBytes() + parent.entryOffset(to), static_cast<std::size_t>(rest));
    used += rest;
    return true;
  };

  // The nearest leaf with room for a share, right before left at each
  // distance, whose row of leaves takes the entries; the leaves up to it
  // are loaded on the way.
  const int overflow = packed.size - kNodeEntrySpace;
  int from = at;
  int to = at;
  for (int d = 1; d <= kBalanceReach && from == to; ++d) {
    for (const int side : {1, -1}) {
      const int q = at + side * d;
      if (q < 0 || q >= children) continue;
      const int node = parent.child(q - 1);
      NodeView& far = rowAt(side * d);
      s = loadLeaf(node, &far);
      if (s != kOk) return s;
      // The row must be the leaf chain itself.
      const NodeView& nearer = d == 1 ? view : rowAt(side * (d - 1));
      if ((side > 0 ? nearer.nextLeaf() : nearer.prevLeaf()) != node) return kOk;
      if (far.freeBytes() >= overflow && spread(std::min(at, q), std::max(at, q))) {
        from = std::min(at, q);
        to = std::max(at, q);
        break;
      }
    }
  }
  if (from == to) return kOk;
  const int groups = to - from + 1;

  // Every block is built before the first is written: the entries point
  // into the cached leaves.
  std::vector<Block> blocks(static_cast<std::size_t>(groups));
  for (int g = 0; g < groups; ++g) {
    const int first = cuts[static_cast<std::size_t>(g)];
    const int end = cuts[static_cast<std::size_t>(g + 1)];
    std::uint8_t bytes[kNodeEntrySpace];
    int size = 0;
    for (int i = first; i < end; ++i) {
      const int length = ends[static_cast<std::size_t>(i + 1)] - ends[static_cast<std::size_t>(i)];
      std::memcpy(bytes + size, entries[static_cast<std::size_t>(i)], static_cast<std::size_t>(length));
      size += length;
    }
    const int p = from + g;
    writeNode(&blocks[static_cast<std::size_t>(g)], headerOf(p == at ? view : rowAt(p - at)), bytes,
              size, end - first);
  }
  for (int g = 0; g < groups; ++g) {
    s = putNode(parent.child(from + g - 1), blocks[static_cast<std::size_t>(g)]);
    if (s != kOk) return s;
  }
  writeNode(&parentBlock, headerOf(parent), area, used, parent.count());
  s = putNode(step.node, parentBlock);
  if (s != kOk) return s;
  if (place->memory != nullptr) {
    int g = 0;
    while (cuts[static_cast<std::size_t>(g + 1)] <= newAt) ++g;
    place->memory->remember(parent.child(from + g - 1), place->record);
  }
  *balanced = true;
  return kOk;
}

Status Tree::splitLeaf(int leaf, const NodeView& view, const PackedEntries& packed, int split,
                       int* right, std::uint8_t* separator, int* separatorBytes) {
  const int oldNext = view.nextLeaf();
  const int oldPrev = view.prevLeaf();
  if (split < 1) return kDamaged;
  if (decodeEntry(packed.entry(split)).key.key.size() > static_cast<std::size_t>(kMaxKeyLength)) {
    return kDamaged;  // no room for such a key in a parent entry
  }
  if (oldNext != kNoNode) {
    NodeView next;
    const Status s = loadLeaf(oldNext, &next);
    if (s != kOk) return s;
  }
  Status s = allocateNode(right);
  if (s != kOk) return s;

  Block left;
  writeNode(&left, NodeHeader{0, 0, *right, oldPrev}, packed.entry(0), packed.bytesBetween(0, split),
            split);
  Block fresh;
  writeNode(&fresh, NodeHeader{0, 0, oldNext, leaf}, packed.entry(split),
            packed.bytesBetween(split, packed.count), packed.count - split);
  *separatorBytes = encodeSeparator(packed.entry(split), *right, separator);
  s = putNode(leaf, left);
  if (s != kOk) return s;
  s = putNode(*right, fresh);
  if (s != kOk) return s;
  if (oldNext == kNoNode) return kOk;
  Block next;
  s = copyNode(oldNext, &next);
  if (s != kOk) return s;
  writeNodeNumber(next.bytes + kNodePrevLeaf, *right);
  return putNode(oldNext, next);
}

Status Tree::splitInner(int node, const NodeView& view, const PackedEntries& packed, int middle,
                        std::uint8_t* separator, int* separatorBytes) {
  const NodeHeader header = headerOf(view);
  if (middle < 1) return kDamaged;
  const EntryView up = decodeEntry(packed.entry(middle));
  int right = kNoNode;
  Status s = allocateNode(&right);
  if (s != kOk) return s;

  Block left;
  writeNode(&left, header, packed.entry(0), packed.bytesBetween(0, middle), middle);
  Block fresh;
  writeNode(&fresh, NodeHeader{header.level, readNodeNumber(up.payload), kNoNode, kNoNode},
            packed.entry(middle + 1), packed.bytesBetween(middle + 1, packed.count),
            packed.count - middle - 1);
  *separatorBytes = encodeSeparator(packed.entry(middle), right, separator);
  s = putNode(node, left);
  if (s != kOk) return s;
  return putNode(right, fresh);
}

Status Tree::eraseRecord(const EntryKey& key) {
  bool erased = false;
  // Each round removes the record's entries from one leaf; a record spans
  // at most as many leaves as it has chunks.
  for (int round = 0; round < kMaxChunks; ++round) {
    Cursor at;
    Status s = seek(key, &at);
    if (s == kNotFound) break;
    if (s != kOk) return s;
    Block block;
    s = copyNode(at.leaf, &block);
    if (s != kOk) return s;
    const NodeView view = at.view.over(block);
    int end = at.slot;
    while (end < view.count() && compareRecords(view.entry(end).key, key) == 0) ++end;
    if (end == at.slot) break;
    erased = true;
    const bool last = view.entry(end - 1).lastChunk();
    const int from = view.entryOffset(at.slot);
    const int to = view.entryOffset(end);
    const int used = view.usedBytes();
    std::uint8_t rest[kNodeEntrySpace];
    std::memcpy(rest, view.entryBytes(), static_cast<std::size_t>(from));
    std::memcpy(rest + from, view.entryBytes() + to, static_cast<std::size_t>(used - to));
    const int count = view.count() - (end - at.slot);
    writeNode(&block, headerOf(view), rest, used - (to - from), count);
    s = putNode(at.leaf, block);
    if (s != kOk) return s;
    if (last) return kOk;
  }
  return erased ? kOk : kNotFound;
}

}  // namespace kf
