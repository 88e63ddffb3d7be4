// The simulated disk of FaultEnv; see fault_env.h.
#include "keyedfile/fault_env.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace kf {

namespace {

// Short writes are cut and torn writes are mixed in units of this size.
constexpr std::size_t kSector = 512;

// Both counters run on for the whole process, so envs alive together differ in device and process
// id. The device number also seeds random_, so what randomBytes gives depends on how many envs
// were built before.
std::uint64_t gNextDevice = 1;
std::uint64_t gNextProcess = 1000;

// "a//b/./c" and "a/b/c" name the same file here.
std::string normal(const std::string& path) {
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      if (out.empty() || out.back() != '/') out += '/';
      ++i;
    } else if (path.compare(i, 2, "./") == 0 && (out.empty() || out.back() == '/')) {
      // Dropped only where a path component starts: "a/./b" loses the dot, while "a./b" keeps it.
      i += 2;
    } else {
      out += path[i++];
    }
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

// Names and open handles share an Inode through shared_ptr, so linked names show the same bytes
// and a removed file stays usable through handles still open. No pending byte lies past the end of
// current; afterLoss relies on this when it copies into its image.
struct FaultEnv::Inode {
  struct Write {
    std::uint64_t offset;
    std::string bytes;
  };
  std::uint64_t number = 0;
  std::string durable;          // what was flushed
  std::string current;          // what a reader sees
  std::vector<Write> pending;   // writes since the last flush, in order
  const void* lockHolder = nullptr;

  void write(std::uint64_t offset, const char* p, std::size_t n) {
    if (current.size() < offset + n) current.resize(offset + n, '\0');
    std::memcpy(current.data() + offset, p, n);
    pending.push_back({offset, std::string(p, n)});
  }
  void flush() {
    durable = current;
    pending.clear();
  }
  // The content after a power loss.
  std::string afterLoss(PowerLoss mode, std::mt19937& random) const {
    if (mode == PowerLoss::kDropUnflushed) return durable;
    if (mode == PowerLoss::kKeepAll) return current;
    // The surviving length is drawn apart from the sectors. The image is built at the larger of
    // the two sizes, so that every pending byte fits, and is cut to the drawn length at the end.
    std::size_t length = random() % 2 == 0 ? durable.size() : current.size();
    std::string image = durable;
    image.resize(std::max(durable.size(), current.size()), '\0');
    std::size_t sectors = (image.size() + kSector - 1) / kSector;
    for (std::size_t s = 0; s < sectors; ++s) {
      std::uint64_t lo = s * kSector;
      std::uint64_t hi = lo + kSector;
      std::vector<const Write*> touching;
      for (const Write& w : pending) {
        if (w.offset < hi && w.offset + w.bytes.size() > lo) touching.push_back(&w);
      }
      if (touching.empty()) continue;
      // The sector as it stood after some prefix of its writes.
      std::size_t keep = random() % (touching.size() + 1);
      for (std::size_t k = 0; k < keep; ++k) {
        const Write& w = *touching[k];
        // Only the part of the write inside this sector is copied. A write of 100 bytes at offset
        // 500 gives bytes 500 to 511 to sector 0 and, starting from its own byte 12, bytes 512 to
        // 599 to sector 1, and either part may survive without the other.
        std::uint64_t from = std::max<std::uint64_t>(lo, w.offset);
        std::uint64_t to = std::min<std::uint64_t>(hi, w.offset + w.bytes.size());
        std::memcpy(image.data() + from, w.bytes.data() + (from - w.offset), to - from);
      }
    }
    image.resize(length);
    return image;
  }
};

// An open handle. It keeps its inode alive but holds the env by plain pointer, so the env must
// outlive every call made through it.
class FaultFile : public File {
 public:
  FaultFile(FaultEnv* env, std::shared_ptr<FaultEnv::Inode> inode)
      : env_(env), inode_(std::move(inode)) {}
  ~FaultFile() override {
    // Closing is the only way a lock is given up. The test keeps a handle that never got the lock
    // from releasing another's.
    if (inode_->lockHolder == this) inode_->lockHolder = nullptr;
  }

  int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (int err = env_->checkPower()) return err;
    const std::string& data = inode_->current;
    // Reading at or past the end succeeds with zero bytes. Returning here also keeps the unsigned
    // subtraction below from wrapping.
    if (offset >= data.size()) return 0;
    *got = std::min<std::size_t>(n, data.size() - offset);
    std::memcpy(buf, data.data() + offset, *got);
    return 0;
  }

  int writeAt(std::uint64_t offset, const void* buf, std::size_t n,
              std::size_t* written) override {
    *written = 0;
    int err = env_->beginIo();
    if (err == ENOSPC) {
      // With offset 1024 and n 1024 the end is 1536, so 512 bytes are written. With offset 100 and
      // n 200 it rounds down to 0, before the offset, and nothing is.
      const std::uint64_t end = (offset + n / 2) / kSector * kSector;
      *written = end > offset ? static_cast<std::size_t>(end - offset) : 0;
      inode_->write(offset, static_cast<const char*>(buf), *written);
    }
    if (err != 0) return err;
    inode_->write(offset, static_cast<const char*>(buf), n);
    *written = n;
    return 0;
  }

