/*
 * Checks the bytes of a keyed file against its format and reports what breaks it, without changing
 * anything. The file is read whole into memory, then the header is checked, since its root, height
 * and node counts steer everything after it. A descent from the root follows, handing each child
 * the key range its parent's separators allow and gathering the leaves in tree order. The passes
 * for an unfinished last record and for the leaf links use what that descent gathered, so they
 * must come after it. Problems go into the caller's report until its limit stops the check.
 */
#include "keyedfile/verify.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/node.h"

namespace kf {

namespace {

// Deeper than any tree of at most 32,767 nodes can be.
constexpr int kMaxLevels = 64;

// An entry's place, owning its key text (the bounds outlive the node view).
struct Place {
  int index = 0;
  std::string key;
  std::int32_t recordId = 0;
  int chunk = 0;

  static Place of(const EntryKey& k) { return Place{k.index, std::string(k.key), k.recordId, k.chunk}; }
  // The returned key refers to this Place's own string, so it must not be used after the Place is
  // gone or changed.
  EntryKey view() const { return EntryKey{index, key, recordId, chunk}; }
};

// Makes a key readable in a message: printable ASCII stays as it is, other bytes become hex, so
// byte 7 prints as \x07. The loop variable is unsigned, so bytes from 0x80 up do not turn negative
// in the range test.
std::string describe(const EntryKey& k) {
  std::string s = "(index " + std::to_string(k.index) + ", key \"";
  for (unsigned char c : k.key) {
    if (c >= 0x20 && c < 0x7f) {
      s += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    }
  }
  return s + "\", id " + std::to_string(k.recordId) + ", chunk " + std::to_string(k.chunk) + ")";
}

class Checker {
 public:
  Checker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Meant for one run per Checker: the leaves and the previous entry gathered here are not cleared
  // at the start. A header that cannot steer a walk, or a root or height out of range, ends the
  // check early.
  void run(VerifyReport* report) {
    report_ = report;
    if (!checkHeader()) return;
    visited_.assign(static_cast<std::size_t>(nodeCount_), false);
    if (root_ < 0 || root_ >= nodeCount_) {
      add(-1, "root node " + std::to_string(root_) + " is outside the file");
      return;
    }
    if (height_ < 1) {
      add(-1, "height " + std::to_string(height_) + " is below 1");
      return;
    }
    visit(-1, root_, 0, std::nullopt, std::nullopt);
    if (!stopped_) finishRecords();
    if (!stopped_) checkChain();
    if (!stopped_) checkSpareNodes();
  }

 private:
  // The last slot of the list is kept for the notice that the check stopped. With a limit of 3,
  // two problems are stored and the third call stores the notice instead of its own text. Node -1
  // stands for the file as a whole.
  void add(int node, std::string text) {
    if (stopped_) return;
    if (report_->problems.size() + 1 >= kMaxProblems) {
      report_->problems.push_back(Problem{node, "too many problems; the check stopped here"});
      stopped_ = true;
      return;
    }
    report_->problems.push_back(Problem{node, std::move(text)});
  }

