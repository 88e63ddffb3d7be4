// Pager: the blocks of one open keyed file, cached in memory, and the
// commit that makes one operation's changes durable and atomic.
//
// The tree code (tree.cc) reads and changes blocks only through a Pager. A
// changing operation works like this:
//
//   pager.begin();
//   ... pager.node(n) / pager.writableNode(n) / pager.header() /
//       pager.writableHeader() / pager.appendZeroNodes(k) ...
//   Status s = pager.commit();      // or pager.rollback() on an error
//
// Everything changed between begin() and commit() reaches the disk together
// with one flush, or (after a crash at any instant, or rollback()) not at all.
// Each changed block is written once per commit however often it was
// changed before it.
//
// While a unit of work is open (unit_of_work.h), commit() writes nothing:
// the operation's changes join the changes the unit's earlier operations
// made to the file (its staged changes), which every later read sees, and
// the file joins the unit. The unit's commit then writes the staged changes
// of all its files of one directory as one group of that directory's
// commit log (log.h), with one flush.
//
// One Pager exists per file per process; every KeyedFile handle of the
// process on that file shares it.
#ifndef KEYEDFILE_PAGER_H_
#define KEYEDFILE_PAGER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"

namespace kf {

class Env;

struct Block {
  std::uint8_t bytes[kBlockSize];
};

// What a reader works out from the bytes of a committed block and keeps
// beside it (the tree keeps a node's parsed form), so that every handle of
// the process on the file reuses it. A memo holds a copy of the block's
// bytes, in the same allocation as what it worked out, so that a reader
// finds both in one place; once a memo is kept, the pager keeps the block's
// bytes only there. The pager drops it whenever a commit gives the block
// other bytes; a rollback or a failed commit leaves it.
class BlockMemo {
 public:
  virtual ~BlockMemo() = default;
  // The bytes the memo was made from.
  const Block& block() const { return *block_; }

 protected:
  // `block` is the memo's own copy of the bytes; it must live as long as
  // the memo.
  explicit BlockMemo(const Block* block) : block_(block) {}

 private:
  friend class Pager;
  const Block* block_;
  std::uint64_t lastRead_ = 0;  // the pager's: when a reader last reached it
};

// What a reader or writer learns about a whole file while the process has
// it open and never writes into it (the tree remembers where records
// arrived, to choose its split points). Kept by the pager for as long as
// the file stays open in the process; lost when it is closed.
class FileMemo {
 public:
  virtual ~FileMemo() = default;
};

class Pager {
 public:
  virtual ~Pager() = default;

  // The 28 header bytes (block 0, offsets 0 to 27) as they stand now, with
  // the current operation's changes.
  const std::uint8_t* header() const { return header_; }
  // The header for changing inside the current operation. The commit bumps
  // the change counter (offset 24) once when the header was changed.
  virtual std::uint8_t* writableHeader() = 0;

  // The memo kept beside committed node n, reached without a call: null
  // when none was kept yet, when n is not below both the header's node
  // count and the nodes the file holds, and whenever an operation or a
  // unit of work has changes in the file (nodeWithMemo then tells). Counts
  // as a read of the node for the cache. Valid until the next call that
  // changes, commits or settles the cache.
  const BlockMemo* readyMemo(int n) const {
    if (static_cast<unsigned>(n) >= readyCount_) return nullptr;
    BlockMemo* memo = ready_[n];
    if (memo != nullptr) memo->lastRead_ = ++readClock_;
    return memo;
  }
  // The memo readyMemo would give for node n, without counting a read: for
  // a reader that knows which node it needs next and asks the processor to
  // fetch it while it finishes with the one it has.
  const BlockMemo* peekMemo(int n) const {
    return static_cast<unsigned>(n) < readyCount_ ? ready_[n] : nullptr;
  }

  // Number of node blocks the file holds (from its length, after recovery).
  virtual int nodesInFile() const = 0;

  // Node n (the block at 1024 * (n + 1)) for reading. kShortRead when the
  // file has no such block; the pointer stays valid until the next call
  // that changes, commits or keeps a memo of the node.
  [[nodiscard]] virtual Status node(int n, const Block** out) = 0;
  // Node n for reading, as node() gives it, and `*memo` for the memo kept
  // beside its committed bytes (null when none is). `*memoable` says
  // whether one may be kept: not when the current operation or unit has
  // changed the block or appended it.
  [[nodiscard]] virtual Status nodeWithMemo(int n, const Block** out, const BlockMemo** memo,
                                            bool* memoable) = 0;
  // Keeps `memo`, made from the bytes nodeWithMemo just gave for node n
  // with `*memoable` true, beside the committed block, and from then on
  // keeps the block's bytes only in the memo: the block pointer given
  // before is no longer valid. Returns the memo kept; it lives as long as
  // the block's bytes do.
  virtual const BlockMemo* keepMemo(int n, std::unique_ptr<BlockMemo> memo) = 0;
  // Node n for changing inside the current operation (copy on first write).
  [[nodiscard]] virtual Status writableNode(int n, Block** out) = 0;
  // Appends `count` zero blocks at the end of the file, inside the current
  // operation. kFileFull when the file would exceed kMaxNodes nodes.
  [[nodiscard]] virtual Status appendZeroNodes(int count) = 0;

