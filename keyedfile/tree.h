// The B+tree of one keyed file, on top of its Pager.
//
// All indexes share one tree; an entry's place is (index, key, record id,
// chunk number), and a record is the run of its chunk entries in the leaves
// (it may continue into the next leaf). Reading follows the rules every
// program of the suite uses: descend from the root, take the first entry at
// or after the key in the leaf, and continue along the leaf chain past empty
// leaves. Every descent is bounded by the header's height and every walk
// along the chain by its node count, so a damaged file gives kDamaged,
// never a hang.
//
// The changing operations must run between Pager::begin() and commit(); on
// any failure the caller rolls the pager back, so a half-done change never
// reaches the file. They never release nodes: deletions may leave empty
// leaves in the chain, which only a compaction gives back (compact.h).
// Where an overfull node splits is the split rule's (split_rule.h); spare
// nodes are made only when a node must split.
#ifndef KEYEDFILE_TREE_H_
#define KEYEDFILE_TREE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/node.h"
#include "keyedfile/pager.h"
#include "keyedfile/split_rule.h"

namespace kf {

// An entry in the leaf level: entry `slot` of leaf `leaf`, with the leaf
// parsed. A cursor past the last entry of the tree keeps the last leaf it
// looked at, with slot equal to that leaf's entry count. The view is valid
// until the pager's blocks change; only leaf and slot outlast that.
struct Cursor {
  int leaf = kNoNode;
  int slot = 0;
  NodeView view;
};

// A record found in the tree: its identity and the cursor at its first
// chunk entry. The key lies in the cursor's block: valid as long as the
// cursor's view.
struct RecordRef {
  int index = 0;
  std::string_view key;
  std::int32_t recordId = 0;
  Cursor start;

  EntryKey entryKey() const { return EntryKey{index, key, recordId, 0}; }
};

// What readRecord read.
struct RecordRead {
  int copied = 0;    // data bytes copied
  int length = 0;    // the record's full data length
  int lastLeaf = 0;  // where its last chunk is
  int lastSlot = 0;
};

// Blocks of a new empty file: block 0, the root leaf and two spare nodes.
inline constexpr int kEmptyFileBlocks = 4;

// The bytes of a new empty file: the header with root 0, height 1, next
// node 1, next record id 1, three nodes and change counter 3; node 0 an
// empty leaf; nodes 1 and 2 zero.
std::vector<std::uint8_t> emptyFileImage();

class Tree {
 public:
  // The pager must outlive the tree. Nodes are read through the parsed
  // forms the pager keeps beside its committed blocks; a node the current
  // operation has changed is parsed afresh.
  explicit Tree(Pager* pager) : pager_(pager) {}

  // Header fields as they stand now.
  int root() const;
  int height() const;
  int nextNode() const;
  int nodeCount() const;
  std::int32_t nextRecordId() const;

  // Checks an opened file's header against the file: the signature
  // (kBadSignature), a root, next node or node count past what node
  // numbers can address (kTooManyNodes), and a node count or root beyond
  // the file's end (kShortRead).
  [[nodiscard]] Status checkHeader() const;

  // The first record at or after `target` (chunk number ignored) anywhere in
  // the tree; kNotFound when there is none.
  [[nodiscard]] Status recordAtOrAfter(const EntryKey& target, RecordRef* out) const;
  // The first record after the record `key` names; kNotFound at the end.
  [[nodiscard]] Status recordAfter(const EntryKey& key, RecordRef* out) const;
  // The last record before the record `key` names; kNotFound at the start.
  [[nodiscard]] Status recordBefore(const EntryKey& key, RecordRef* out) const;
  // Copies at most `size` data bytes (none when buffer is null or size 0) of
  // the record starting at `ref`. kDamaged when its chunks are not 0, 1, 2
  // ... with bit 7 on the last.
  [[nodiscard]] Status readRecord(const RecordRef& ref, void* buffer, int size,
                                  RecordRead* out) const;

  // Cursors kept from an earlier read, while the pager's version shows no
  // change since: `at` is set at entry `slot` of leaf `leaf`, which holds a
  // chunk of the record `key` as it did then (checked in debug builds);
  // false when the leaf cannot be read or has no such entry.
  bool holds(int leaf, int slot, const EntryKey& key, Cursor* at) const;
  // The record after the one whose last chunk `out->start` is on, with the
  // cursor moved to its first chunk; kNotFound at the end.
  [[nodiscard]] Status recordAfterLast(RecordRef* out) const;
  // The short way on from a position kept while the pager's version shows
  // no change: when the entry after entry `slot` of leaf `leaf` (in it or
  // first in the next leaf, both cached) is a record of one chunk under
  // `index`, in order after the entry at the position, reads it as
  // readRecord does and sets `out` and `read`. Otherwise false, having
  // changed nothing: the caller takes the long way (recordAfterLast), which
  // also handles every damage.
  bool readNextShort(int index, int leaf, int slot, void* buffer, int size, RecordRef* out,
                     RecordRead* read) const;
  // The record before the place `first` (the first chunk of the record
  // `key`, or the end of the tree); kNotFound at the start.
  [[nodiscard]] Status recordBeforeFirst(Cursor first, const EntryKey& key, RecordRef* out) const;

