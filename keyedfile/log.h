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
//   0      8     magic "KFLOG\0\0\1"
//   8      4     generation: 1 for a new log, +1 at every restart
//   12     4     salt: random, new at every restart
//   16     8     process id of the writer (for people reading a dump)
//   24     4     CRC-32C of bytes 0 to 23
//
// Records follow from offset 512, one after another:
//
//   offset size  content
//   0      1     type (kRecFile ... kRecCommit below)
//   1      1     0
//   2      2     file slot: which file of this generation the record is for
//   4      4     value: node number (block), node count (length), else 0
//   8      4     payload length P
//   12     P     payload
//   12+P   4     CRC-32C over the previous record's CRC (for the first
//                record, the header's) followed by bytes 0 to 11+P
//
// Types and payloads:
//   kRecFile    names slot s: device (8), inode (8), file name (P - 16, at
//               most 255 bytes, no directory part)
//   kRecBlock   the 1024 bytes of node `value`
//   kRecHeader  the 28 header bytes of block 0
//   kRecLength  the file holds `value` nodes; no payload
//   kRecCommit  closes a group: every record since the previous commit
//               record takes effect together; no payload
//
// Reading stops at the first record that is short, malformed or fails its
// checksum. Because each checksum covers the one before, a record that does
// not continue the chain of this generation (left from an earlier
// generation, from a failed write, or torn) ends the log, and the records
// after the last commit record that precedes it are ignored.
#ifndef KEYEDFILE_LOG_H_
#define KEYEDFILE_LOG_H_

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
inline constexpr char kLogMagic[8] = {'K', 'F', 'L', 'O', 'G', 0, 0, 1};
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

enum RecordType : std::uint8_t {
  kRecFile = 1,
  kRecBlock = 2,
  kRecHeader = 3,
  kRecLength = 4,
  kRecCommit = 5,
};

// True for the names this engine gives its logs.
bool isLogName(const std::string& name);

// The folding threshold: a commit that leaves the log longer than this many
// bytes folds the log into the files. Tests lower it to fold often.
void setFoldThreshold(std::uint64_t bytes);
std::uint64_t foldThreshold();

// What the committed groups of a log say about one file.
struct LoggedFile {
  FileId id;
  std::string name;
  std::map<int, Block> blocks;  // the last committed content of each node logged
  bool hasHeader = false;
  std::uint8_t header[kHeaderSize] = {};
  int nodeCount = -1;  // -1 when no length was logged
};

// Reads the log in `file` and returns the effect of its committed groups,
// one entry per file named. A log without a valid header gives no entries.
// Fails only when the file cannot be read (kSeekFailed).
[[nodiscard]] Status readLog(File* file, std::vector<LoggedFile>* out);

// Writes `logged` into `file` (whose identity the caller has checked): the
// length first, then the blocks and the header bytes, then a flush.
[[nodiscard]] Status applyLogged(File* file, const LoggedFile& logged);

// The log this process writes in one directory.
class CommitLog {
 public:
  // Creates a new log with a name of its own in `dir`, locks it and flushes
  // its header and the directory.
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
  // file in this generation.
  int nameFile(const FileId& id, const std::string& name);
  void addBlock(int slot, int node, const std::uint8_t* bytes);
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
  void addRecord(RecordType type, int slot, std::uint32_t value, const std::uint8_t* payload,
                 std::uint32_t length);
  [[nodiscard]] Status writeHeader();

  Env* env_;
  std::string dir_;
  std::string path_;
  std::unique_ptr<File> file_;
  std::uint32_t generation_ = 0;
  std::uint32_t salt_ = 0;
  std::uint32_t chainCrc_ = 0;    // CRC of the last committed record
  std::uint64_t end_ = kLogHeaderSize;  // where the next group goes
  std::uint64_t allocated_ = 0;   // bytes of the log file already allocated
  int nextSlot_ = 0;
  bool needsRestart_ = false;
  bool removing_ = false;
  std::vector<std::uint8_t> group_;  // records of the group being built
  std::uint32_t groupCrc_ = 0;       // CRC of the group's last record
};

}  // namespace kf

#endif  // KEYEDFILE_LOG_H_
