#include "keyedfile/split_rule.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace kf {

namespace {

bool gEvenSplits = false;

// The split point s in [lo, hi] that leaves entries [0, s) and
// [s + gap, count) each fitting one node with the bytes most evenly shared;
// -1 when there is none. gap is 1 for inner nodes, whose entry s moves up.
int evenSplit(const PackedEntries& packed, int lo, int hi, int gap) {
  int best = -1;
  int bestLarger = INT_MAX;
  for (int s = lo; s <= hi; ++s) {
    if (!packed.fits(0, s) || !packed.fits(s + gap, packed.count)) continue;
    const int larger = std::max(packed.bytesBetween(0, s), packed.bytesBetween(s + gap, packed.count));
    if (larger < bestLarger) {
      bestLarger = larger;
      best = s;
    }
  }
  return best;
}

// The first of `candidates` within [lo, hi] that leaves both sides fitting.
int firstThatFits(const PackedEntries& packed, std::initializer_list<int> candidates, int lo, int hi,
                  int gap) {
  for (int s : candidates) {
    if (s >= lo && s <= hi && packed.fits(0, s) && packed.fits(s + gap, packed.count)) return s;
  }
  return -1;
}

}  // namespace

std::uint64_t recordIdentity(const EntryKey& key) {
  // FNV-1a over the index, the key bytes and the record id.
  std::uint64_t h = 14695981039346656037ULL;
  auto mix = [&h](std::uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ULL;
  };
  mix(static_cast<std::uint8_t>(key.index));
  for (char c : key.key) mix(static_cast<std::uint8_t>(c));
  const auto id = static_cast<std::uint32_t>(key.recordId);
  for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(id >> (8 * i)));
  return h == 0 ? 1 : h;
}

ArrivalMemory& ArrivalMemory::of(Pager* pager) {
  std::unique_ptr<FileMemo>& memo = pager->fileMemo();
  if (!memo) memo = std::make_unique<ArrivalMemory>();
  // Only the tree fills a pager's file memo.
  return static_cast<ArrivalMemory&>(*memo);
}

bool ArrivalMemory::recalls(const Leaf& leaf, std::uint64_t record) const {
  return std::find(leaf.recent.begin(), leaf.recent.end(), record) != leaf.recent.end();
}

Direction ArrivalMemory::arrive(int leaf, const NodeView& view, int pos) {
  Leaf& memory = leaves_[leaf];
  // Nothing can arrive between the last entry of the file and a record
  // placed after it, nor before the first one.
  const bool atEnd = pos == view.count() && view.nextLeaf() == kNoNode;
  const bool atStart = pos == 0 && view.count() > 0 && view.prevLeaf() == kNoNode;
  Direction now = Direction::kNone;
  if (atEnd || (pos > 0 && recalls(memory, recordIdentity(view.entry(pos - 1).key)))) {
    now = Direction::kAscending;
  } else if (atStart ||
             (pos < view.count() && recalls(memory, recordIdentity(view.entry(pos).key)))) {
    now = Direction::kDescending;
  }
  if (now != Direction::kNone && now == memory.direction) {
    ++memory.streak;
  } else {
    memory.direction = now;
    memory.streak = now == Direction::kNone ? 0 : 1;
  }
  if (gEvenSplits) return atEnd ? Direction::kAscending : Direction::kNone;
  if (atEnd || atStart) return now;
  return memory.streak >= kMinStreak ? memory.direction : Direction::kNone;
}

void ArrivalMemory::remember(int leaf, std::uint64_t record) {
  Leaf& memory = leaves_[leaf];
  if (recalls(memory, record)) return;
  memory.recent[static_cast<std::size_t>(memory.next)] = record;
  memory.next = (memory.next + 1) % kRecall;
}

void ArrivalMemory::split(int from, int to) {
  auto it = leaves_.find(from);
  if (it == leaves_.end()) return;
  const Leaf copy = it->second;
  leaves_[to] = copy;
}

int leafSplitPoint(const PackedEntries& packed, int pos, Direction direction) {
  const int last = packed.count - 1;
  int s = -1;
  // In order, the records on the far side of the new one go to a node of
  // their own, and the new one stays at the edge of the node its
  // successors will reach: after it ascending, before it descending.
  if (direction == Direction::kAscending) s = firstThatFits(packed, {pos + 1, pos}, 1, last, 0);
  if (direction == Direction::kDescending) s = firstThatFits(packed, {pos, pos + 1}, 1, last, 0);
  return s >= 0 ? s : evenSplit(packed, 1, last, 0);
}

void useEvenSplits(bool even) { gEvenSplits = even; }
bool evenSplits() { return gEvenSplits; }

int innerSplitPoint(const PackedEntries& packed, int pos, Direction direction) {
  const int last = packed.count - 2;
  int s = -1;
  if (gEvenSplits) direction = Direction::kNone;
  if (direction == Direction::kAscending) {
    s = firstThatFits(packed, {pos + 1, pos, pos - 1}, 1, last, 1);
  }
  if (direction == Direction::kDescending) {
    s = firstThatFits(packed, {pos - 1, pos, pos + 1}, 1, last, 1);
  }
  return s >= 0 ? s : evenSplit(packed, 1, last, 1);
}

}  // namespace kf
