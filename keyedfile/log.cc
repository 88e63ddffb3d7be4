// Writing, reading and applying the commit log; the format is in log.h.
#include "keyedfile/log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "keyedfile/crc32c.h"
#include "keyedfile/create_file.h"

namespace kf {

namespace {

// The log file grows in steps of at least this size, twice as large as it
// is up to the fold threshold, so most commits overwrite space that exists
// already and their flush has no length to record.
constexpr std::uint64_t kAllocationStep = 64 * 1024;
constexpr char kLogSuffix[] = ".wal";

// Read each time a commit grows the log, so a new value affects later growth but leaves space
// already allocated as it is.
std::uint64_t gFoldThreshold = 4 * 1024 * 1024;

// Zero words inside a piece that are worth a zero piece of their own.
constexpr int kZeroRunWords = 2;
constexpr int kWordSize = 8;
constexpr int kBlockWords = kBlockSize / kWordSize;

void put64(std::uint8_t* p, std::uint64_t v) {
  put32(p, static_cast<std::uint32_t>(v));
  put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// An exact multiple of step stays as it is, and step must not be zero. With a step of 65536, 65536
// gives 65536 and 65537 gives 131072.
std::uint64_t roundUp(std::uint64_t n, std::uint64_t step) { return (n + step - 1) / step * step; }

// The previous checksum is fed in as its four stored bytes, then the record. A record thus passes
// only behind the one it was written after, so intact bytes left from an earlier generation do not
// fit the chain.
std::uint32_t chainedCrc(std::uint32_t previous, const std::uint8_t* record, std::size_t n) {
  std::uint8_t prev[4];
  put32(prev, previous);
  return crc32c(crc32c(0, prev, 4), record, n);
}

// A full disk gets a status of its own, so callers can tell it from other write errors.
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
    case kRecChange:
      // At least 16 bytes of checksums and at most 1031, since addBlock writes a whole block from
      // 1032 up. The lower bound also keeps length - kChangePieces from wrapping in piecesFit and
      // applyRecord. A payload of exactly 16 is a change without pieces, which addBlock writes
      // when both contents are equal.
      return length >= kChangePieces && length < kBlockContent + kBlockSize;
    default:
      return false;
  }
}

void putSums(std::uint8_t* p, const SectorSums& sums) {
  for (int s = 0; s < kSectorsPerBlock; ++s) put32(p + 4 * s, sums[s]);
}

SectorSums getSums(const std::uint8_t* p) {
  SectorSums sums{};
  for (int s = 0; s < kSectorsPerBlock; ++s) sums[s] = get32(p + 4 * s);
  return sums;
}

// One piece of a change: `length` bytes at `offset`, zeros or not.
struct Piece {
  int offset;
  int length;
  bool zeros;
};

// Copied with memcpy because the block need not be aligned for a 64-bit read. Callers only compare
// words with each other or with zero, so byte order does not matter.
std::uint64_t wordAt(const std::uint8_t* block, int w) {
  std::uint64_t v;
  std::memcpy(&v, block + w * kWordSize, sizeof v);
  return v;
}

// Adds the pieces of [from, to), a stretch of `now` that differs from what
// it replaces: runs of zero words as zero pieces, the rest literal.
int splitOnZeros(const std::uint8_t* now, int from, int to, Piece* out) {
  int count = 0;
  int literal = from;  // where the literal piece being built starts
  // Rounded up, while lastWord is rounded down, so partial words at either end stay literal. With
  // from 3, to 40 and words 2 and 3 zero, w starts at 1 and lastWord is 5, and the pieces are
  // literal 3 to 15, zeros 16 to 31 and literal 32 to 39. When the stretch lies inside one word
  // the loop does not run and one literal covers it.
  int w = (from + kWordSize - 1) / kWordSize;
  const int lastWord = to / kWordSize;  // words [w, lastWord) lie wholly inside
  while (w < lastWord) {
    if (wordAt(now, w) != 0) {
      ++w;
      continue;
    }
    int zeroEnd = w + 1;
    while (zeroEnd < lastWord && wordAt(now, zeroEnd) == 0) ++zeroEnd;
    // Cutting a zero run out of a literal can cost two more piece headers, 8 bytes: one for the
    // zeros and one for the literal resumed after them. A single zero word would save no more than
    // that, while two words save 16. A shorter run stays in the literal, because its start is not
    // moved.
    if (zeroEnd - w >= kZeroRunWords) {
      if (w * kWordSize > literal) out[count++] = Piece{literal, w * kWordSize - literal, false};
      out[count++] = Piece{w * kWordSize, (zeroEnd - w) * kWordSize, true};
      literal = zeroEnd * kWordSize;
    }
    w = zeroEnd;
  }
  if (to > literal) out[count++] = Piece{literal, to - literal, false};
  return count;
}

// The pieces in which `now` differs from `before`, in rising order: each
// run of differing eight-byte words, cut to its first and last differing
// byte, with runs of zero words in it as zero pieces.
int diffPieces(const std::uint8_t* before, const std::uint8_t* now, Piece* out) {
  int count = 0;
  int w = 0;
  while (w < kBlockWords) {
    while (w < kBlockWords && wordAt(before, w) == wordAt(now, w)) ++w;
    if (w == kBlockWords) break;
    int end = w + 1;
    while (end < kBlockWords && wordAt(before, end) != wordAt(now, end)) ++end;
    // The two trimming loops need no bounds check: the first and the last word of the run are
    // known to differ, so each loop meets a differing byte within eight steps.
    int from = w * kWordSize;
    while (before[from] == now[from]) ++from;
    int to = end * kWordSize;
    while (before[to - 1] == now[to - 1]) --to;
    count += splitOnZeros(now, from, to, out + count);
    w = end;
  }
  return count;
}

int encodedSize(const Piece* pieces, int count) {
  int size = 0;
  // A zero piece costs its header alone, whatever its length. This must agree with what addBlock
  // writes, because the record is sized from it before the pieces are filled in.
  for (int i = 0; i < count; ++i) size += kPieceHeaderSize + (pieces[i].zeros ? 0 : pieces[i].length);
  return size;
}

// Applies the pieces of a change record's payload to `block`; false when
// they run outside the block or out of order.
bool applyPieces(const std::uint8_t* pieces, std::uint32_t length, LoggedBlock* block) {
  std::uint32_t pos = 0;
  // Keeping this at the end of the last piece is what refuses overlapping and backward pieces.
  int next = 0;  // the first offset the next piece may start at
  while (pos < length) {
    // pos never passes length, so the unsigned subtraction cannot wrap; the same holds for the
    // check on the literal bytes below.
    if (length - pos < static_cast<std::uint32_t>(kPieceHeaderSize)) return false;
    const int offset = get16(pieces + pos);
    const std::uint16_t word = get16(pieces + pos + 2);
    const bool zeros = (word & kPieceZeros) != 0;
    // The low 15 bits are the length: a word of 0x8010 means 16 zero bytes, 0x0010 means 16
    // literal bytes that follow.
    const int n = word & ~kPieceZeros;
    pos += kPieceHeaderSize;
    // An empty piece is refused as malformed. Pieces before a bad one have already been written
    // into the block when this returns false, which is why piecesFit tries a record on a scratch
    // block first.
    if (n == 0 || offset < next || offset + n > kBlockSize) return false;
    if (!zeros) {
      if (length - pos < static_cast<std::uint32_t>(n)) return false;
      std::memcpy(block->bytes.bytes + offset, pieces + pos, static_cast<std::size_t>(n));
      pos += static_cast<std::uint32_t>(n);
    } else {
      std::memset(block->bytes.bytes + offset, 0, static_cast<std::size_t>(n));
    }
    // Zero bytes are marked as well: a byte set to zero must replace what the file holds, whereas
    // an unmarked one is taken from the file.
    for (int i = offset; i < offset + n; ++i) block->set.set(static_cast<std::size_t>(i));
    next = offset + n;
  }
  return true;
}

}  // namespace

