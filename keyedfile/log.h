// The commit log: one per directory per process, shared by every keyed file
// the process has open in that directory. A commit appends the changed
// blocks of one unit of work followed by a commit record and flushes the log
// once; the keyed files themselves are written later, when the log is
// folded into them. After a crash, the groups that reached their commit
// record are written into the files the next time one of them is opened.
//
// File name: ".kf-<process id>-<8 hex digits>.wal" in the directory of the
// files. The file is locked (Env::File::lockExclusive) for as long as its
// process uses it, so a log whose lock can be taken belongs to a process
// that has ended.
//
// Log header, bytes 0 to 511 (one sector, so it is written whole or not at
// all; bytes 28 to 511 are zero):
//
//   offset size  content
//   0      8     magic "KFLOG\0\0" and the format version, 3
//   8      4     generation: 1 for a new log, +1 at every restart
//   12     4     salt: random, new at every restart
//   16     8     process id of the writer (for people reading a dump)
//   24     4     CRC-32C of bytes 0 to 23
//
// Records follow from offset 512, one after another:
//
//   offset size  content
//   0      1     type (kRecFile ... kRecChange below)
//   1      1     0
//   2      2     file slot: which file of this generation the record is for
//   4      4     value: node number (block, change), node count (length), else 0
//   8      4     payload length P
//   12     P     payload
//   12+P   4     CRC-32C over the previous record's CRC (for the first
//                record, the header's) followed by bytes 0 to 11+P
//
// Types and payloads:
//   kRecFile    names slot s and says what the file held when this
//               generation began to change it: its node count (4), its 28
//               header bytes (28), then its file name (P - 32, 1 to 255
//               bytes, no directory part)
//   kRecBlock   node `value`: the CRC-32C of each 512-byte sector of the
//               content the group replaces (4 + 4; a node the group
//               appends replaces zeros), then its 1024 new bytes
//   kRecHeader  the 28 header bytes of block 0
//   kRecLength  the file holds `value` nodes; no payload
//   kRecCommit  closes a group: every record since the previous commit
//               record takes effect together; no payload
//   kRecChange  node `value` gets new bytes in some places and keeps the
//               rest: the CRC-32C of each sector of the content replaced
//               (4 + 4) and of the content left (4 + 4), then the pieces
//               that changed, in rising order of offset without overlap,
//               each one
//                 offset size  content
//                 0      2     offset in the block
//                 2      2     length n; with bit 15 set, n zero bytes
//                 4      n     the bytes (none when they are zeros)
//               A group writes the change of a block in place of the whole
//               block whenever it is the shorter record.
//
// A block's bytes after a generation's groups are therefore those its
// records set, in order, and elsewhere the bytes the file held when the
// generation began (zeros for a node the generation appended). The engine
// writes a file, between two flushes of it, only with blocks of committed
// groups, each of which agrees with the block at the generation's start
// wherever no record set a byte; so the file's block after a crash, whole,
// torn or not yet written, still holds the start's bytes in those places,
// and recovery takes them from it. The sector checksums let recovery make
// sure of that first (recovery.h), and the checksums of the content a
// change leaves, that the block comes out as the group wrote it.
//
// Reading stops at the first record that is short, malformed or fails its
// checksum. Because each checksum covers the one before, a record that does
// not continue the chain of this generation (left from an earlier
// generation, from a failed write, or torn) ends the log, and the records
// after the last commit record that precedes it are ignored.
//
// Which file a slot means: the file of that name in the log's own
// directory. A log therefore follows its files wherever the directory is
// copied (a backup, another machine or share); the device and inode of a
// file, which a copy changes, play no part. What a slot records of the file
// before its changes guards against a file the log does not belong to:
// recovery (recovery.h) writes the log into its files only when each of
// them holds a state the log's groups can have left behind.
//
// A new log's header goes out with its first group, in one write and one
// flush: until that flush returns no file has been written with anything
// the log holds, so a log found without a valid header has nothing to give.
//
// Version 2 is version 3 without kRecChange; it is read as well. Version 1
// named a file by its device and inode, and its block records carried no
// checksums of the content they replace. A log of another version is never
// read, applied or removed.
#ifndef KEYEDFILE_LOG_H_
#define KEYEDFILE_LOG_H_

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/pager.h"