  // Returns false when the header gives no usable basis for a walk. Lesser faults are reported and
  // the walk still goes ahead.
  bool checkHeader() {
    if (size_ < static_cast<std::size_t>(kHeaderSize)) {
      add(-1, "the file is shorter than its 28-byte header");
      return false;
    }
    bool signature = true;
    for (int i = 0; i < 8; ++i) {
      if (data_[kSignatureOffsets[i]] != static_cast<std::uint8_t>(kSignature[i])) signature = false;
    }
    if (!signature) {
      add(-1, "the signature letters are not V, A, L, I, D, A, T, E");
      return false;
    }
    root_ = readNodeNumber(data_ + kHdrRoot);
    height_ = get16(data_ + kHdrHeight);
    nextNode_ = get16(data_ + kHdrNextNode);
    nodeCount_ = get16(data_ + kHdrNodeCount);
    // Such a file comes from a program that took node numbers as unsigned:
    // every node number past the limit reads as a negative one here, so a
    // walk would only report problems it made up.
    const int root = get16(data_ + kHdrRoot);
    if (nodeCount_ > kMaxNodes || nextNode_ > kMaxNodes || root > kMaxNodes) {
      add(-1, "the header counts more nodes than the format can address (node count " +
                  std::to_string(nodeCount_) + ", next node " + std::to_string(nextNode_) +
                  ", root " + std::to_string(root) + "; at most 32,767)");
      return false;
    }
    // The first block holds the header, so a file of 3 blocks has room for 2 nodes. The test for 0
    // blocks keeps the subtraction from wrapping round.
    const std::size_t blocks = size_ / kBlockSize;
    if (size_ % kBlockSize != 0) add(-1, "the file length is not a whole number of blocks");
    const std::size_t inFile = blocks == 0 ? 0 : blocks - 1;
    if (static_cast<std::size_t>(nodeCount_) > inFile) {
      add(-1, "the header counts " + std::to_string(nodeCount_) + " nodes, the file holds " +
                  std::to_string(inFile));
      // Lowered to what the file really holds, because block() does no bounds check and later code
      // trusts this count to stay inside the buffer.
      nodeCount_ = static_cast<int>(inFile);
    }
    if (nextNode_ > nodeCount_) {
      add(-1, "next node " + std::to_string(nextNode_) + " is past the node count");
    }
    return true;
  }

  // Node 0 starts one block into the file, after the header block. The caller must have checked
  // that n is from 0 up to, but not including, nodeCount_.
  const Block& block(int n) const {
    return *reinterpret_cast<const Block*>(data_ + static_cast<std::size_t>(kBlockSize) * (n + 1));
  }

  // Checks node n, reached from `parent`, whose entries must lie in
  // [lower, upper), and the subtree below it.
  void visit(int parent, int n, int depth, const std::optional<Place>& lower,
             const std::optional<Place>& upper) {
    if (stopped_) return;
    if (n < 0 || n >= nodeCount_) {
      add(parent, "child node " + std::to_string(n) + " is outside the file");
      return;
    }
    // Stops at a node already seen, so a child link that leads back up cannot recurse forever, and
    // a subtree shared by two parents is not walked twice.
    if (visited_[static_cast<std::size_t>(n)]) {
      add(parent, "node " + std::to_string(n) + " is reached a second time");
      return;
    }
    visited_[static_cast<std::size_t>(n)] = true;
    // The height comes from the file and may be far too large, so kMaxLevels bounds the recursion
    // on its own.
    if (depth >= height_ || depth >= kMaxLevels) {
      add(n, "the descent is deeper than the height " + std::to_string(height_));
      return;
    }
    NodeView view;
    if (view.parse(block(n)) != kOk) {
      add(n, view.damage());
      return;
    }
    // Levels count up from the leaves: at height 3 the root, at depth 0, must have level 2, and a
    // node at depth 2 must be a leaf with level 0.
    const int expected = height_ - 1 - depth;
    if (view.level() != expected) {
      add(n, "level " + std::to_string(view.level()) + " where the height gives " +
                 std::to_string(expected));
      return;
    }
    if (view.storedFreeBytes() != view.freeBytes()) {
      add(n, "free bytes " + std::to_string(view.storedFreeBytes()) + ", the entries leave " +
                 std::to_string(view.freeBytes()));
    }
    checkEntries(n, view, lower, upper);
    if (view.isLeaf()) {
      if (view.leftChild() != 0) {
        add(n, "a leaf with leftmost child " + std::to_string(view.leftChild()) + " instead of 0");
      }
      // Children are visited left to right, so the leaves are appended in tree order, which
      // checkChain relies on.
      leaves_.push_back(LeafLinks{n, view.prevLeaf(), view.nextLeaf()});
      for (int i = 0; i < view.count(); ++i) checkRecordEntry(n, view.entry(i));
      return;
    }
    // The separators become the children's bounds.
    std::vector<Place> separators;
    std::vector<int> children;
    separators.reserve(static_cast<std::size_t>(view.count()));
    for (int i = 0; i < view.count(); ++i) {
      separators.push_back(Place::of(view.entry(i).key));
      children.push_back(view.child(i));
    }
    std::optional<Place> low = lower;
    // Step -1 is the leftmost child, which has no separator of its own. With separators 10 and 20,
    // the leftmost child gets [lower, 10), the next [10, 20) and the last [20, upper).
    for (int i = -1; i < view.count() && !stopped_; ++i) {
      const int child = i < 0 ? view.leftChild() : children[static_cast<std::size_t>(i)];
      if (i >= 0) low = separators[static_cast<std::size_t>(i)];
      const std::optional<Place> high =
          i + 1 < view.count() ? std::optional<Place>(separators[static_cast<std::size_t>(i + 1)]) : upper;
      visit(n, child, depth + 1, low, high);
    }
  }