bool isLogName(const std::string& name) { return isOwnFileName(name, kLogSuffix); }

void setFoldThreshold(std::uint64_t bytes) { gFoldThreshold = bytes; }
std::uint64_t foldThreshold() { return gFoldThreshold; }

std::uint32_t sectorSum(const std::uint8_t* sector) { return crc32c(0, sector, kSectorSize); }

SectorSums sectorSumsOf(const std::uint8_t* block) {
  SectorSums sums{};
  for (int s = 0; s < kSectorsPerBlock; ++s) sums[s] = sectorSum(block + s * kSectorSize);
  return sums;
}

void LoggedBlock::over(const Block& base, Block* out) const {
  // With every byte set, base plays no part, so loggedResult can skip reading it.
  if (set.all()) {
    *out = bytes;
    return;
  }
  for (int i = 0; i < kBlockSize; ++i) {
    out->bytes[i] = set.test(static_cast<std::size_t>(i)) ? bytes.bytes[i] : base.bytes[i];
  }
}

namespace {

void addSum(std::vector<std::uint32_t>* sums, std::uint32_t sum) {
  if (std::find(sums->begin(), sums->end(), sum) == sums->end()) sums->push_back(sum);
}

// Both contents count, because a crash can leave either in the file. A sector that goes from A to
// B in one group and from B to C in the next ends up with the sums of A, B and C, B being kept
// once.
void addSums(std::array<std::vector<std::uint32_t>, kSectorsPerBlock>* sums,
             const SectorSums& replaced, const SectorSums& left) {
  for (int s = 0; s < kSectorsPerBlock; ++s) {
    addSum(&(*sums)[s], replaced[s]);
    addSum(&(*sums)[s], left[s]);
  }
}

// Makes the records of one group, which its commit record has just closed,
// take effect in `f`. The records were checked when they were read.
void applyRecord(const std::uint8_t* rec, LoggedFile* f) {
  const std::uint32_t value = get32(rec + kRecValue);
  const std::uint32_t length = get32(rec + kRecPayloadLength);
  const std::uint8_t* payload = rec + kRecordHeaderSize;
  const int node = static_cast<int>(value);
  if (rec[kRecType] == kRecBlock) {
    LoggedBlock& block = f->blocks[node];
    std::memcpy(block.bytes.bytes, payload + kBlockContent, kBlockSize);
    // A whole block overrides every piece set by earlier groups, and later changes are laid over
    // it.
    block.set.set();
    block.sums = sectorSumsOf(payload + kBlockContent);
    addSums(&f->sectorSums[node], getSums(payload + kBlockPriorSums), block.sums);
  } else if (rec[kRecType] == kRecChange) {
    // The first record for a node creates an entry with nothing set; further changes add to the
    // bytes already there, so records must be applied in log order.
    LoggedBlock& block = f->blocks[node];
    (void)applyPieces(payload + kChangePieces, length - kChangePieces, &block);
    // Taken from the record, since the bytes no piece has set are unknown here and the sums cannot
    // be computed from the block.
    block.sums = getSums(payload + kChangeLeftSums);
    addSums(&f->sectorSums[node], getSums(payload + kBlockPriorSums), block.sums);
  } else if (rec[kRecType] == kRecHeader) {
    HeaderBytes header;
    std::memcpy(header.data(), payload, kHeaderSize);
    f->headers.push_back(header);
  } else {
    // Only a length record gets here: file and commit records are handled in readLog and never
    // become pending.
    f->nodeCount = static_cast<int>(value);
  }
}

// Whether the pieces of a change record are well formed.
bool piecesFit(const std::uint8_t* rec) {
  // The check runs before the group is known to be committed, so it must leave the file's real
  // entry untouched.
  LoggedBlock scratch;
  const std::uint32_t length = get32(rec + kRecPayloadLength);
  return applyPieces(rec + kRecordHeaderSize + kChangePieces, length - kChangePieces, &scratch);
}

}  // namespace

