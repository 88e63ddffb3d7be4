// The Pager behind every open keyed file, and the table of files this
// process has open.
//
// A commit writes the changed blocks of one operation, or of every file of
// the directory that a unit of work changed, into the directory's commit
// log (log.h) and flushes the log once, then writes the blocks into the
// files without flushing them, so that plain reads of a file see every
// committed change. Folding flushes every file of the directory (writing
// first whatever could not be written at commit) and starts a new
// generation of the log; it happens when the log passes its threshold, when
// a file that wrote into this generation is closed, and at the end of the
// run, when the log is removed as well. Until a fold, the log's records
// cover every write the file has not had flushed.
//
// The blocks read stay cached, so a warm read makes no system call. Once a
// reader has made a block's memo (the tree's parsed form of the node: about
// 64 bytes and 16 more per entry), the memo holds the block's bytes in the
// same allocation and the block is kept only there; the commit that
// changes the block drops both. The memos of the committed blocks are also
// listed in one array for readers (Pager::readyMemo), which reach them
// without a call while the file has no change in progress. The cache of all files of the process together is held to a
// limit (setCacheLimit): between two KeyedFile operations, when the blocks
// and their memos pass it, the least recently used ones are dropped until
// an eighth of the limit is free again. A block committed but not yet
// flushed into its file, or changed by the unit of work in progress, stays.
#include "keyedfile/pager.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "keyedfile/create_file.h"
#include "keyedfile/env.h"
#include "keyedfile/log.h"
#include "keyedfile/recovery.h"
#include "keyedfile/unit_of_work.h"