  int size(std::uint64_t* out) override {
    if (int err = env_->checkPower()) return err;
    *out = inode_->current.size();
    return 0;
  }

  int truncate(std::uint64_t length) override {
    if (int err = env_->beginIo()) return err;
    std::string& data = inode_->current;
    if (length > data.size()) {
      // Growing: as zeros written at the end.
      std::string zeros(length - data.size(), '\0');
      inode_->write(data.size(), zeros.data(), zeros.size());
    } else {
      data.resize(length);
      inode_->pending.push_back({length, std::string()});
      // Pending writes are clipped too, or a later power loss could bring back bytes from beyond
      // the cut. Truncating to 1000 leaves 100 bytes of a 200-byte write at 900 and none of a
      // write at 1000. The durable bytes stay until the next flush, so the old length can still
      // come back.
      for (auto& w : inode_->pending) {
        if (w.offset >= length) w.bytes.clear();
        else if (w.offset + w.bytes.size() > length) w.bytes.resize(length - w.offset);
      }
    }
    return 0;
  }

  int sync() override {
    // A failed flush keeps the pending writes, so a later sync can still make them durable.
    if (int err = env_->beginIo()) return err;
    inode_->flush();
    ++env_->fileFlushes_;
    return 0;
  }

  int lockExclusive() override {
    if (int err = env_->checkPower()) return err;
    // The lock belongs to a handle, not to a process: a second handle on the same file is refused
    // even within one env, while the holder may lock again.
    if (inode_->lockHolder != nullptr && inode_->lockHolder != this) return EWOULDBLOCK;
    inode_->lockHolder = this;
    return 0;
  }

  int identity(FileId* out) override {
    if (int err = env_->checkPower()) return err;
    out->device = env_->device_;
    out->inode = inode_->number;
    return 0;
  }

 private:
  FaultEnv* env_;
  std::shared_ptr<FaultEnv::Inode> inode_;
};

FaultEnv::FaultEnv()
    : device_(gNextDevice++), processId_(gNextProcess++), random_(static_cast<unsigned>(device_)) {}

FaultEnv::~FaultEnv() = default;

void FaultEnv::failIoAt(long n, int err) {
  // Stored as an absolute count. After 5 I/Os, n = 1 gives 6, which the next beginIo reaches. Only
  // that one I/O fails, and a new call replaces the old setting.
  failAt_ = ioCount_ + n;
  failErr_ = err;
}

void FaultEnv::cutPowerAt(long n) { cutAt_ = ioCount_ + n; }

int FaultEnv::checkPower() const { return powerCut_ ? EIO : 0; }

int FaultEnv::beginIo() {
  ++ioCount_;
  // Zero means no cut is planned, and needs its own test because the comparison is not for
  // equality. Once set, powerCut_ stays set and outranks the error from failIoAt.
  if (cutAt_ > 0 && ioCount_ >= cutAt_) powerCut_ = true;
  if (powerCut_) return EIO;
  return ioCount_ == failAt_ ? failErr_ : 0;
}

std::unique_ptr<FaultEnv> FaultEnv::afterPowerLoss(PowerLoss mode, std::uint32_t seed) const {
  std::mt19937 random(seed);
  auto env = std::make_unique<FaultEnv>();
  // One copy per inode, so names linked to the same file still share it and its torn content is
  // drawn only once.
  std::map<const Inode*, std::shared_ptr<Inode>> copies;
  auto copyOf = [&](const std::shared_ptr<Inode>& inode) {
    auto& copy = copies[inode.get()];
    if (!copy) {
      copy = std::make_shared<Inode>();
      copy->number = inode->number;
      copy->current = inode->afterLoss(mode, random);
      copy->durable = copy->current;
    }
    return copy;
  };
  // Names created or removed since the directory was flushed may or may
  // not have reached the disk.
  std::map<std::string, std::shared_ptr<Inode>> survivors;
  std::vector<std::string> all;
  for (const auto& [name, inode] : names_) all.push_back(name);
  for (const auto& [name, inode] : durableNames_) all.push_back(name);
  // Sorted and without duplicates, each name is drawn for once and in a fixed order, so the same
  // disk and seed give the same result.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  for (const std::string& name : all) {
    auto now = names_.find(name);
    auto flushed = durableNames_.find(name);
    std::shared_ptr<Inode> nowInode = now == names_.end() ? nullptr : now->second;
    std::shared_ptr<Inode> flushedInode = flushed == durableNames_.end() ? nullptr : flushed->second;
    std::shared_ptr<Inode> pick = flushedInode;
    // Inodes are compared, so a replaced file counts as changed as well as a created or removed
    // one. Each name is drawn alone: after an unflushed rename, kTear may leave the old name, the
    // new one, both or neither.
    if (nowInode != flushedInode) {
      if (mode == PowerLoss::kKeepAll || (mode == PowerLoss::kTear && random() % 2 == 0)) {
        pick = nowInode;
      }
    }
    if (pick) survivors[name] = copyOf(pick);
  }
  env->names_ = survivors;
  env->durableNames_ = survivors;
  env->nextInode_ = nextInode_;
  env->device_ = device_;  // the same disk
  return env;
}

