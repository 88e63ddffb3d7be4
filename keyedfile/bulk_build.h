// Building a keyed file whole, bottom up from its entries in order.
//
// Entries that are all known beforehand need no insertions: they fill one
// leaf after the other, each as full as the format allows (1012 bytes or
// 150 entries), and each inner level is built the same way over the level
// below, until one node is left, the root. The image is laid out as
//
//   block 0        the header (root, height, next node, node count, next
//                  record id and change counter as given) and whatever
//                  else block 0 of the file held
//   nodes 0 ...    the leaves, left to right, linked both ways
//   then           each inner level, bottom up, the root last
//   then           height + 1 spare nodes (zero blocks), as far as the
//                  node limit allows, as a new file has them
//
// Two uses: a file filled from nothing (createFileWith, for fle load into a
// new file and suite init) and the compaction of a file whose leaves
// deletions and splits left part empty (compact.h).
#ifndef KEYEDFILE_BULK_BUILD_H_
#define KEYEDFILE_BULK_BUILD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "keyedfile/node.h"
#include "keyedfile/pager.h"

namespace kf {

class ImageBuilder {
 public:
  // Block 0 starts as a new file's: the signature letters, zeros elsewhere.
  ImageBuilder();

  // Block 0 of the image is `block0` (kBlockSize bytes); finish() sets the
  // header fields the tree keeps and leaves every other byte as given.
  void setBlockZero(const std::uint8_t* block0);
  // Appends the well-formed entry at `entry` (its bytes from the length
  // byte on). kDamaged when it does not sort after the entry before it,
  // kFileFull when the leaves alone would pass the node limit.
  [[nodiscard]] Status add(const std::uint8_t* entry, int bytes);
  // The whole file: the inner levels over the leaves, the spare nodes and
  // block 0 with the header. kFileFull when the tree needs more nodes than
  // the format can address.
  [[nodiscard]] Status finish(std::int32_t nextRecordId, std::uint32_t changeCounter,
                              std::vector<std::uint8_t>* image);

 private:
  struct Level {
    std::vector<Block> nodes;
    // For each node, the entry its parent leads to it by: the first entry
    // of the subtree (a leaf's first entry, an inner node's leftmost one).
    std::vector<std::vector<std::uint8_t>> firsts;
  };

  void closeLeaf();
  // Builds the inner level over `below`, whose first node is node `first`.
  [[nodiscard]] Status buildLevel(const Level& below, int first, int level, Level* out) const;

  Block blockZero_{};
  Level leaves_;
  std::uint8_t leaf_[kNodeEntrySpace];  // the leaf being filled
  int leafBytes_ = 0;
  int leafCount_ = 0;
  std::vector<std::uint8_t> last_;  // the entry added last
};

// A record to put into a new file.
struct BulkRecord {
  int index = 0;
  std::string key;
  std::int32_t recordId = 0;
  std::string data;

  bool operator==(const BulkRecord&) const = default;
};

// Makes a new keyed file at `path` holding `records` (given in any order)
// with `nextRecordId` as the header's next record id, as create() makes a
// file: whole or not at all, through the default environment. Returns 0;
// kExists when `path` names a file; kBadArgument for a record whose index,
// key or data length the format refuses; kNotFound (as add gives it) for a
// second record with the same index, key and record id; kFileFull when the
// records need more nodes than the format can address; or an I/O status.
// On a refused record `*refused` (when given) is its place in `records`.
// Nothing is made unless the result is 0.
[[nodiscard]] Status createFileWith(const std::string& path, const std::vector<BulkRecord>& records,
                                    std::int32_t nextRecordId, std::size_t* refused = nullptr);

}  // namespace kf

#endif  // KEYEDFILE_BULK_BUILD_H_