Status readLog(File* file, LogContents* out) {
  *out = LogContents();
  std::uint64_t length = 0;
  if (file->size(&length) != 0) return kSeekFailed;
  std::vector<std::uint8_t> log(static_cast<std::size_t>(length));
  std::size_t got = 0;
  if (length > 0 && file->readAt(0, log.data(), log.size(), &got) != 0) return kSeekFailed;
  // If fewer bytes arrive than the size promised, the log is treated as ending there.
  log.resize(got);
  if (log.size() < static_cast<std::size_t>(kLogHeaderSize)) return kOk;
  // Compares the seven bytes before the version, so a log of another version is still recognised
  // and reported. The version is looked at only after the checksum, so a damaged version byte is
  // not taken for another format.
  if (std::memcmp(log.data(), kLogMagic, kLogVersionAt) != 0) return kOk;
  std::uint32_t headerCrc = crc32c(0, log.data(), kLogHeaderCrc);
  if (get32(log.data() + kLogHeaderCrc) != headerCrc) return kOk;
  const std::uint8_t version = log[kLogVersionAt];
  if (version != kLogVersion && version != kLogVersionWithoutChanges) {
    out->otherVersion = version;
    return kOk;
  }

  std::vector<LoggedFile>& files = out->files;
  // Records of the group not yet closed: (slot, offset of the record).
  std::vector<std::pair<int, std::size_t>> pending;
  std::map<int, std::size_t> slotIndex;  // slot -> index into files
  std::uint32_t chain = headerCrc;
  std::size_t pos = kLogHeaderSize;
  // pos moves only past records that fit in the log, so the subtraction cannot wrap. Every break
  // below keeps the groups closed so far and still ends in kOk.
  while (log.size() - pos >= static_cast<std::size_t>(kRecordHeaderSize + kRecordCrcSize)) {
    const std::uint8_t* rec = log.data() + pos;
    std::uint8_t type = rec[kRecType];
    std::uint32_t payload = get32(rec + kRecPayloadLength);
    if (rec[1] != 0 || !payloadLengthFits(type, payload)) break;
    if (type == kRecChange && version == kLogVersionWithoutChanges) break;
    std::size_t body = kRecordHeaderSize + payload;
    // The payload length has passed payloadLengthFits, so body is small and this sum cannot
    // overflow. The check must come before the checksum, which reads the whole body.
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
      // A file stays listed even if the group that names it is never closed; changesSomething then
      // returns false for it.
      files.push_back(std::move(named));
    } else if (type == kRecCommit) {
      // Groups take effect in log order, so later ones win. Each slot was looked up before its
      // record became pending, so the index here finds an existing entry. Records still pending
      // when the loop ends are dropped with the vector.
      for (auto [s, at] : pending) applyRecord(log.data() + at, &files[slotIndex[s]]);
      pending.clear();
    } else {
      // A record for a slot never named, a node number out of range or
      // pieces outside their block cannot come from this engine: the log
      // ends here.
      if (slotIndex.count(slot) == 0 || value > static_cast<std::uint32_t>(kMaxNodes)) break;
      if (type == kRecChange && !piecesFit(rec)) break;
      pending.emplace_back(slot, pos);
    }
    // Both move on only for an accepted record, so the next one is checked against this one's
    // checksum.
    chain = crc;
    pos += body + kRecordCrcSize;
  }
  return kOk;
}