bool FaultEnv::contents(const std::string& path, std::string* out) const {
  auto it = names_.find(normal(path));
  if (it == names_.end()) return false;
  *out = it->second->current;
  return true;
}

void FaultEnv::setContents(const std::string& path, const std::string& bytes) {
  std::string name = normal(path);
  // An existing inode is reused, so open handles see the new bytes. No I/O is counted.
  auto& inode = names_[name];
  if (!inode) {
    inode = std::make_shared<Inode>();
    inode->number = nextInode_++;
  }
  inode->current = bytes;
  inode->flush();
  durableNames_[name] = inode;
}

int FaultEnv::openFile(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
  std::string name = normal(path);
  auto it = names_.find(name);
  if (mode == OpenMode::kExisting) {
    if (int err = checkPower()) return err;
    if (it == names_.end()) return ENOENT;
  } else {
    // Refusals come before beginIo here, as in removeFile and linkFile, so they do not use up a
    // count towards failIoAt or cutPowerAt.
    if (it != names_.end()) return checkPower() != 0 ? EIO : EEXIST;
    if (int err = beginIo()) return err;
    auto inode = std::make_shared<Inode>();
    inode->number = nextInode_++;
    // The name enters names_ only. Until syncDir runs on its directory a power loss can drop it,
    // even if the file's bytes were flushed.
    it = names_.emplace(name, std::move(inode)).first;
  }
  *out = std::make_unique<FaultFile>(this, it->second);
  return 0;
}

int FaultEnv::removeFile(const std::string& path) {
  std::string name = normal(path);
  if (names_.count(name) == 0) return checkPower() != 0 ? EIO : ENOENT;
  if (int err = beginIo()) return err;
  names_.erase(name);
  return 0;
}

int FaultEnv::linkFile(const std::string& from, const std::string& to) {
  auto it = names_.find(normal(from));
  if (it == names_.end()) return checkPower() != 0 ? EIO : ENOENT;
  std::string name = normal(to);
  if (names_.count(name) != 0) return checkPower() != 0 ? EIO : EEXIST;
  if (int err = beginIo()) return err;
  names_[name] = it->second;
  return 0;
}

int FaultEnv::renameFile(const std::string& from, const std::string& to) {
  auto it = names_.find(normal(from));
  if (it == names_.end()) return checkPower() != 0 ? EIO : ENOENT;
  if (int err = beginIo()) return err;
  // Taken before the erase, which ends the iterator. A file already at the target name is
  // replaced.
  std::shared_ptr<Inode> inode = it->second;
  names_.erase(it);
  names_[normal(to)] = std::move(inode);
  return 0;
}

int FaultEnv::syncDir(const std::string& dir) {
  if (int err = beginIo()) return err;
  ++dirFlushes_;
  std::string d = normal(dir);
  auto inDir = [&](const std::string& name) { return normal(dirOf(name)) == d; };
  // Removals first, then the names present now. Only names directly in this directory are touched,
  // so a rename across directories needs both flushed. File contents stay pending.
  for (auto it = durableNames_.begin(); it != durableNames_.end();) {
    it = inDir(it->first) && names_.count(it->first) == 0 ? durableNames_.erase(it) : std::next(it);
  }
  for (const auto& [name, inode] : names_) {
    if (inDir(name)) durableNames_[name] = inode;
  }
  return 0;
}

int FaultEnv::listDir(const std::string& dir, std::vector<std::string>* names) {
  if (int err = checkPower()) return err;
  names->clear();
  std::string d = normal(dir);
  for (const auto& [name, inode] : names_) {
    if (normal(dirOf(name)) == d) names->push_back(baseOf(name));
  }
  return 0;
}

// Succeeds for any path while the power is on, even one that names nothing, so it cannot serve to
// test whether a file exists.
int FaultEnv::fileIdOf(const std::string& path, FileId* out) {
  if (int err = checkPower()) return err;
  std::string name = normal(path);
  auto it = names_.find(name);
  out->device = device_;
  // A name that is no file is taken for a directory; directories get
  // numbers far from the files'.
  out->inode = it != names_.end() ? it->second->number
                                  : (std::hash<std::string>{}(name) | (1ull << 63));
  return 0;
}

void FaultEnv::randomBytes(void* buf, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buf);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(random_());
}

}  // namespace kf