namespace kf {

inline constexpr int kLogHeaderSize = 512;
inline constexpr int kLogHeaderUsed = 28;
inline constexpr int kLogVersionAt = 7;  // the byte of the magic that is the version
inline constexpr std::uint8_t kLogVersion = 3;
inline constexpr std::uint8_t kLogVersionWithoutChanges = 2;  // read too
inline constexpr char kLogMagic[8] = {'K', 'F', 'L', 'O', 'G', 0, 0, kLogVersion};
inline constexpr int kLogGeneration = 8;
inline constexpr int kLogSalt = 12;
inline constexpr int kLogWriter = 16;
inline constexpr int kLogHeaderCrc = 24;

inline constexpr int kRecordHeaderSize = 12;
inline constexpr int kRecordCrcSize = 4;
inline constexpr int kRecType = 0;
inline constexpr int kRecSlot = 2;
inline constexpr int kRecValue = 4;
inline constexpr int kRecPayloadLength = 8;
inline constexpr int kMaxFileNameLength = 255;
// kRecFile payload: node count, header, name.
inline constexpr int kFileNodes = 0;
inline constexpr int kFileHeader = 4;
inline constexpr int kFileName = kFileHeader + kHeaderSize;  // 32
// kRecBlock payload: the checksums of the sectors replaced, then the block.
inline constexpr int kSectorSize = 512;
inline constexpr int kSectorsPerBlock = kBlockSize / kSectorSize;
inline constexpr int kBlockPriorSums = 0;
inline constexpr int kBlockContent = 4 * kSectorsPerBlock;  // 8
// kRecChange payload: the checksums of the sectors replaced and left, then
// the pieces.
inline constexpr int kChangeLeftSums = 4 * kSectorsPerBlock;      // 8
inline constexpr int kChangePieces = 2 * 4 * kSectorsPerBlock;    // 16
inline constexpr int kPieceHeaderSize = 4;
inline constexpr std::uint16_t kPieceZeros = 0x8000;  // bit 15 of a piece's length

enum RecordType : std::uint8_t {
  kRecFile = 1,
  kRecBlock = 2,
  kRecHeader = 3,
  kRecLength = 4,
  kRecCommit = 5,
  kRecChange = 6,
};

// True for the names this engine gives its logs.
bool isLogName(const std::string& name);

// The folding threshold: a commit that leaves the log longer than this many
// bytes folds the log into the files. 4 MiB by default: a fold flushes every
// block written since the last one, and the longer the log, the more of
// those were written more than once. Tests lower it to fold often.
void setFoldThreshold(std::uint64_t bytes);
std::uint64_t foldThreshold();

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;
using SectorSums = std::array<std::uint32_t, kSectorsPerBlock>;

// The checksum of one sector as the log keeps it, and those of a block.
std::uint32_t sectorSum(const std::uint8_t* sector);
SectorSums sectorSumsOf(const std::uint8_t* block);

// What the committed groups of a log set in one node: the bytes they set,
// in place, the others zero.
struct LoggedBlock {
  Block bytes{};
  std::bitset<kBlockSize> set;
  SectorSums sums{};  // of the content the last group left

  // The node as the groups leave it over `base`, what it held before them.
  void over(const Block& base, Block* out) const;
};

// What the committed groups of a log say about one file.
struct LoggedFile {
  std::string name;
  // What the file held when this generation began to change it.
  int firstNodeCount = 0;
  HeaderBytes firstHeader{};
  std::map<int, LoggedBlock> blocks;  // every node logged
  std::vector<HeaderBytes> headers;  // every header committed, in order
  int nodeCount = -1;  // the last length committed; -1 when none was
  // For every node logged and each of its sectors, the checksums the
  // sector can have in the file after a crash: the content a committed
  // group replaced there, or the content one wrote.
  std::map<int, std::array<std::vector<std::uint32_t>, kSectorsPerBlock>> sectorSums;