namespace kf {

// Constant-initialized and trivially destroyed, so the exit hook can use it.
CacheAccount gCacheAccount;

namespace {

[[nodiscard]] Status writeStatus(int err) { return err == ENOSPC ? kShortWrite : kWriteFailed; }

// What a node appended to a file holds until it is given content.
const Block kZeroBlock{};

std::uint64_t blockOffset(int n) { return static_cast<std::uint64_t>(kBlockSize) * (n + 1); }

class PagerImpl;

// A set of node numbers with lookups and insertions in constant time, its
// members in the order they came.
class NodeSet {
 public:
  bool contains(int n) const {
    return static_cast<std::size_t>(n) < in_.size() && in_[static_cast<std::size_t>(n)] != 0;
  }
  void insert(int n) {
    if (static_cast<std::size_t>(n) >= in_.size()) in_.resize(static_cast<std::size_t>(n) + 1, 0);
    if (in_[static_cast<std::size_t>(n)] != 0) return;
    in_[static_cast<std::size_t>(n)] = 1;
    members_.push_back(n);
  }
  void insertAll(const NodeSet& other) {
    for (int n : other.members_) insert(n);
  }
  // Removes the first `k` members.
  void dropFirst(std::size_t k) {
    for (std::size_t i = 0; i < k; ++i) in_[static_cast<std::size_t>(members_[i])] = 0;
    members_.erase(members_.begin(), members_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  void clear() { dropFirst(members_.size()); }
  bool empty() const { return members_.empty(); }
  std::size_t size() const { return members_.size(); }
  const std::vector<int>& members() const { return members_; }

 private:
  std::vector<std::uint8_t> in_;
  std::vector<int> members_;
};

CacheAccount& cacheAccount() { return gCacheAccount; }

constexpr std::size_t kMiB = 1024 * 1024;

// A sixteenth of the memory of the machine, between 8 and 64 MiB, unless
// KEYEDFILE_CACHE_MB says otherwise.
std::size_t defaultCacheLimit() {
  if (const char* text = std::getenv("KEYEDFILE_CACHE_MB")) {
    char* end = nullptr;
    const unsigned long long mib = std::strtoull(text, &end, 10);
    if (end != text && *end == 0 && mib > 0 && mib < (1ull << 20)) return mib * kMiB;
  }
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  const std::size_t memory = pages > 0 && pageSize > 0
                                 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
                                 : 0;
  return std::clamp(memory / 16, 8 * kMiB, 64 * kMiB);
}

std::size_t& cacheLimitRef() {
  CacheAccount& account = cacheAccount();
  if (account.limit == 0) account.limit = defaultCacheLimit();
  return account.limit;
}

// What a cached block costs: the block, its allocation, and its memo once
// the tree has made it (charged from the start, by the node's entries).
std::uint32_t chargeFor(const Block& block) {
  constexpr std::uint32_t kAllocation = 16;
  constexpr std::uint32_t kMemoBase = 64;
  constexpr std::uint32_t kMemoPerEntry = 16;
  const std::uint32_t entries =
      std::min<std::uint32_t>(get16(block.bytes + kNodeEntryCount), kMaxEntriesPerNode);
  return static_cast<std::uint32_t>(sizeof(Block)) + kAllocation + kMemoBase +
         kMemoPerEntry * entries;
}

// The files this process has open in one directory and their shared log.
struct Directory {
  Env* env;
  FileId id;
  std::string path;
  std::unique_ptr<CommitLog> log;  // made by the first commit
  // Every pager of the directory: in use, or closed but not yet folded
  // (those keep their file locked until a fold succeeds).
  std::vector<std::unique_ptr<PagerImpl>> files;

  Status ensureLog();
  // Commits the staged changes of `members` (files of this directory) as one
  // group of the log with one flush; on failure they are dropped.
  Status commitFiles(const std::vector<PagerImpl*>& members);
  // Writes the committed blocks of every file into it, flushes the files,
  // then restarts the log, or with `removeLog` deletes it.
  Status foldAll(bool removeLog);
  // Forgets the closed pagers whose blocks are all folded.
  void dropClosed();
  // Blocks of its files that the cache must keep until the next fold.
  std::size_t pinnedBlocks() const;
  bool anyInUse() const;
};

class PagerImpl : public Pager {
 public:
  PagerImpl(Directory* dir, std::unique_ptr<File> file, FileId id, std::string name)
      : dir_(dir), file_(std::move(file)), id_(id), name_(std::move(name)) {}
  ~PagerImpl() override {
    for (std::size_t n = 0; n < cache_.size(); ++n) uncache(static_cast<int>(n));
  }
  PagerImpl(const PagerImpl&) = delete;
  PagerImpl& operator=(const PagerImpl&) = delete;

  // Reads the header and length.
  Status load();

  const FileId& id() const { return id_; }
  Directory* directory() const { return dir_; }
  std::weak_ptr<Pager>& handle() { return handle_; }
  // Whether this file has records in the log's current generation.
  bool inLog() const { return dir_->log && slotGeneration_ == dir_->log->generation(); }
  bool hasUnfolded() const { return unflushed_ || headerUnwritten_ || !unwritten_.empty(); }
  // The log was removed: a new one names the file afresh.
  void forgetSlot() { slotGeneration_ = 0; }
  // Writes the committed blocks not yet in the file into it and flushes it.
  Status writeBack();
  // Writes the committed blocks not yet in the file into it, no flush.
  Status writeThrough();

  // Adds the staged changes to the log's group being built.
  void stage(CommitLog& log);
  // After the group was written (`ok`) or not: the staged changes become
  // the committed state, or are dropped.
  void finish(bool ok);
  // Drops the staged changes and an operation in progress.
  void dropStaged();

  // Each cached block that may be dropped now: when it was last read.
  void dropCandidates(std::vector<std::pair<std::uint64_t, std::pair<PagerImpl*, int>>>* out);
  void uncache(int n);
  // Blocks written into the file since its last flush, or committed and
  // not yet written: the cache keeps them.
  std::size_t pinnedBlocks() const { return sinceFlush_.size() + unwritten_.size(); }

  std::uint8_t* writableHeader() override;
  int nodesInFile() const override { return nodes_ + stagedAppended_ + appended_; }
  Status node(int n, const Block** out) override;
  Status nodeWithMemo(int n, const Block** out, const BlockMemo** memo, bool* memoable) override;
  const BlockMemo* keepMemo(int n, std::unique_ptr<BlockMemo> memo) override;
  Status writableNode(int n, Block** out) override;
  Status appendZeroNodes(int count) override;
  void begin() override {
    dropChanges();
    refresh();
  }
  Status commit() override;
  void rollback() override;
  bool holdsUnfolded() const override { return changed() || hasStaged() || inLog() || hasUnfolded(); }
  std::unique_ptr<FileMemo>& fileMemo() override { return fileMemo_; }

 private:
  bool changed() const { return headerChanged_ || appended_ > 0 || !changed_.empty(); }
  bool hasStaged() const { return stagedHeaderChanged_ || stagedAppended_ > 0 || !staged_.empty(); }
  void dropChanges();
  // Forgets the operation's blocks (and header) that hold what they held
  // before it.
  void dropUnchanged();
  // Node n as it stands before the operation in progress; null when it is
  // not in memory.
  const Block* contentBefore(int n) const;
  // Moves the operation's changes to the staged ones.
  void stageOperation();
  void clearStaged();
  Status loadNode(int n);
  // Points the header and the readers' memo array of the base at the state
  // as it stands now; called after every change of that state.
  void refresh();

  Directory* dir_;
  std::unique_ptr<File> file_;
  FileId id_;
  std::string name_;
  std::weak_ptr<Pager> handle_;
  std::unique_ptr<FileMemo> fileMemo_;

  // Committed state.
  std::uint8_t committedHeader_[kHeaderSize] = {};
  int nodes_ = 0;      // nodes committed
  // A committed block: its bytes alone, or the memo of its bytes, which
  // then holds them.
  struct Cached {
    std::unique_ptr<Block> block;
    std::unique_ptr<BlockMemo> memo;
    std::uint64_t lastRead = 0;  // the read clock when it was last read, while it has no memo
    std::uint32_t charge = 0;    // what it counts in the cache's account

    bool present() const { return block || memo; }
    const Block* bytes() const { return block ? block.get() : memo ? bytesOf(*memo) : nullptr; }
    std::uint64_t lastReadTime() const { return memo ? lastReadOf(*memo) : lastRead; }
  };
  // Makes `block` the cached committed content of node n.
  void cache(int n, std::unique_ptr<Block> block);
  // The committed bytes of node n when they are cached, else null.
  const Block* cachedBytes(int n) const { return cache_[static_cast<std::size_t>(n)].bytes(); }
  std::vector<Cached> cache_;
  std::vector<BlockMemo*> memos_;  // cache_[n].memo of every node, for readyMemo
  NodeSet unwritten_;            // committed in the log, not yet written to the file
  bool headerUnwritten_ = false;
  bool unflushed_ = false;       // the file has writes not yet flushed
  // What was written since the last flush of the file: after a failed
  // flush the system may have dropped those writes, so they are made again.
  NodeSet sinceFlush_;
  bool headerSinceFlush_ = false;
  std::uint32_t slotGeneration_ = 0;
  int slot_ = 0;

  // Staged: the changes of finished operations, not yet committed (inside a
  // unit of work, those of its operations so far).
  std::map<int, std::unique_ptr<Block>> staged_;
  std::uint8_t stagedHeader_[kHeaderSize] = {};
  bool stagedHeaderChanged_ = false;
  int stagedAppended_ = 0;

  // The operation in progress.
  std::map<int, std::unique_ptr<Block>> changed_;
  std::uint8_t opHeader_[kHeaderSize] = {};
  bool headerChanged_ = false;
  int appended_ = 0;
};

Status PagerImpl::load() {
  std::size_t got = 0;
  if (file_->readAt(0, committedHeader_, kHeaderSize, &got) != 0) return kSeekFailed;
  // The signature bytes decide first: a file short of a header is a keyed
  // file cut short only when it has some and they are right (an empty file,
  // or one of other bytes, is not a keyed file at all).
  for (int i = 0; i < 8; ++i) {
    const auto at = static_cast<std::size_t>(kSignatureOffsets[i]);
    if (at >= got) break;
    if (committedHeader_[at] != static_cast<std::uint8_t>(kSignature[i])) return kBadSignature;
  }
  if (got == 0) return kBadSignature;
  if (got < static_cast<std::size_t>(kHeaderSize)) return kShortRead;
  std::uint64_t length = 0;
  if (file_->size(&length) != 0) return kSeekFailed;
  std::uint64_t blocks = length / kBlockSize;  // a partial last block is no node
  std::uint64_t nodes = blocks == 0 ? 0 : blocks - 1;
  nodes_ = static_cast<int>(std::min<std::uint64_t>(nodes, kMaxNodes));
  cache_.resize(static_cast<std::size_t>(nodes_));
  memos_.resize(static_cast<std::size_t>(nodes_), nullptr);
  refresh();
  return kOk;
}

void PagerImpl::refresh() {
  header_ = headerChanged_ ? opHeader_ : stagedHeaderChanged_ ? stagedHeader_ : committedHeader_;
  ready_ = memos_.data();
  // The header's node count bounds what a reader may reach, as the tree
  // checks on its slower way.
  const bool quiet = !changed() && !hasStaged();
  readyCount_ = quiet ? static_cast<unsigned>(
                            std::min<int>(nodes_, get16(committedHeader_ + kHdrNodeCount)))
                      : 0;
}

std::uint8_t* PagerImpl::writableHeader() {
  if (!headerChanged_) {
    std::memcpy(opHeader_, stagedHeaderChanged_ ? stagedHeader_ : committedHeader_, kHeaderSize);
    headerChanged_ = true;
    refresh();
  }
  return opHeader_;
}

void PagerImpl::cache(int n, std::unique_ptr<Block> block) {
  uncache(n);
  Cached& slot = cache_[static_cast<std::size_t>(n)];
  slot.charge = chargeFor(*block);
  slot.block = std::move(block);
  slot.lastRead = ++readClock_;
  cacheAccount().used += slot.charge;
}

void PagerImpl::uncache(int n) {
  Cached& slot = cache_[static_cast<std::size_t>(n)];
  if (!slot.present()) return;
  cacheAccount().used -= slot.charge;
  slot.block.reset();
  slot.memo.reset();
  memos_[static_cast<std::size_t>(n)] = nullptr;
  slot.charge = 0;
}

Status PagerImpl::loadNode(int n) {
  Cached& slot = cache_[static_cast<std::size_t>(n)];
  if (slot.memo) {
    markRead(slot.memo.get());
    return kOk;
  }
  if (slot.block) {
    slot.lastRead = ++readClock_;
    return kOk;
  }
  auto block = std::make_unique<Block>();
  std::size_t got = 0;
  if (file_->readAt(blockOffset(n), block->bytes, kBlockSize, &got) != 0) return kSeekFailed;
  if (got != static_cast<std::size_t>(kBlockSize)) return kShortRead;
  cache(n, std::move(block));
  return kOk;
}

void PagerImpl::dropCandidates(
    std::vector<std::pair<std::uint64_t, std::pair<PagerImpl*, int>>>* out) {
  for (std::size_t i = 0; i < cache_.size(); ++i) {
    const int n = static_cast<int>(i);
    if (!cache_[i].present()) continue;
    // The content a staged change replaces is what the log records as
    // replaced; a block not yet flushed in the file may have to be written
    // again from here.
    if (staged_.count(n) != 0 || changed_.count(n) != 0 || unwritten_.contains(n) ||
        sinceFlush_.contains(n)) {
      continue;
    }
    out->push_back({cache_[i].lastReadTime(), {this, n}});
  }
}

Status PagerImpl::node(int n, const Block** out) {
  const BlockMemo* memo = nullptr;
  bool memoable = false;
  return nodeWithMemo(n, out, &memo, &memoable);
}

Status PagerImpl::nodeWithMemo(int n, const Block** out, const BlockMemo** memo, bool* memoable) {
  *memo = nullptr;
  *memoable = false;
  if (n < 0 || n >= nodesInFile()) return kShortRead;
  for (const auto* changes : {&changed_, &staged_}) {
    if (changes->empty()) continue;
    auto it = changes->find(n);
    if (it != changes->end()) {
      *out = it->second.get();
      return kOk;
    }
  }
  if (n >= nodes_) {  // appended since the last commit and not written yet
    *out = &kZeroBlock;
    return kOk;
  }
  Status s = loadNode(n);
  if (s != kOk) return s;
  Cached& slot = cache_[static_cast<std::size_t>(n)];
  *out = slot.bytes();
  *memo = slot.memo.get();
  *memoable = true;
  return kOk;
}

const BlockMemo* PagerImpl::keepMemo(int n, std::unique_ptr<BlockMemo> memo) {
  Cached& slot = cache_[static_cast<std::size_t>(n)];
  assert(slot.block && !slot.memo && changed_.count(n) == 0 && staged_.count(n) == 0);
  assert(std::memcmp(bytesOf(*memo)->bytes, slot.block->bytes, kBlockSize) == 0);
  markRead(memo.get());
  slot.memo = std::move(memo);
  slot.block.reset();
  memos_[static_cast<std::size_t>(n)] = slot.memo.get();
  return slot.memo.get();
}

Status PagerImpl::writableNode(int n, Block** out) {
  auto it = changed_.find(n);
  if (it == changed_.end()) {
    const Block* current = nullptr;
    Status s = node(n, &current);
    if (s != kOk) return s;
    it = changed_.emplace(n, std::make_unique<Block>(*current)).first;
    refresh();
  }
  *out = it->second.get();
  return kOk;
}

Status PagerImpl::appendZeroNodes(int count) {
  if (count < 0 || nodesInFile() + count > kMaxNodes) return kFileFull;
  appended_ += count;
  refresh();
  return kOk;
}

void PagerImpl::dropChanges() {
  changed_.clear();
  headerChanged_ = false;
  appended_ = 0;
}

void PagerImpl::rollback() {
  if (changed()) ++version_;
  dropChanges();
  refresh();
}

void PagerImpl::stageOperation() {
  for (auto& [n, block] : changed_) staged_[n] = std::move(block);
  if (headerChanged_) {
    std::memcpy(stagedHeader_, opHeader_, kHeaderSize);
    stagedHeaderChanged_ = true;
  }
  stagedAppended_ += appended_;
  dropChanges();
  refresh();
}

void PagerImpl::clearStaged() {
  staged_.clear();
  stagedHeaderChanged_ = false;
  stagedAppended_ = 0;
  refresh();
}

void PagerImpl::dropStaged() {
  if (changed() || hasStaged()) ++version_;
  dropChanges();
  clearStaged();
}

void PagerImpl::dropUnchanged() {
  for (auto it = changed_.begin(); it != changed_.end();) {
    const Block* before = contentBefore(it->first);
    if (before != nullptr && std::memcmp(before->bytes, it->second->bytes, kBlockSize) == 0) {
      it = changed_.erase(it);
    } else {
      ++it;
    }
  }
  if (headerChanged_ &&
      std::memcmp(opHeader_, stagedHeaderChanged_ ? stagedHeader_ : committedHeader_, kHeaderSize) == 0) {
    headerChanged_ = false;
  }
  refresh();
}

const Block* PagerImpl::contentBefore(int n) const {
  auto it = staged_.find(n);
  if (it != staged_.end()) return it->second.get();
  if (n >= nodes_) return &kZeroBlock;
  return cachedBytes(n);
}

Status PagerImpl::commit() {
  ++version_;
  // A block or header written back as it was is no change: an operation
  // that changes nothing writes nothing.
  dropUnchanged();
  if (!changed()) return kOk;
  stageOperation();
  if (joinOpenUnit(handle_.lock())) return kOk;
  return dir_->commitFiles({this});
}

void PagerImpl::stage(CommitLog& log) {
  // The header is written once per commit, and its change counter counts
  // the writes.
  if (stagedHeaderChanged_) {
    put32(stagedHeader_ + kHdrChangeCounter, get32(stagedHeader_ + kHdrChangeCounter) + 1);
  }
  if (slotGeneration_ != log.generation()) {
    // Every file was flushed before this generation began, so the committed
    // state is what the file holds on disk.
    slot_ = log.nameFile(name_, nodes_, committedHeader_);
    slotGeneration_ = log.generation();
  }
  for (const auto& [n, block] : staged_) {
    // A staged node below the committed length was read before it was
    // changed, so its committed content is in the cache.
    const bool appended = n >= nodes_;
    assert(appended || cachedBytes(n) != nullptr);
    const Block* replaced = appended ? nullptr : cachedBytes(n);
    log.addBlock(slot_, n, block->bytes, (replaced != nullptr ? replaced : &kZeroBlock)->bytes);
  }
  if (stagedAppended_ > 0) log.addLength(slot_, nodes_ + stagedAppended_);
  if (stagedHeaderChanged_) log.addHeader(slot_, stagedHeader_);
}

void PagerImpl::finish(bool ok) {
  ++version_;
  if (!ok) {
    clearStaged();
    return;
  }
  int total = nodes_ + stagedAppended_;
  cache_.resize(static_cast<std::size_t>(total));
  memos_.resize(static_cast<std::size_t>(total), nullptr);
  for (int n = nodes_; n < total; ++n) {
    cache(n, std::make_unique<Block>());
    unwritten_.insert(n);
  }
  // A changed block takes the place of the committed one; its memo, made
  // from the old bytes, goes with it.
  for (auto& [n, block] : staged_) {
    cache(n, std::move(block));
    unwritten_.insert(n);
  }
  nodes_ = total;
  if (stagedHeaderChanged_) {
    std::memcpy(committedHeader_, stagedHeader_, kHeaderSize);
    headerUnwritten_ = true;
  }
  clearStaged();
  // The changes are durable in the log; what fails here is written again
  // by the next fold.
  writeThrough();
}

Status PagerImpl::writeThrough() {
  std::size_t written = 0;
  const std::vector<int>& blocks = unwritten_.members();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int n = blocks[i];
    unflushed_ = true;
    int err = file_->writeAt(blockOffset(n), cachedBytes(n)->bytes, kBlockSize, &written);
    if (err != 0) {
      unwritten_.dropFirst(i);
      return writeStatus(err);
    }
    sinceFlush_.insert(n);
  }
  unwritten_.clear();
  if (headerUnwritten_) {
    unflushed_ = true;
    int err = file_->writeAt(0, committedHeader_, kHeaderSize, &written);
    if (err != 0) return writeStatus(err);
    headerUnwritten_ = false;
    headerSinceFlush_ = true;
  }
  return kOk;
}

Status PagerImpl::writeBack() {
  Status s = writeThrough();
  if (s != kOk) return s;
  if (!unflushed_) return kOk;
  if (file_->sync() != 0) {
    unwritten_.insertAll(sinceFlush_);
    headerUnwritten_ = headerUnwritten_ || headerSinceFlush_;
    return kSyncFailed;
  }
  sinceFlush_.clear();
  headerSinceFlush_ = false;
  unflushed_ = false;
  return kOk;
}

Status Directory::ensureLog() {
  if (log && log->removing()) {
    // Every file was folded when the removal began; finish it first.
    Status s = log->remove();
    if (s != kOk) return s;
    log.reset();
    for (auto& f : files) f->forgetSlot();
  }
  return log ? kOk : CommitLog::create(env, path, &log);
}

Status Directory::commitFiles(const std::vector<PagerImpl*>& members) {
  Status s = ensureLog();
  if (s == kOk && log->needsRestart()) s = foldAll(false);
  if (s == kOk) {
    for (PagerImpl* f : members) f->stage(*log);
    s = log->commitGroup();
    // The failed group may yet reach the disk whole; a new generation of
    // the log makes sure it can never be replayed.
    if (s != kOk) foldAll(false);
  }
  for (PagerImpl* f : members) f->finish(s == kOk);
  // A failed fold leaves the log as it is; the next commit tries again.
  // The blocks not yet flushed in their files stay in the cache, so they
  // too bring a fold when they pass a quarter of its limit.
  if (s == kOk && (log->bytesUsed() > foldThreshold() ||
                   pinnedBlocks() * kBlockSize > cacheLimitRef() / 4)) {
    foldAll(false);
  }
  return s;
}

std::size_t Directory::pinnedBlocks() const {
  std::size_t pinned = 0;
  for (const auto& f : files) pinned += f->pinnedBlocks();
  return pinned;
}

Status Directory::foldAll(bool removeLog) {
  for (auto& f : files) {
    Status s = f->writeBack();
    if (s != kOk) return s;
  }
  if (!log) return kOk;
  if (removeLog) {
    Status s = log->remove();
    if (s != kOk) return s;
    log.reset();
    for (auto& f : files) f->forgetSlot();
    return kOk;
  }
  return log->restart();
}

void Directory::dropClosed() {
  files.erase(std::remove_if(files.begin(), files.end(),
                             [](const std::unique_ptr<PagerImpl>& f) {
                               return f->handle().expired() && !f->inLog() && !f->hasUnfolded();
                             }),
              files.end());
}

bool Directory::anyInUse() const {
  return std::any_of(files.begin(), files.end(),
                     [](const std::unique_ptr<PagerImpl>& f) { return !f->handle().expired(); });
}

// The directories of this process with open files. After fork() the child
// inherits its parent's table, but the files and their locks remain the
// parent's: the child sets the table aside untouched and starts its own.
struct Registry {
  pid_t pid = 0;
  std::vector<std::unique_ptr<Directory>> dirs;
  std::vector<std::unique_ptr<Directory>> inherited;

