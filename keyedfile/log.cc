// Writing, reading and applying the commit log; the format is in log.h.
#include "keyedfile/log.h"

#include <cerrno>
#include <cstring>

#include "keyedfile/crc32c.h"
#include "keyedfile/create_file.h"

namespace kf {

namespace {

// The log file grows in steps of this size, so most commits overwrite
// space that exists already and their flush has no length to record.
constexpr std::uint64_t kAllocationStep = 64 * 1024;
constexpr char kLogSuffix[] = ".wal";

std::uint64_t gFoldThreshold = 1024 * 1024;

std::uint64_t get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(get32(p)) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}
void put64(std::uint8_t* p, std::uint64_t v) {
  put32(p, static_cast<std::uint32_t>(v));
  put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

std::uint32_t chainedCrc(std::uint32_t previous, const std::uint8_t* record, std::size_t n) {
  std::uint8_t prev[4];
  put32(prev, previous);
  return crc32c(crc32c(0, prev, 4), record, n);
}

[[nodiscard]] Status writeStatus(int err) { return err == ENOSPC ? kShortWrite : kWriteFailed; }

// Whether `length` is a payload length a record of `type` can have.
bool payloadLengthFits(std::uint8_t type, std::uint32_t length) {
  switch (type) {
    case kRecFile:
      return length >= 16 && length <= 16 + kMaxFileNameLength;
    case kRecBlock:
      return length == kBlockSize;
    case kRecHeader:
      return length == kHeaderSize;
    case kRecLength:
    case kRecCommit:
      return length == 0;
    default:
      return false;
  }
}

}  // namespace

bool isLogName(const std::string& name) { return isOwnFileName(name, kLogSuffix); }

void setFoldThreshold(std::uint64_t bytes) { gFoldThreshold = bytes; }
std::uint64_t foldThreshold() { return gFoldThreshold; }

Status readLog(File* file, std::vector<LoggedFile>* out) {
  out->clear();
  std::uint64_t length = 0;
  if (file->size(&length) != 0) return kSeekFailed;
  std::vector<std::uint8_t> log(static_cast<std::size_t>(length));
  std::size_t got = 0;
  if (length > 0 && file->readAt(0, log.data(), log.size(), &got) != 0) return kSeekFailed;
  log.resize(got);
  if (log.size() < static_cast<std::size_t>(kLogHeaderSize)) return kOk;
  if (std::memcmp(log.data(), kLogMagic, sizeof kLogMagic) != 0) return kOk;
  std::uint32_t headerCrc = crc32c(0, log.data(), kLogHeaderCrc);
  if (get32(log.data() + kLogHeaderCrc) != headerCrc) return kOk;

  // Records of the group not yet closed: (slot, offset of the record).
  std::vector<std::pair<int, std::size_t>> pending;
  std::map<int, std::size_t> slotIndex;  // slot -> index into *out
  std::uint32_t chain = headerCrc;
  std::size_t pos = kLogHeaderSize;
  while (log.size() - pos >= static_cast<std::size_t>(kRecordHeaderSize + kRecordCrcSize)) {
    const std::uint8_t* rec = log.data() + pos;
    std::uint8_t type = rec[kRecType];
    std::uint32_t payload = get32(rec + kRecPayloadLength);
    if (rec[1] != 0 || !payloadLengthFits(type, payload)) break;
    std::size_t body = kRecordHeaderSize + payload;
    if (log.size() - pos < body + kRecordCrcSize) break;
    std::uint32_t crc = chainedCrc(chain, rec, body);
    if (get32(rec + body) != crc) break;
    chain = crc;
    int slot = get16(rec + kRecSlot);
    if (type == kRecFile) {
      // Naming a slot takes effect at once: it changes no file.
      LoggedFile named;
      named.id.device = get64(rec + kRecordHeaderSize);
      named.id.inode = get64(rec + kRecordHeaderSize + 8);
      named.name.assign(reinterpret_cast<const char*>(rec + kRecordHeaderSize + 16), payload - 16);
      if (slotIndex.count(slot) == 0) {
        slotIndex[slot] = out->size();
        out->push_back(std::move(named));
      }
    } else if (type == kRecCommit) {
      for (auto [s, at] : pending) {
        const std::uint8_t* r = log.data() + at;
        LoggedFile& f = (*out)[slotIndex[s]];
        std::uint32_t value = get32(r + kRecValue);
        const std::uint8_t* data = r + kRecordHeaderSize;
        if (r[kRecType] == kRecBlock) {
          std::memcpy(f.blocks[static_cast<int>(value)].bytes, data, kBlockSize);
        } else if (r[kRecType] == kRecHeader) {
          f.hasHeader = true;
          std::memcpy(f.header, data, kHeaderSize);
        } else {
          f.nodeCount = static_cast<int>(value);
        }
      }
      pending.clear();
    } else {
      // A record for a slot never named, or a node number out of range,
      // cannot come from this engine: the log ends here.
      std::uint32_t value = get32(rec + kRecValue);
      if (slotIndex.count(slot) == 0 || value > static_cast<std::uint32_t>(kMaxNodes)) break;
      pending.emplace_back(slot, pos);
    }
    pos += body + kRecordCrcSize;
  }
  return kOk;
}

Status applyLogged(File* file, const LoggedFile& logged) {
  std::uint64_t length = 0;
  if (file->size(&length) != 0) return kSeekFailed;
  if (logged.nodeCount >= 0) {
    std::uint64_t wanted = static_cast<std::uint64_t>(kBlockSize) * (logged.nodeCount + 1);
    if (length < wanted && file->truncate(wanted) != 0) return kWriteFailed;
  }
  std::size_t written = 0;
  for (const auto& [node, block] : logged.blocks) {
    std::uint64_t offset = static_cast<std::uint64_t>(kBlockSize) * (node + 1);
    int err = file->writeAt(offset, block.bytes, kBlockSize, &written);
    if (err != 0) return writeStatus(err);
  }
  if (logged.hasHeader) {
    int err = file->writeAt(0, logged.header, kHeaderSize, &written);
    if (err != 0) return writeStatus(err);
  }
  return file->sync() == 0 ? kOk : kSyncFailed;
}

CommitLog::CommitLog(Env* env, std::string dir, std::string path, std::unique_ptr<File> file)
    : env_(env), dir_(std::move(dir)), path_(std::move(path)), file_(std::move(file)) {}

CommitLog::~CommitLog() = default;

Status CommitLog::create(Env* env, const std::string& dir, std::unique_ptr<CommitLog>* out) {
  std::string path;
  std::unique_ptr<File> file;
  if (createOwnFile(env, dir, kLogSuffix, &path, &file) != kOk) return kWriteFailed;
  std::unique_ptr<CommitLog> log(new CommitLog(env, dir, path, std::move(file)));
  Status s = log->restart();
  if (s == kOk && env->syncDir(dir) != 0) s = kSyncFailed;
  if (s != kOk) {
    log->file_.reset();
    env->removeFile(path);
    return s;
  }
  *out = std::move(log);
  return kOk;
}

Status CommitLog::writeHeader() {
  std::uint8_t header[kLogHeaderSize] = {};
  std::memcpy(header, kLogMagic, sizeof kLogMagic);
  put32(header + kLogGeneration, generation_);
  put32(header + kLogSalt, salt_);
  put64(header + kLogWriter, env_->processId());
  std::uint32_t crc = crc32c(0, header, kLogHeaderCrc);
  put32(header + kLogHeaderCrc, crc);
  std::size_t written = 0;
  int err = file_->writeAt(0, header, kLogHeaderSize, &written);
  if (err != 0) return writeStatus(err);
  if (file_->sync() != 0) return kSyncFailed;
  chainCrc_ = crc;
  return kOk;
}

Status CommitLog::restart() {
  dropGroup();
  if (removing_) return kWriteFailed;
  needsRestart_ = true;
  if (allocated_ == 0 && file_->size(&allocated_) != 0) return kSeekFailed;
  ++generation_;
  env_->randomBytes(&salt_, sizeof salt_);
  Status s = writeHeader();
  if (s != kOk) return s;
  end_ = kLogHeaderSize;
  if (allocated_ < end_) allocated_ = end_;
  nextSlot_ = 0;
  needsRestart_ = false;
  return kOk;
}

Status CommitLog::remove() {
  removing_ = true;
  needsRestart_ = true;
  int err = env_->removeFile(path_);
  if (err != 0 && err != ENOENT) return kWriteFailed;
  return env_->syncDir(dir_) == 0 ? kOk : kSyncFailed;
}

void CommitLog::addRecord(RecordType type, int slot, std::uint32_t value,
                          const std::uint8_t* payload, std::uint32_t length) {
  if (group_.empty()) groupCrc_ = chainCrc_;
  std::size_t at = group_.size();
  group_.resize(at + kRecordHeaderSize + length + kRecordCrcSize);
  std::uint8_t* rec = group_.data() + at;
  rec[kRecType] = type;
  rec[1] = 0;
  put16(rec + kRecSlot, static_cast<std::uint16_t>(slot));
  put32(rec + kRecValue, value);
  put32(rec + kRecPayloadLength, length);
  if (length > 0) std::memcpy(rec + kRecordHeaderSize, payload, length);
  groupCrc_ = chainedCrc(groupCrc_, rec, kRecordHeaderSize + length);
  put32(rec + kRecordHeaderSize + length, groupCrc_);
}

int CommitLog::nameFile(const FileId& id, const std::string& name) {
  std::uint8_t payload[16 + kMaxFileNameLength];
  put64(payload, id.device);
  put64(payload + 8, id.inode);
  std::size_t n = name.size() < kMaxFileNameLength ? name.size() : kMaxFileNameLength;
  std::memcpy(payload + 16, name.data(), n);
  int slot = nextSlot_++;
  addRecord(kRecFile, slot, 0, payload, static_cast<std::uint32_t>(16 + n));
  return slot;
}

void CommitLog::addBlock(int slot, int node, const std::uint8_t* bytes) {
  addRecord(kRecBlock, slot, static_cast<std::uint32_t>(node), bytes, kBlockSize);
}

void CommitLog::addHeader(int slot, const std::uint8_t* header) {
  addRecord(kRecHeader, slot, 0, header, kHeaderSize);
}

void CommitLog::addLength(int slot, int nodes) {
  addRecord(kRecLength, slot, static_cast<std::uint32_t>(nodes), nullptr, 0);
}

void CommitLog::dropGroup() { group_.clear(); }

Status CommitLog::commitGroup() {
  if (needsRestart_) {
    dropGroup();
    return kWriteFailed;
  }
  addRecord(kRecCommit, 0, 0, nullptr, 0);
  std::uint64_t groupEnd = end_ + group_.size();
  // Growing the log: zeros up to the next step go out in the same write,
  // so the following commits find their space allocated.
  std::size_t toWrite = group_.size();
  if (groupEnd > allocated_) {
    std::uint64_t newEnd = (groupEnd + kAllocationStep - 1) / kAllocationStep * kAllocationStep;
    group_.resize(static_cast<std::size_t>(newEnd - end_), 0);
    toWrite = group_.size();
  }
  std::size_t written = 0;
  int err = file_->writeAt(end_, group_.data(), toWrite, &written);
  Status s = kOk;
  if (err != 0) {
    s = writeStatus(err);
  } else if (file_->sync() != 0) {
    s = kSyncFailed;
  }
  if (s != kOk) {
    needsRestart_ = true;
    dropGroup();
    return s;
  }
  if (end_ + toWrite > allocated_) allocated_ = end_ + toWrite;
  end_ = groupEnd;
  chainCrc_ = groupCrc_;
  dropGroup();
  return kOk;
}

}  // namespace kf