  bool changesSomething() const { return !blocks.empty() || !headers.empty() || nodeCount >= 0; }
};

// A log read: the effect of its committed groups, one entry per file named.
struct LogContents {
  // The version byte of a log of another format, of which nothing more was
  // read; 0 for a log of this format (or none at all).
  int otherVersion = 0;
  std::vector<LoggedFile> files;
};

// Reads the log in `file`. A file without a valid log header gives no
// entries. Fails only when the file cannot be read (kSeekFailed).
[[nodiscard]] Status readLog(File* file, LogContents* out);

// The content of node `node` of `file` once the groups of `logged` are
// written into it: the bytes they set over those the file holds there (over
// zeros for a node past the file's length when the log named it).
[[nodiscard]] Status loggedResult(File* file, const LoggedFile& logged, int node, Block* out);

// Writes `logged` into `file` (which the caller has found to fit it): the
// length first, then the blocks and the last header, then a flush.
[[nodiscard]] Status applyLogged(File* file, const LoggedFile& logged);

// The log this process writes in one directory.
class CommitLog {
 public:
  // Creates a new empty log with a name of its own in `dir` and locks it.
  // Its header goes out with its first group, whose flush is followed by
  // one of the directory.
  [[nodiscard]] static Status create(Env* env, const std::string& dir,
                                     std::unique_ptr<CommitLog>* out);
  ~CommitLog();
  CommitLog(const CommitLog&) = delete;
  CommitLog& operator=(const CommitLog&) = delete;

  const std::string& path() const { return path_; }
  // Changes with every restart; slots given out belong to one generation.
  std::uint32_t generation() const { return generation_; }
  // Bytes of records in this generation.
  std::uint64_t bytesUsed() const { return end_ - kLogHeaderSize; }
  // After a failed commit the log may hold records that must never count,
  // so nothing more is appended until restart() succeeds.
  bool needsRestart() const { return needsRestart_; }

  // Adds to the group being built. nameFile returns the slot to use for the
  // file called `name` in this generation; `nodes` and `header` are what the
  // file holds, flushed, before its first change in the generation.
  int nameFile(const std::string& name, int nodes, const std::uint8_t* header);
  // Node `node` gets `bytes` in place of `replaced`: a change record of
  // the bytes that differ, or the whole block where that is shorter.
  void addBlock(int slot, int node, const std::uint8_t* bytes, const std::uint8_t* replaced);
  void addHeader(int slot, const std::uint8_t* header);
  void addLength(int slot, int nodes);
  // Closes the group with a commit record, writes it and flushes the log.
  // On failure the group is dropped and the log needs a restart.
  [[nodiscard]] Status commitGroup();
  // Forgets the group being built.
  void dropGroup();

  // Starts a new generation, so every record written so far stops counting.
  // Only once every file has been folded.
  [[nodiscard]] Status restart();
  // Deletes the log and flushes the directory. Only once every file has
  // been folded. Once called the log takes no more records; after a
  // failure, call it again until it succeeds.
  [[nodiscard]] Status remove();
  bool removing() const { return removing_; }

 private:
  CommitLog(Env* env, std::string dir, std::string path, std::unique_ptr<File> file);
  // Appends a record of `length` payload bytes and returns where its
  // payload goes; close it with sealRecord once the payload is filled.
  std::uint8_t* openRecord(RecordType type, int slot, std::uint32_t value, std::uint32_t length);
  void sealRecord(std::size_t at);
  void addRecord(RecordType type, int slot, std::uint32_t value, const std::uint8_t* payload,
                 std::uint32_t length);
  void fillHeader(std::uint8_t* header);
  // The checksum of this generation's header, which the first record chains to.
  std::uint32_t headerCrc();
  [[nodiscard]] Status writeHeader();

  Env* env_;
  std::string dir_;
  std::string path_;
  std::unique_ptr<File> file_;
  std::uint32_t generation_ = 0;
  std::uint32_t salt_ = 0;
  std::uint32_t chainCrc_ = 0;    // CRC of the last committed record, or of the header
  std::uint64_t end_ = kLogHeaderSize;  // where the next group goes
  std::uint64_t allocated_ = 0;   // bytes of the log file already allocated
  int nextSlot_ = 0;
  bool needsRestart_ = false;
  bool removing_ = false;
  bool headerWritten_ = false;  // a new log's header goes out with its first group
  bool nameFlushed_ = false;    // the directory was flushed since the log was made
  std::vector<std::uint8_t> group_;  // records of the group being built
  std::uint32_t groupCrc_ = 0;       // CRC of the group's last record
};

}  // namespace kf

#endif  // KEYEDFILE_LOG_H_