Status loggedResult(File* file, const LoggedFile& logged, int node, Block* out) {
  // The node must be one the log holds, as at() throws otherwise.
  const LoggedBlock& block = logged.blocks.at(node);
  Block base{};
  // A node the generation appended starts from zeros even if the file has since grown over it, and
  // a fully set block needs nothing from the file.
  if (node < logged.firstNodeCount && !block.set.all()) {
    std::size_t got = 0;
    // Block 0 holds the file header, so node 0 starts at byte 1024 and node 2 at byte 3072.
    const std::uint64_t offset = static_cast<std::uint64_t>(kBlockSize) * (node + 1);
    if (file->readAt(offset, base.bytes, kBlockSize, &got) != 0) return kSeekFailed;
    if (got != static_cast<std::size_t>(kBlockSize)) return kShortRead;
  }
  block.over(base, out);
  return kOk;
}

Status applyLogged(File* file, const LoggedFile& logged) {
  std::uint64_t length = 0;
  if (file->size(&length) != 0) return kSeekFailed;
  if (logged.nodeCount >= 0) {
    // One block more than the nodes, for the header: 3 nodes need 4096 bytes. The file is only
    // ever lengthened here, never cut.
    std::uint64_t wanted = static_cast<std::uint64_t>(kBlockSize) * (logged.nodeCount + 1);
    if (length < wanted && file->truncate(wanted) != 0) return kWriteFailed;
  }
  std::size_t written = 0;
  Block result;
  // Running this again over a partly written file gives the same blocks: set bytes come from the
  // log, and the others are written back as they were read.
  for (const auto& [node, block] : logged.blocks) {
    Status s = loggedResult(file, logged, node, &result);
    if (s != kOk) return s;
    std::uint64_t offset = static_cast<std::uint64_t>(kBlockSize) * (node + 1);
    int err = file->writeAt(offset, result.bytes, kBlockSize, &written);
    if (err != 0) return writeStatus(err);
  }
  if (!logged.headers.empty()) {
    int err = file->writeAt(0, logged.headers.back().data(), kHeaderSize, &written);
    if (err != 0) return writeStatus(err);
  }
  // Until this flush succeeds the writes may be lost or reach the disk in any order, so the log is
  // still needed after a failure.
  return file->sync() == 0 ? kOk : kSyncFailed;
}

