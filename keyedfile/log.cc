// Writing, reading and applying the commit log; the format is in log.h.
#include "keyedfile/log.h"

#include <algorithm>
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
      return length > kFileName && length <= kFileName + kMaxFileNameLength;
    case kRecBlock:
      return length == kBlockContent + kBlockSize;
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

std::uint32_t sectorSum(const std::uint8_t* sector) { return crc32c(0, sector, kSectorSize); }

namespace {

void addSum(std::vector<std::uint32_t>* sums, std::uint32_t sum) {
  if (std::find(sums->begin(), sums->end(), sum) == sums->end()) sums->push_back(sum);
}

// Makes the records of one group, which its commit record has just closed,
// take effect in `f`.
void applyRecord(const std::uint8_t* rec, LoggedFile* f) {
  const std::uint32_t value = get32(rec + kRecValue);
  const std::uint8_t* payload = rec + kRecordHeaderSize;
  if (rec[kRecType] == kRecBlock) {
    const int node = static_cast<int>(value);
    const std::uint8_t* bytes = payload + kBlockContent;
    std::memcpy(f->blocks[node].bytes, bytes, kBlockSize);
    auto& sums = f->sectorSums[node];
    for (int s = 0; s < kSectorsPerBlock; ++s) {
      addSum(&sums[s], get32(payload + kBlockPriorSums + 4 * s));
      addSum(&sums[s], sectorSum(bytes + s * kSectorSize));
    }
  } else if (rec[kRecType] == kRecHeader) {
    HeaderBytes header;
    std::memcpy(header.data(), payload, kHeaderSize);
    f->headers.push_back(header);
  } else {
    f->nodeCount = static_cast<int>(value);
  }
}

}  // namespace

Status readLog(File* file, LogContents* out) {
  *out = LogContents();
  std::uint64_t length = 0;
  if (file->size(&length) != 0) return kSeekFailed;
  std::vector<std::uint8_t> log(static_cast<std::size_t>(length));
  std::size_t got = 0;
  if (length > 0 && file->readAt(0, log.data(), log.size(), &got) != 0) return kSeekFailed;
  log.resize(got);
  if (log.size() < static_cast<std::size_t>(kLogHeaderSize)) return kOk;
  if (std::memcmp(log.data(), kLogMagic, kLogVersionAt) != 0) return kOk;
  std::uint32_t headerCrc = crc32c(0, log.data(), kLogHeaderCrc);
  if (get32(log.data() + kLogHeaderCrc) != headerCrc) return kOk;
  if (log[kLogVersionAt] != kLogVersion) {
    out->otherVersion = log[kLogVersionAt];
    return kOk;
  }

  std::vector<LoggedFile>& files = out->files;
  // Records of the group not yet closed: (slot, offset of the record).
  std::vector<std::pair<int, std::size_t>> pending;
  std::map<int, std::size_t> slotIndex;  // slot -> index into files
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
    int slot = get16(rec + kRecSlot);
    std::uint32_t value = get32(rec + kRecValue);
    if (type == kRecFile) {
      // Naming a slot takes effect at once: it changes no file. A slot is
      // named once, and a file has one slot in a generation.
      LoggedFile named;
      const std::uint8_t* p = rec + kRecordHeaderSize;
      named.name.assign(reinterpret_cast<const char*>(p + kFileName), payload - kFileName);
      named.firstNodeCount = static_cast<int>(get32(p + kFileNodes));
      std::memcpy(named.firstHeader.data(), p + kFileHeader, kHeaderSize);
      bool known = std::any_of(files.begin(), files.end(),
                               [&named](const LoggedFile& f) { return f.name == named.name; });
      if (slotIndex.count(slot) != 0 || known || named.firstNodeCount > kMaxNodes) break;
      slotIndex[slot] = files.size();
      files.push_back(std::move(named));
    } else if (type == kRecCommit) {
      for (auto [s, at] : pending) applyRecord(log.data() + at, &files[slotIndex[s]]);
      pending.clear();
    } else {
      // A record for a slot never named, or a node number out of range,
      // cannot come from this engine: the log ends here.
      if (slotIndex.count(slot) == 0 || value > static_cast<std::uint32_t>(kMaxNodes)) break;
      pending.emplace_back(slot, pos);
    }
    chain = crc;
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
  if (!logged.headers.empty()) {
    int err = file->writeAt(0, logged.headers.back().data(), kHeaderSize, &written);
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

int CommitLog::nameFile(const std::string& name, int nodes, const std::uint8_t* header) {
  std::uint8_t payload[kFileName + kMaxFileNameLength];
  put32(payload + kFileNodes, static_cast<std::uint32_t>(nodes));
  std::memcpy(payload + kFileHeader, header, kHeaderSize);
  std::size_t n = name.size() < kMaxFileNameLength ? name.size() : kMaxFileNameLength;
  std::memcpy(payload + kFileName, name.data(), n);
  int slot = nextSlot_++;
  addRecord(kRecFile, slot, 0, payload, static_cast<std::uint32_t>(kFileName + n));
  return slot;
}

void CommitLog::addBlock(int slot, int node, const std::uint8_t* bytes,
                         const std::uint8_t* replaced) {
  std::uint8_t payload[kBlockContent + kBlockSize];
  for (int s = 0; s < kSectorsPerBlock; ++s) {
    put32(payload + kBlockPriorSums + 4 * s, sectorSum(replaced + s * kSectorSize));
  }
  std::memcpy(payload + kBlockContent, bytes, kBlockSize);
  addRecord(kRecBlock, slot, static_cast<std::uint32_t>(node), payload, sizeof payload);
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