  std::vector<std::unique_ptr<Directory>>& current() {
    pid_t now = ::getpid();
    if (pid != now) {
      pid = now;
      for (auto& d : dirs) inherited.push_back(std::move(d));
      dirs.clear();
      // The blocks of the parent's files are never read or dropped here.
      cacheAccount().used = 0;
    }
    return dirs;
  }

  Directory* find(Env* env, const FileId& id) {
    for (auto& d : current()) {
      if (d->env == env && d->id == id) return d.get();
    }
    return nullptr;
  }

  void dropIfEmpty(Directory* dir) {
    if (!dir->files.empty() || dir->log) return;
    auto& all = current();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [dir](const std::unique_ptr<Directory>& d) { return d.get() == dir; }),
              all.end());
  }
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: the exit hook needs it
  return *r;
}

// Called when the last handle of a file goes. A file with records in the
// current generation of the log is folded with the rest of the directory,
// and the log is restarted (or removed with the last file), so that no
// recovery can replay its old records once another program may change the
// file. If that fails the pager stays, with its file locked, for the next
// fold to finish.
void release(PagerImpl* pager, Directory* dir) {
  pager->rollback();
  bool last = !dir->anyInUse();
  if (pager->inLog() || pager->hasUnfolded() || (last && dir->log)) {
    if (dir->foldAll(last) != kOk) return;
  }
  dir->dropClosed();
  registry().dropIfEmpty(dir);
}

std::shared_ptr<Pager> makeHandle(PagerImpl* pager, Directory* dir) {
  std::shared_ptr<Pager> handle(pager, [dir](Pager* p) {
    release(static_cast<PagerImpl*>(p), dir);
  });
  pager->handle() = handle;
  return handle;
}

void exitHook() { closeAllFiles(); }

// The pager of `file`, open at `path` (made just now when `fresh`): the
// one this process has already, or a new one, locked and recovered first.
[[nodiscard]] Status adoptFile(Env* env, const std::string& path, std::unique_ptr<File> file,
                               bool fresh, std::shared_ptr<Pager>* out) {
  static const bool hooked = std::atexit(exitHook) == 0;
  (void)hooked;
  Registry& reg = registry();
  FileId id;
  FileId dirId;
  std::string dirPath = dirOf(path);
  if (file->identity(&id) != 0 || env->fileIdOf(dirPath, &dirId) != 0) return kCannotOpen;

  Directory* dir = reg.find(env, dirId);
  if (dir != nullptr) {
    for (auto& f : dir->files) {
      if (!(f->id() == id)) continue;
      std::shared_ptr<Pager> existing = f->handle().lock();
      *out = existing ? existing : makeHandle(f.get(), dir);
      return kOk;
    }
  }
  // The lock comes before anything is read, so a file in use elsewhere is
  // neither recovered nor changed.
  int err = file->lockExclusive();
  if (err != 0) return err == EWOULDBLOCK ? kInUse : kCannotOpen;
  if (dir == nullptr) {
    auto made = std::make_unique<Directory>();
    made->env = env;
    made->id = dirId;
    made->path = dirPath;
    dir = made.get();
    reg.current().push_back(std::move(made));
  }
  std::vector<std::string> ownLogs;
  if (dir->log) ownLogs.push_back(baseOf(dir->log->path()));
  Status s = recoverLogs(env, dirPath, file.get(), baseOf(path), fresh, ownLogs);
  auto pager = std::make_unique<PagerImpl>(dir, std::move(file), id, baseOf(path));
  if (s == kOk) s = pager->load();
  if (s != kOk) {
    pager.reset();
    reg.dropIfEmpty(dir);
    return s;
  }
  PagerImpl* raw = pager.get();
  dir->files.push_back(std::move(pager));
  *out = makeHandle(raw, dir);
  return kOk;
}

}  // namespace