  void checkEntries(int n, const NodeView& view, const std::optional<Place>& lower,
                    const std::optional<Place>& upper) {
    for (int i = 0; i < view.count(); ++i) {
      const EntryKey k = view.entry(i).key;
      if (k.index < 1 || k.index > kMaxIndex) {
        add(n, "index number " + std::to_string(k.index) + " outside 1 to 20 in " + describe(k));
      }
      if (k.key.size() > static_cast<std::size_t>(kMaxKeyLength)) {
        add(n, "a key of " + std::to_string(k.key.size()) + " bytes in " + describe(k));
      }
      if (i > 0 && compareEntryKeys(view.entry(i - 1).key, k) >= 0) {
        add(n, "entry " + describe(k) + " is not after the one before it");
      }
      // The lower bound is inclusive: an entry equal to a separator belongs to the child on its
      // right, and the same entry in the child on its left fails the upper test.
      if (lower && compareEntryKeys(k, lower->view()) < 0) {
        add(n, "entry " + describe(k) + " sorts before the separator " + describe(lower->view()) +
                   " of its parent");
      }
      if (upper && compareEntryKeys(k, upper->view()) >= 0) {
        add(n, "entry " + describe(k) + " is not before the next separator " +
                   describe(upper->view()) + " of its parent");
      }
    }
  }

  // The leaf entries in tree order: global order, chunk sequences, sizes.
  void checkRecordEntry(int n, const EntryView& e) {
    const int limit = maxChunkData(static_cast<int>(e.key.key.size()));
    if (e.payloadLength > limit) {
      add(n, "a chunk of " + std::to_string(e.payloadLength) + " data bytes (at most " +
                 std::to_string(limit) + ") in " + describe(e.key));
    }
    // previous_ carries over from one leaf to the next, which catches disorder that checkEntries
    // cannot see from a single node. Equal entries count as disorder too.
    if (previous_ && compareEntryKeys(previous_->view(), e.key) >= 0) {
      add(n, "entry " + describe(e.key) + " is not after " + describe(previous_->view()) +
                 " across the leaves");
    }
    const bool sameRecord = previous_ && compareRecords(previous_->view(), e.key) == 0;
    // An entry continues a record while that record still waits for its last chunk. Chunks 0, 1, 2
    // with the mark on 2 pass; a chunk 3 after them is taken as a new record and reported for not
    // starting at 0.
    if (sameRecord && recordOpen_) {
      if (e.key.chunk != previous_->chunk + 1) {
        add(n, "chunk " + std::to_string(e.key.chunk) + " follows chunk " +
                   std::to_string(previous_->chunk) + " in " + describe(e.key));
      }
      recordBytes_ += e.payloadLength;
    } else {
      if (recordOpen_) {
        // Reported against the node of the record's latest chunk, which may be an earlier leaf
        // than n.
        add(recordNode_, "the record " + describe(previous_->view()) + " has no last chunk");
      }
      if (e.key.chunk != 0) add(n, "a record starts with chunk " + std::to_string(e.key.chunk) + " in " + describe(e.key));
      recordBytes_ = e.payloadLength;
    }
    recordNode_ = n;
    recordOpen_ = !e.lastChunk();
    // The total is judged when the last chunk arrives, since until then the sum is still growing.
    if (!recordOpen_ && recordBytes_ > kMaxDataLength) {
      add(n, "a record of " + std::to_string(recordBytes_) + " data bytes in " + describe(e.key));
    }
    previous_ = Place::of(e.key);
  }