CommitLog::CommitLog(Env* env, std::string dir, std::string path, std::unique_ptr<File> file)
    : env_(env), dir_(std::move(dir)), path_(std::move(path)), file_(std::move(file)) {}

CommitLog::~CommitLog() = default;

Status CommitLog::create(Env* env, const std::string& dir, std::unique_ptr<CommitLog>* out) {
  std::string path;
  std::unique_ptr<File> file;
  if (createOwnFile(env, dir, kLogSuffix, &path, &file) != kOk) return kWriteFailed;
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<CommitLog> log(new CommitLog(env, dir, path, std::move(file)));
  log->generation_ = 1;
  env->randomBytes(&log->salt_, sizeof log->salt_);
  *out = std::move(log);
  return kOk;
}

void CommitLog::fillHeader(std::uint8_t* header) {
  // Clearing first makes the header depend only on generation, salt and process id. It is built
  // anew for headerCrc and for writing, and both must give the same bytes or the first record
  // would not chain to the header on disk.
  std::memset(header, 0, kLogHeaderSize);
  std::memcpy(header, kLogMagic, sizeof kLogMagic);
  put32(header + kLogGeneration, generation_);
  put32(header + kLogSalt, salt_);
  put64(header + kLogWriter, env_->processId());
  put32(header + kLogHeaderCrc, crc32c(0, header, kLogHeaderCrc));
}

std::uint32_t CommitLog::headerCrc() {
  std::uint8_t header[kLogHeaderSize];
  fillHeader(header);
  return get32(header + kLogHeaderCrc);
}

Status CommitLog::writeHeader() {
  std::uint8_t header[kLogHeaderSize];
  fillHeader(header);
  std::size_t written = 0;
  int err = file_->writeAt(0, header, kLogHeaderSize, &written);
  if (err != 0) return writeStatus(err);
  if (file_->sync() != 0) return kSyncFailed;
  headerWritten_ = true;
  return kOk;
}