Status acquirePager(Env* env, const std::string& path, bool create,
                    std::shared_ptr<Pager>* out) {
  if (create) {
    std::uint8_t block0[kBlockSize] = {};
    for (int i = 0; i < 8; ++i) block0[kSignatureOffsets[i]] = kSignature[i];
    return createPager(env, path, block0, kBlockSize, out);
  }
  std::unique_ptr<File> file;
  if (env->openFile(path, OpenMode::kExisting, &file) != 0) return kCannotOpen;
  return adoptFile(env, path, std::move(file), false, out);
}

Status createPager(Env* env, const std::string& path, const std::uint8_t* bytes, std::size_t size,
                   std::shared_ptr<Pager>* out) {
  std::unique_ptr<File> file;
  Status s = createWholeFile(env, path, bytes, size, &file);
  if (s != kOk) return s;
  s = adoptFile(env, path, std::move(file), true, out);
  if (s != kOk) {
    (void)env->removeFile(path);  // best effort: the create has failed either way
    (void)env->syncDir(dirOf(path));
  }
  return s;
}

Status commitStaged(const std::vector<std::shared_ptr<Pager>>& files) {
  // Each directory with its files, in the order the directories come.
  std::vector<std::pair<Directory*, std::vector<PagerImpl*>>> groups;
  for (const auto& file : files) {
    auto* f = static_cast<PagerImpl*>(file.get());
    auto group = std::find_if(groups.begin(), groups.end(),
                              [f](const auto& g) { return g.first == f->directory(); });
    if (group == groups.end()) {
      groups.push_back({f->directory(), {f}});
    } else {
      group->second.push_back(f);
    }
  }
  Status s = kOk;
  for (auto& [dir, members] : groups) {
    if (s == kOk) {
      s = dir->commitFiles(members);
    } else {
      for (PagerImpl* f : members) f->finish(false);
    }
  }
  return s;
}

