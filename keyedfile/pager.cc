// A first, simple Pager: every block read stays cached; a commit writes the
// changed blocks and the header into the file and flushes it. Not yet safe
// against a crash in the middle of a commit.
#include "keyedfile/pager.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "keyedfile/env.h"

namespace kf {

using namespace kfstatus;

namespace {

Status writeStatus(int err) { return err == ENOSPC ? kShortWrite : kWriteFailed; }

std::uint64_t blockOffset(int n) { return static_cast<std::uint64_t>(kBlockSize) * (n + 1); }

class SimplePager;

struct RegistryKey {
  Env* env;
  FileId id;
  bool operator<(const RegistryKey& o) const {
    if (env != o.env) return env < o.env;
    if (id.device != o.id.device) return id.device < o.id.device;
    return id.inode < o.id.inode;
  }
};

// The pagers this process has open. After fork() a child sees its parent's
// table but owns none of those files, so the table is bound to a pid.
struct Registry {
  pid_t pid = 0;
  std::map<RegistryKey, std::weak_ptr<SimplePager>> open;

  std::map<RegistryKey, std::weak_ptr<SimplePager>>& forThisProcess() {
    if (pid != ::getpid()) {
      pid = ::getpid();
      open.clear();
    }
    return open;
  }
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

class SimplePager : public Pager {
 public:
  SimplePager(Env* env, std::unique_ptr<File> file, FileId id)
      : env_(env), file_(std::move(file)), id_(id) {}
  ~SimplePager() override {
    auto& open = registry().forThisProcess();
    auto it = open.find({env_, id_});
    if (it != open.end() && it->second.expired()) open.erase(it);
  }

  Status load(bool fresh) {
    std::uint8_t block0[kBlockSize] = {};
    if (fresh) {
      for (int i = 0; i < 8; ++i) block0[kSignatureOffsets[i]] = kSignature[i];
      std::size_t written = 0;
      int err = file_->writeAt(0, block0, kBlockSize, &written);
      if (err != 0) return writeStatus(err);
      if (file_->sync() != 0) return kSyncFailed;
    }
    std::size_t got = 0;
    if (file_->readAt(0, header_, kHeaderSize, &got) != 0) return kSeekFailed;
    if (got < static_cast<std::size_t>(kHeaderSize)) return kShortRead;
    for (int i = 0; i < 8; ++i) {
      if (header_[kSignatureOffsets[i]] != static_cast<std::uint8_t>(kSignature[i])) {
        return kBadSignature;
      }
    }
    std::uint64_t length = 0;
    if (file_->size(&length) != 0) return kSeekFailed;
    std::uint64_t nodes = length / kBlockSize;
    nodes_ = nodes == 0 ? 0 : static_cast<int>(nodes - 1);
    cache_.resize(static_cast<std::size_t>(nodes_));
    return kOk;
  }

  const std::uint8_t* header() const override { return headerChanged_ ? opHeader_ : header_; }

  std::uint8_t* writableHeader() override {
    if (!headerChanged_) {
      std::memcpy(opHeader_, header_, kHeaderSize);
      headerChanged_ = true;
    }
    return opHeader_;
  }

  int nodesInFile() const override { return nodes_ + appended_; }

  Status node(int n, const Block** out) override {
    auto it = changed_.find(n);
    if (it != changed_.end()) {
      *out = it->second.get();
      return kOk;
    }
    if (n < 0 || n >= nodes_) return n >= 0 && n < nodesInFile() ? zeroNode(n, out) : kShortRead;
    Status s = loadNode(n);
    if (s == kOk) *out = cache_[static_cast<std::size_t>(n)].get();
    return s;
  }

  Status writableNode(int n, Block** out) override {
    auto it = changed_.find(n);
    if (it == changed_.end()) {
      const Block* current = nullptr;
      Status s = node(n, &current);
      if (s != kOk) return s;
      it = changed_.find(n);  // node() adds appended zero blocks itself
      if (it == changed_.end()) {
        auto copy = std::make_unique<Block>(*current);
        it = changed_.emplace(n, std::move(copy)).first;
      }
    }
    *out = it->second.get();
    return kOk;
  }

  Status appendZeroNodes(int count) override {
    if (count < 0 || nodesInFile() + count > kMaxNodes) return kFileFull;
    appended_ += count;
    return kOk;
  }