  void finishRecords() {
    // A missing last chunk is otherwise noticed when the next record begins, and the final record
    // of the tree has none after it.
    if (recordOpen_) add(recordNode_, "the record " + describe(previous_->view()) + " has no last chunk");
  }

  // The leaves in tree order must be linked both ways, first to last.
  void checkChain() {
    // For leaves 4, 2, 7 in tree order, leaf 2 must link back to 4 and on to 7, and the outer ends
    // must hold kNoNode. A leaf the descent could not parse is absent from the list, so its
    // neighbours' links are reported as well.
    for (std::size_t i = 0; i < leaves_.size(); ++i) {
      const LeafLinks& leaf = leaves_[i];
      const int prev = i == 0 ? kNoNode : leaves_[i - 1].node;
      const int next = i + 1 == leaves_.size() ? kNoNode : leaves_[i + 1].node;
      if (leaf.prev != prev) {
        add(leaf.node, "previous-leaf link " + std::to_string(leaf.prev) + " where the tree gives " +
                           std::to_string(prev));
      }
      if (leaf.next != next) {
        add(leaf.node, "next-leaf link " + std::to_string(leaf.next) + " where the tree gives " +
                           std::to_string(next));
      }
    }
  }

  // The nodes from the next node number to the node count are spares, not
  // yet taken into use, written as zero blocks. Stray bytes in one are
  // only worth a warning: the engine writes a whole node when it takes a
  // spare into use and never reads one before, so they reach no reader.
  void checkSpareNodes() {
    // With next node 5 and node count 8 this looks at nodes 5, 6 and 7. A next node past the
    // count, already reported by checkHeader, leaves nothing to look at.
    for (int n = nextNode_; n < nodeCount_; ++n) {
      const std::uint8_t* b = block(n).bytes;
      if (std::any_of(b, b + kBlockSize, [](std::uint8_t byte) { return byte != 0; }) &&
          report_->warnings.size() < kMaxProblems) {
        report_->warnings.push_back(Problem{
            n, "spare node (at or after the next node " + std::to_string(nextNode_) +
                   ") is not all zero bytes; no program reads them, and taking the node into "
                   "use writes it whole"});
      }
    }
  }

  struct LeafLinks {
    int node;
    int prev;
    int next;
  };

  // Borrowed, not copied: the caller's buffer must stay in place for the whole run.
  const std::uint8_t* data_;
  std::size_t size_;
  VerifyReport* report_ = nullptr;
  bool stopped_ = false;
  int root_ = 0;
  int height_ = 0;
  int nextNode_ = 0;
  int nodeCount_ = 0;
  std::vector<bool> visited_;
  std::vector<LeafLinks> leaves_;
  std::optional<Place> previous_;
  bool recordOpen_ = false;
  int recordBytes_ = 0;
  int recordNode_ = -1;
};

}  // namespace

VerifyReport verifyBytes(const std::uint8_t* data, std::size_t size) {
  VerifyReport report;
  // Says that the bytes could be had, not that they are sound; damage shows in the list of
  // problems.
  report.readable = true;
  Checker(data, size).run(&report);
  return report;
}

VerifyReport verifyFile(const std::string& path) {
  VerifyReport report;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return report;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[64 * 1024];
  bool failed = false;
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A short read means the end of the file or an error, and ferror tells which. A file of
    // exactly 64 KiB takes a second read, which returns 0 bytes and ends the loop.
    if (got < sizeof chunk) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  std::fclose(f);
  // The part read before an error is dropped, since checking a cut-off copy would report damage
  // the file may not have.
  if (failed) return report;
  return verifyBytes(bytes.data(), bytes.size());
}

}  // namespace kf
