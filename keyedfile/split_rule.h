// Where an overfull node splits: the rule that decides how full the leaves
// stay behind.
//
// The format leaves the split point to each program. Splitting in the
// middle suits records that arrive in random order: both halves then fill
// up again. It wastes half of every leaf when records arrive one after
// another, as they do in most of the suite's files: record ids that only
// grow under an empty key in the middle of a file (the transaction file's
// index 1, followed by its index 3), or many runs of keys that each grow at
// their own end (index 3: property, account and date, the runs of the
// properties and accounts interleaving). A leaf split in the middle there
// is never filled again.
//
// So the tree remembers, for each leaf, the last records that arrived in
// it (ArrivalMemory, kept by the process for as long as it has the file
// open and never written into the file). A record arrives in order when the
// entry right before its place is one of them (ascending), or the entry
// right after it (descending). Once kMinStreak arrivals in a row came in
// order in the same direction, an overfull leaf splits at the insertion
// point. Ascending, the new record stays as the last entry of its leaf,
// where its successors will go, and the entries after it move to the new
// leaf: the run then fills its leaf to the end, and each time it overflows
// again the full leaf stays behind and the run goes on in a new one.
// Descending is the mirror image. When the last entry of the leaf is the
// new one, it starts the new leaf alone. Anything else keeps the split in
// the middle. A record that lands at the very end of the file, or at its
// very start, counts as in order at once, as no record can come between.
//
// The memory is short (kRecall records) and the streak long so that random
// arrivals, which land next to a recent one now and then, keep splitting
// in the middle: with records of about 100 bytes a leaf holds eight, and a
// longer memory or a shorter streak let chance runs split leaves unevenly.
//
// Runs shorter than a leaf gain nothing from where a leaf splits: every
// leaf holding the ends of several runs keeps taking records, whatever the
// split, and ends about two thirds full, as leaves do under random
// arrivals. So before any split the tree first looks for a leaf with room
// among the few next to the full one under the same parent, and spreads
// the entries evenly over the leaves up to it (Tree::balanceLeaves): a
// split then happens only once a whole neighbourhood is full, and leaves
// stay above nine tenths full in every pattern, at the cost of writing a
// few leaves and their parent now and then.
//
// Inner nodes follow the direction of the leaf split that reached them.
// Only arrivals teach the memory: a record rewritten in place of another
// (replace, store) splits in the middle, and changes nothing remembered.
#ifndef KEYEDFILE_SPLIT_RULE_H_
#define KEYEDFILE_SPLIT_RULE_H_

#include <array>
#include <cstdint>
#include <unordered_map>

#include "keyedfile/node.h"
#include "keyedfile/pager.h"

namespace kf {

enum class Direction : std::uint8_t { kNone, kAscending, kDescending };

// How many records of each leaf the memory keeps.
inline constexpr int kRecall = 2;
// How many arrivals in a row must follow one another before a split
// follows them.
inline constexpr int kMinStreak = 6;

// The identity of the record an entry belongs to: a hash of its index, key
// and record id (0 is never given out, so it can mean "none").
std::uint64_t recordIdentity(const EntryKey& key);

class ArrivalMemory : public FileMemo {
 public:
  // The memory of `pager`'s file, made on first use.
  static ArrivalMemory& of(Pager* pager);

  // A record arrives at entry position `pos` of `leaf` (`view` its parsed
  // content before the arrival). Counts the
  // arrival and returns the direction a split of the leaf should follow
  // now: kNone unless recent arrivals came in order.
  Direction arrive(int leaf, const NodeView& view, int pos);
  // The record now lies in `leaf`.
  void remember(int leaf, std::uint64_t record);
  // `from` split and `to` took part of its entries: `to` starts with what
  // `from` remembered, as the records remembered may now lie in either.
  void split(int from, int to);

 private:
  struct Leaf {
    std::array<std::uint64_t, kRecall> recent{};
    int next = 0;  // where the next record remembered goes in `recent`
    Direction direction = Direction::kNone;
    int streak = 0;  // arrivals in a row that came in order in `direction`
  };

  bool recalls(const Leaf& leaf, std::uint64_t record) const;

  std::unordered_map<int, Leaf> leaves_;
};

// For the engine benchmark's comparison: with `even`, every split is in the
// middle again except that of a record placed after the last one of the
// file, which starts a new leaf alone, as the engine split before this
// rule. Not for the programs.
void useEvenSplits(bool even);
bool evenSplits();

// The first entry of the new right leaf when the packed entries of an
// overfull leaf (the new one at `pos`) split, arrivals coming in
// `direction`; -1 when no split gives two nodes that fit.
int leafSplitPoint(const PackedEntries& packed, int pos, Direction direction);
// The entry of an overfull inner node that moves up (the new one at
// `pos`); -1 when none fits.
int innerSplitPoint(const PackedEntries& packed, int pos, Direction direction);

}  // namespace kf

#endif  // KEYEDFILE_SPLIT_RULE_H_