  void begin() override { rollback(); }

  Status commit() override {
    Status s = writeChanges();
    if (s != kOk) {
      rollback();
      return s;
    }
    if (headerChanged_) std::memcpy(header_, opHeader_, kHeaderSize);
    cache_.resize(static_cast<std::size_t>(nodes_ + appended_));
    for (auto& [n, block] : changed_) cache_[static_cast<std::size_t>(n)] = std::move(block);
    nodes_ += appended_;
    changed_.clear();
    headerChanged_ = false;
    appended_ = 0;
    ++version_;
    return kOk;
  }

  void rollback() override {
    changed_.clear();
    headerChanged_ = false;
    appended_ = 0;
  }

  std::uint64_t version() const override { return version_; }

 private:
  Status zeroNode(int n, const Block** out) {
    auto block = std::make_unique<Block>();
    std::memset(block->bytes, 0, kBlockSize);
    *out = block.get();
    changed_.emplace(n, std::move(block));
    return kOk;
  }

  Status loadNode(int n) {
    auto& slot = cache_[static_cast<std::size_t>(n)];
    if (slot) return kOk;
    auto block = std::make_unique<Block>();
    std::size_t got = 0;
    if (file_->readAt(blockOffset(n), block->bytes, kBlockSize, &got) != 0) return kSeekFailed;
    if (got != static_cast<std::size_t>(kBlockSize)) return kShortRead;
    slot = std::move(block);
    return kOk;
  }

  Status writeChanges() {
    bool any = headerChanged_ || appended_ > 0 || !changed_.empty();
    if (!any) return kOk;
    static const Block kZero{};
    for (int n = nodes_; n < nodes_ + appended_; ++n) {
      auto it = changed_.find(n);
      const Block* b = it == changed_.end() ? &kZero : it->second.get();
      std::size_t written = 0;
      int err = file_->writeAt(blockOffset(n), b->bytes, kBlockSize, &written);
      if (err != 0) return writeStatus(err);
    }
    for (auto& [n, block] : changed_) {
      if (n >= nodes_) continue;
      std::size_t written = 0;
      int err = file_->writeAt(blockOffset(n), block->bytes, kBlockSize, &written);
      if (err != 0) return writeStatus(err);
    }
    if (headerChanged_) {
      put32(opHeader_ + kHdrChangeCounter, get32(opHeader_ + kHdrChangeCounter) + 1);
      std::size_t written = 0;
      int err = file_->writeAt(0, opHeader_, kHeaderSize, &written);
      if (err != 0) return writeStatus(err);
    }
    return file_->sync() == 0 ? kOk : kSyncFailed;
  }

  Env* env_;
  std::unique_ptr<File> file_;
  FileId id_;
  std::uint8_t header_[kHeaderSize] = {};
  int nodes_ = 0;
  std::vector<std::unique_ptr<Block>> cache_;
  std::map<int, std::unique_ptr<Block>> changed_;
  std::uint8_t opHeader_[kHeaderSize] = {};
  bool headerChanged_ = false;
  int appended_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace

Status acquirePager(Env* env, const std::string& path, bool create,
                    std::shared_ptr<Pager>* out) {
  std::unique_ptr<File> file;
  int err = env->openFile(path, create ? OpenMode::kCreateNew : OpenMode::kExisting, &file);
  if (err == EEXIST) return kExists;
  if (err != 0) return kCannotOpen;
  FileId id;
  if (file->identity(&id) != 0) return kCannotOpen;
  auto& open = registry().forThisProcess();
  auto it = open.find({env, id});
  if (it != open.end()) {
    if (auto existing = it->second.lock()) {
      *out = existing;
      return kOk;
    }
  }
  if (file->lockExclusive() != 0) return kInUse;
  auto pager = std::make_shared<SimplePager>(env, std::move(file), id);
  Status s = pager->load(create);
  if (s != kOk) {
    if (create) {
      pager.reset();
      env->removeFile(path);
    }
    return s;
  }
  if (create) env->syncDir(dirOf(path));
  open[{env, id}] = pager;
  *out = std::move(pager);
  return kOk;
}

void closeAllFiles() {}

}  // namespace kf