  // Adds the record's chunk entries; the record must not exist yet.
  // `arrival`: the record is new to the file (an add), and where it lands
  // teaches the split rule (split_rule.h); else it takes the place of one
  // just erased. Spare nodes are made only when a node must split, so an
  // entry that fits its leaf goes in even at the node limit; kFileFull
  // when a split would need more than kMaxNodes nodes.
  [[nodiscard]] Status insertRecord(const EntryKey& key, const std::uint8_t* data, int length,
                                    bool arrival);
  // Removes every chunk entry of the record; kNotFound when it is absent.
  [[nodiscard]] Status eraseRecord(const EntryKey& key);
  // Sets the header's next record id.
  void setNextRecordId(std::int32_t id);

  // Walks every inner node from the root and every leaf along the chain
  // from the leftmost one; kDamaged when the tree is broken on the way.
  [[nodiscard]] Status measure(FileUsage* out) const;
  // Calls visit(leaf, view) for every leaf along the chain, from the one a
  // descent to the start of the tree reaches; stops at the first status
  // other than 0 and returns it. kDamaged when the chain holds more leaves
  // than the file has nodes.
  [[nodiscard]] Status walkLeaves(const std::function<Status(int, const NodeView&)>& visit) const;

 private:
  struct PathStep {
    int node;
    int slot;  // the entry whose child was followed, -1 for the leftmost child
  };
  // How the chunk entries of one record are placed.
  struct Placement {
    ArrivalMemory* memory = nullptr;  // set when the record arrives
    Direction direction = Direction::kNone;  // the split rule's, from the first chunk
    std::uint64_t record = 0;                // the record's identity
  };

  // Node n in `view`, parsed; kDamaged unless it has the expected level.
  [[nodiscard]] Status loadNode(int n, int expectedLevel, NodeView* view) const;
  [[nodiscard]] Status loadLeaf(int n, NodeView* view) const;
  // loadNode for a node without a memo the pager can give at once.
  [[nodiscard]] Status loadUncached(int n, NodeView* view) const;
  // Descends to the leaf for `target`, recording the inner nodes passed,
  // and leaves the leaf parsed in `leaf`.
  [[nodiscard]] Status descend(const SearchKey& target, std::vector<PathStep>* path,
                               Cursor* leaf) const;
  // Cursor at the first entry at or after the first chunk of the record
  // `key` names; kNotFound, with the cursor past the end, when none.
  [[nodiscard]] Status seek(const EntryKey& key, Cursor* at) const;
  [[nodiscard]] Status seek(const SearchKey& target, Cursor* at) const;
  // The first entry of the leaves after the cursor's leaf along the chain;
  // at the end, kNotFound with the cursor past the last leaf's entries.
  [[nodiscard]] Status walkRight(Cursor* at) const;
  // The last entry of the leaves before the cursor's leaf; kNotFound at
  // the start.
  [[nodiscard]] Status walkLeft(Cursor* at) const;
  // Moves to the next or the previous entry; kNotFound at either end.
  [[nodiscard]] Status stepForward(Cursor* at) const;
  [[nodiscard]] Status stepBack(Cursor* at) const;
  // The entry under the cursor; kDamaged when it is past its leaf's end.
  [[nodiscard]] Status entryAt(const Cursor& at, EntryView* entry) const;
  [[nodiscard]] Status makeRef(const Cursor& at, RecordRef* out) const;
  // kOk when the record `next` sorts after the entry `slot` of `view`,
  // else kDamaged.
  [[nodiscard]] Status follows(const NodeView& view, int slot, const RecordRef& next) const;
  // readRecord from the second chunk on, `done` bytes of the first copied.
  [[nodiscard]] Status readChunks(const RecordRef& ref, std::uint8_t* to, int room, int done,
                                  RecordRead* out) const;

  [[nodiscard]] Status ensureSpareNodes();
  [[nodiscard]] Status allocateNode(int* n);
  [[nodiscard]] Status copyNode(int n, Block* out) const;
  [[nodiscard]] Status putNode(int n, const Block& block);
  [[nodiscard]] Status insertEntry(const EntryKey& key, const std::uint8_t* entry, int entryBytes,
                                   Placement* place);
  // Splits the overfull leaf at entry `split` of `packed` into it and a new
  // right neighbour `*right`; `separator` gets the parent entry for it.
  // Whether the new entry at `pos` of an overfull leaf (`packed`, `view`
  // before it), its records arriving in `direction`, is the last of its
  // index that way: the entry beyond it, in the leaf or the next one, is of
  // another index, or there is none.
  bool endsItsIndex(const NodeView& view, const PackedEntries& packed, int pos,
                    Direction direction) const;
  // Before an overfull leaf splits: when a leaf under the same parent at
  // most kBalanceReach leaves away has room, spreads the entries of the
  // overfull leaf (`packed`, with the new one) and of the leaves up to that
  // one evenly over them and sets the parent's separators between them. No
  // node is added. `*balanced` is false, with nothing written, when no
  // such spread fits (the leaf then splits).
  [[nodiscard]] Status balanceLeaves(const PathStep& parent, int leaf, const NodeView& view,
                                     const PackedEntries& packed, int pos, Placement* place,
                                     bool* balanced);
  [[nodiscard]] Status splitLeaf(int leaf, const NodeView& view, const PackedEntries& packed,
                                 int split, int* right, std::uint8_t* separator,
                                 int* separatorBytes);
  // Splits the overfull inner node; its entry `middle` moves up as
  // `separator`.
  [[nodiscard]] Status splitInner(int node, const NodeView& view, const PackedEntries& packed,
                                  int middle, std::uint8_t* separator, int* separatorBytes);
  void setHeader16(int offset, int value);

  Pager* pager_;
};

}  // namespace kf

#endif  // KEYEDFILE_TREE_H_