Status CommitLog::restart() {
  dropGroup();
  if (removing_) return kWriteFailed;
  // Set before anything can fail, so each early return below leaves the log refusing groups until
  // a later restart succeeds.
  needsRestart_ = true;
  // Zero means no group has been committed and no restart has succeeded. A failed first write may
  // still have lengthened the file, so its real size is asked for.
  if (allocated_ == 0 && file_->size(&allocated_) != 0) return kSeekFailed;
  // The new generation and salt change the header's checksum, to which the first record chains, so
  // old records further on in the file no longer continue the chain.
  ++generation_;
  env_->randomBytes(&salt_, sizeof salt_);
  Status s = writeHeader();
  if (s != kOk) return s;
  chainCrc_ = headerCrc();
  end_ = kLogHeaderSize;
  if (allocated_ < end_) allocated_ = end_;
  // Slots start over, so every file must be named again before its first record in the new
  // generation.
  nextSlot_ = 0;
  needsRestart_ = false;
  return kOk;
}

Status CommitLog::remove() {
  removing_ = true;
  needsRestart_ = true;
  int err = env_->removeFile(path_);
  // A file already gone counts as removed, so a second call after a failed directory flush gets as
  // far as flushing again.
  if (err != 0 && err != ENOENT) return kWriteFailed;
  return env_->syncDir(dir_) == 0 ? kOk : kSyncFailed;
}

std::uint8_t* CommitLog::openRecord(RecordType type, int slot, std::uint32_t value,
                                    std::uint32_t length) {
  // The group runs its own checksum from the last committed record, or from the header of a log
  // not yet written. chainCrc_ stays put until the commit succeeds, so a dropped group leaves no
  // trace in the chain.
  if (group_.empty()) groupCrc_ = headerWritten_ ? chainCrc_ : headerCrc();
  std::size_t at = group_.size();
  // Growing the buffer can move it, so a pointer returned for an earlier record must not be used
  // after this.
  group_.resize(at + kRecordHeaderSize + length + kRecordCrcSize);
  std::uint8_t* rec = group_.data() + at;
  rec[kRecType] = type;
  rec[1] = 0;
  put16(rec + kRecSlot, static_cast<std::uint16_t>(slot));
  put32(rec + kRecValue, value);
  put32(rec + kRecPayloadLength, length);
  return rec + kRecordHeaderSize;
}

// Takes the offset the group had before openRecord. It must run after the payload is complete,
// which the checksum covers, and before the next record is opened, which chains to this one.
void CommitLog::sealRecord(std::size_t at) {
  std::uint8_t* rec = group_.data() + at;
  const std::uint32_t length = get32(rec + kRecPayloadLength);
  groupCrc_ = chainedCrc(groupCrc_, rec, kRecordHeaderSize + length);
  put32(rec + kRecordHeaderSize + length, groupCrc_);
}

void CommitLog::addRecord(RecordType type, int slot, std::uint32_t value,
                          const std::uint8_t* payload, std::uint32_t length) {
  const std::size_t at = group_.size();
  std::uint8_t* p = openRecord(type, slot, value, length);
  if (length > 0) std::memcpy(p, payload, length);
  sealRecord(at);
}

int CommitLog::nameFile(const std::string& name, int nodes, const std::uint8_t* header) {
  std::uint8_t payload[kFileName + kMaxFileNameLength];
  put32(payload + kFileNodes, static_cast<std::uint32_t>(nodes));
  std::memcpy(payload + kFileHeader, header, kHeaderSize);
  std::size_t n = name.size() < kMaxFileNameLength ? name.size() : kMaxFileNameLength;
  std::memcpy(payload + kFileName, name.data(), n);
  // A number is used up even if the group is dropped, and the name is then not in the log, so the
  // file has to be named again under a new slot.
  int slot = nextSlot_++;
  addRecord(kRecFile, slot, 0, payload, static_cast<std::uint32_t>(kFileName + n));
  return slot;
}