  // Starts an operation. Operations do not nest.
  virtual void begin() = 0;
  // Makes the operation durable (one flush) and atomic. On failure the
  // operation is rolled back and the file is as before it. Inside a unit of
  // work: keeps the operation's changes with the unit's and returns 0.
  [[nodiscard]] virtual Status commit() = 0;
  // Drops every change of the current operation (not those the unit's
  // earlier operations staged).
  virtual void rollback() = 0;

  // Whether the process holds changes of the file that the file itself may
  // lack: an operation or a unit in progress, or committed changes not yet
  // folded into it, or records of it in the current generation of the
  // directory's commit log.
  virtual bool holdsUnfolded() const = 0;

  // The memo of the file, empty until a user of the pager fills it. A
  // rollback leaves it as it is: it never holds what the file holds.
  virtual std::unique_ptr<FileMemo>& fileMemo() = 0;

  // Incremented by every commit, by every rollback that dropped changes and
  // by the end of a unit that changed the file; handles use it to tell
  // whether a cached position may have moved.
  std::uint64_t version() const { return version_; }

 protected:
  // Kept by the implementation: the header as it stands now, and the memos
  // readyMemo gives (readyCount_ 0 while an operation or unit has changes).
  const std::uint8_t* header_ = nullptr;
  std::uint64_t version_ = 0;
  BlockMemo* const* ready_ = nullptr;
  unsigned readyCount_ = 0;
  static void markRead(BlockMemo* memo) { memo->lastRead_ = ++readClock_; }
  static std::uint64_t lastReadOf(const BlockMemo& memo) { return memo.lastRead_; }
  static const Block* bytesOf(const BlockMemo& memo) { return memo.block_; }

  // Counts the reads of cached blocks of every file, for the cache's order.
  static inline std::uint64_t readClock_ = 0;
};

// The pager of the file at `path`: the one this process already has for the
// same file (same device and inode), or a newly opened one, which locks the
// file against other processes and recovers an interrupted run first; with
// `create`, a new file of block 0 only (the signature letters, every other
// byte zero) made as createPager makes it.
// Statuses: kCannotOpen, kInUse, kLogConflict, kExists, kShortRead, kBadSignature, I/O
// statuses. The file is folded and released when the last reference goes.
[[nodiscard]] Status acquirePager(Env* env, const std::string& path, bool create,
                                  std::shared_ptr<Pager>* out);

// The pager of a new file at `path` holding the `size` bytes at `bytes`
// (whole blocks, block 0 with a valid signature). The file appears whole or
// not at all, even after a crash (create_file.h); kExists when `path` names
// a file already. A failed create leaves no file at `path`.
[[nodiscard]] Status createPager(Env* env, const std::string& path, const std::uint8_t* bytes,
                                 std::size_t size, std::shared_ptr<Pager>* out);

// Folds every open file into its keyed file and removes the logs, as at the
// end of a run. A unit of work still open is rolled back first, so nothing
// of it reaches the files. Called at process exit and by the emergency end;
// handles that are still open keep working afterwards.
void closeAllFiles();

// The node cache of the process: the committed blocks of every open file
// read so far, and their memos, held to a limit in bytes (by default a
// sixteenth of the machine's memory, between 8 and 64 MiB; the environment
// variable KEYEDFILE_CACHE_MB sets another default). setCacheLimit sets it
// (at least one block) and drops blocks at once when it is passed, so it is
// called between operations, as settleCache is.
void setCacheLimit(std::size_t bytes);
std::size_t cacheLimit();
std::size_t cachedBytes();

// What the node cache of the process may hold and holds, in bytes; the
// pager keeps it (a limit of 0 until the first look: then the default).
struct CacheAccount {
  std::size_t limit = 0;
  std::size_t used = 0;
};
extern CacheAccount gCacheAccount;

// settleCache when the cache is over its limit.
void settleCacheOverLimit();
// Drops the least recently read blocks while the cache is over its limit.
// Pointers that Pager::node and nodeWithMemo handed out may be left
// dangling, so it runs only where none is in use: at the start of every
// KeyedFile operation, where the usual case costs a comparison.
inline void settleCache() {
  if (gCacheAccount.used > gCacheAccount.limit) settleCacheOverLimit();
}

// Forgets every file opened through `env` without writing anything, as the
// end of a crashed process would; for tests that simulate crashes on a
// simulated disk. No handle of those files may remain, and no unit of work
// may be open.
void dropAllFiles(Env* env);

// ---- The engine's side of units of work (unit_of_work.h) ----

// Writes the staged changes of `files` and makes them their committed
// state: directory by directory, in the order in which their first file
// appears, one group of the directory's log and one flush each. When a
// directory's group fails, its files and those of the directories after it
// drop their staged changes and the status is returned; the directories
// before it stay committed.
[[nodiscard]] Status commitStaged(const std::vector<std::shared_ptr<Pager>>& files);

// Drops the staged changes of `file` (and an operation in progress): reads
// see its committed state again.
void dropStaged(Pager* file);

// Defined with the units (unit_of_work.cc). Whether a unit is open; when
// one is, `file`, which has just staged changes, becomes one of its files,
// kept open until the unit ends.
bool joinOpenUnit(const std::shared_ptr<Pager>& file);

}  // namespace kf

#endif  // KEYEDFILE_PAGER_H_