void dropStaged(Pager* file) { static_cast<PagerImpl*>(file)->dropStaged(); }

void closeAllFiles() {
  rollbackOpenUnit();
  Registry& reg = registry();
  std::vector<Directory*> dirs;
  for (auto& d : reg.current()) dirs.push_back(d.get());
  for (Directory* d : dirs) {
    if (d->foldAll(true) != kOk) continue;
    d->dropClosed();
    reg.dropIfEmpty(d);
  }
}

void setCacheLimit(std::size_t bytes) {
  cacheLimitRef() = std::max<std::size_t>(bytes, kBlockSize);
  settleCache();
}

std::size_t cacheLimit() { return cacheLimitRef(); }

std::size_t cachedBytes() { return cacheAccount().used; }

void settleCacheOverLimit() {
  CacheAccount& account = cacheAccount();
  const std::size_t limit = cacheLimitRef();
  if (account.used <= limit) return;
  std::vector<std::pair<std::uint64_t, std::pair<PagerImpl*, int>>> candidates;
  for (auto& d : registry().current()) {
    for (auto& f : d->files) f->dropCandidates(&candidates);
  }
  std::sort(candidates.begin(), candidates.end());
  const std::size_t target = limit - limit / 8;
  for (const auto& [lastRead, block] : candidates) {
    if (account.used <= target) break;
    block.first->uncache(block.second);
  }
}

void dropAllFiles(Env* env) {
  auto& all = registry().current();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [env](const std::unique_ptr<Directory>& d) { return d->env == env; }),
            all.end());
}

}  // namespace kf