void CommitLog::addBlock(int slot, int node, const std::uint8_t* bytes,
                         const std::uint8_t* replaced) {
  // Pieces never share a word, so a block of 128 words yields at most 128 of them, well within
  // this array.
  Piece pieces[kBlockSize / 2];
  const int count = diffPieces(replaced, bytes, pieces);
  const int size = encodedSize(pieces, count);
  const std::size_t at = group_.size();
  // Compares payload sizes, and a tie goes to the whole block. Three adjacent changed bytes in one
  // word take 16 + 4 + 3 = 23 bytes instead of 1032; from 1016 bytes of encoded pieces on, the
  // whole block is written.
  if (kChangePieces + size >= kBlockContent + kBlockSize) {
    std::uint8_t* p = openRecord(kRecBlock, slot, static_cast<std::uint32_t>(node),
                                 kBlockContent + kBlockSize);
    putSums(p + kBlockPriorSums, sectorSumsOf(replaced));
    std::memcpy(p + kBlockContent, bytes, kBlockSize);
    sealRecord(at);
    return;
  }
  std::uint8_t* p = openRecord(kRecChange, slot, static_cast<std::uint32_t>(node),
                               static_cast<std::uint32_t>(kChangePieces + size));
  putSums(p + kBlockPriorSums, sectorSumsOf(replaced));
  putSums(p + kChangeLeftSums, sectorSumsOf(bytes));
  p += kChangePieces;
  for (int i = 0; i < count; ++i) {
    const Piece& piece = pieces[i];
    put16(p, static_cast<std::uint16_t>(piece.offset));
    // A length is at most 1024, so bit 15 is free for the flag.
    put16(p + 2, static_cast<std::uint16_t>(piece.length | (piece.zeros ? kPieceZeros : 0)));
    p += kPieceHeaderSize;
    if (!piece.zeros) {
      std::memcpy(p, bytes + piece.offset, static_cast<std::size_t>(piece.length));
      p += piece.length;
    }
  }
  sealRecord(at);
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
  // A new log's header leads its first group, in the same write.
  const std::size_t lead = headerWritten_ ? 0 : kLogHeaderSize;
  if (lead > 0) {
    // Shifting the sealed records does no harm, because their checksums do not depend on where
    // they stand. The header filled in has the checksum the first record was chained to.
    group_.insert(group_.begin(), lead, 0);
    fillHeader(group_.data());
  }
  const std::uint64_t writeAt = end_ - lead;
  // Taken before the zeros are added, so the next group starts right behind this commit record and
  // not behind the padding.
  const std::uint64_t groupEnd = writeAt + group_.size();
  // Growing the log: zeros up to the new allocation go out in the same
  // write, so the following commits find their space allocated.
  if (groupEnd > allocated_) {
    // With the default threshold this is 4259840 bytes. A new log gets 65536 bytes; when a group
    // ends at 66000 it grows to 131072, and so on by doubling up to this limit. Beyond it, growth
    // goes by single steps, and a group that needs more gets what it needs.
    const std::uint64_t most = roundUp(foldThreshold() + kAllocationStep, kAllocationStep);
    const std::uint64_t newEnd =
        std::max(roundUp(groupEnd, kAllocationStep), std::min(2 * allocated_, most));
    // The zeros also end the log for a reader: type 0 is no record type, so payloadLengthFits
    // refuses it.
    group_.resize(static_cast<std::size_t>(newEnd - writeAt), 0);
  }
  const std::size_t toWrite = group_.size();
  std::size_t written = 0;
  int err = file_->writeAt(writeAt, group_.data(), toWrite, &written);
  Status s = kOk;
  if (err != 0) {
    s = writeStatus(err);
  } else if (file_->sync() != 0) {
    s = kSyncFailed;
  } else if (!nameFlushed_ && env_->syncDir(dir_) != 0) {
    // The files are written only once the log's name is durable too.
    s = kSyncFailed;
  }
  if (s != kOk) {
    // After a failed write or flush it is unknown how much of the group is on disk, possibly all
    // of it with its commit record. Appending behind it could make it count, so only a new
    // generation may follow.
    needsRestart_ = true;
    dropGroup();
    return s;
  }
  nameFlushed_ = true;
  headerWritten_ = true;
  if (writeAt + toWrite > allocated_) allocated_ = writeAt + toWrite;
  // Position and chain move on together, and only after every flush has succeeded, so the next
  // group continues from a record known to be durable.
  end_ = groupEnd;
  chainCrc_ = groupCrc_;
  dropGroup();
  return kOk;
}

}  // namespace kf
