// KeyedFile: one open keyed file, the only way the programs touch their data.
//
// A keyed file is a B+tree holding up to 20 indexes (numbered 1 to 20). An
// index is a sorted list of entries; an entry is a key text of 0 to 99 bytes
// (no zero byte inside), a 32-bit record id and 0 to 16318 data bytes.
// Entries sort by key text (unsigned bytes, a shorter key before a longer one
// that it begins), then by record id. Each index of a handle keeps its own
// current position. The layout on disk is fixed by the suite and described
// in format.h.
//
// Statuses are 16-bit: 0 success, -1 "not found" or "no more entries", other
// negatives errors (see Status below). No operation throws.
//
// Durability: every changing operation (add, store, replace, updateCurrent,
// deleteCurrent, deleteEntry, newRecordId, setNextRecordId, create) is on
// disk when it returns, and is atomic: a crash at any instant leaves the file
// with the operation wholly done or wholly absent. Recovery of an interrupted
// run happens inside open(). Inside a unit of work (unit_of_work.h) the
// changing operations other than create reach the disk together when the
// unit commits.
//
// Exclusive use: open() and create() lock the file against every other
// process; a second process is refused with kInUse and cannot change the
// file. Handles of the same process on the same file share one state, so a
// second handle sees the first one's changes.
#ifndef KEYEDFILE_KEYED_FILE_H_
#define KEYEDFILE_KEYED_FILE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kf {

class Env;
class Pager;
struct RecordRef;
struct RecordRead;

using Status = std::int16_t;

// Status values. The programs report the number itself, so these never change.
inline constexpr Status kOk = 0;
inline constexpr Status kNotFound = -1;       // no such entry, or end/start of an index
inline constexpr Status kBadArgument = -2;    // bad index, size or key
inline constexpr Status kNotOpen = -3;        // the handle has no open file
inline constexpr Status kWriteFailed = -4;    // writing the header or a block failed
inline constexpr Status kBadSignature = -5;   // not a keyed file
inline constexpr Status kSeekFailed = -7;     // positioning for a read failed
inline constexpr Status kShortWrite = -8;     // a block was written short (disk full)
inline constexpr Status kShortRead = -9;      // the file is shorter than its header or a node says
inline constexpr Status kExists = -29;        // create() on an existing file
inline constexpr Status kDamaged = -30;       // the tree is damaged
inline constexpr Status kInUse = -31;         // another program has the file open
inline constexpr Status kFileFull = -32;      // the file would need more than 32,767 nodes
inline constexpr Status kSyncFailed = -33;    // flushing to disk failed
inline constexpr Status kCannotOpen = -34;    // the file does not exist or cannot be opened
inline constexpr Status kNoUnit = -35;        // the unit of work is not open (unit_of_work.h)
inline constexpr Status kRolledBack = -36;    // a unit inside the unit of work rolled it back
inline constexpr Status kLogConflict = -37;   // a commit log left beside the file does not fit
                                              // its files and is kept (recovery.h)
inline constexpr Status kTooManyNodes = -38;  // the header counts more nodes than the format can
                                              // address (a program that took node numbers as
                                              // unsigned wrote past 32,767)

// Limits of the format.
inline constexpr int kMaxIndex = 20;
inline constexpr int kMaxKeyLength = 99;
inline constexpr int kMaxDataLength = 16318;
// Node numbers are signed 16-bit, so a file holds at most this many nodes.
inline constexpr int kNodeLimit = 32767;
// Bytes a node has for its entries.
inline constexpr int kNodeCapacity = 1012;

// What a file's tree takes, for the people who keep the files: how near the
// node limit it is and how full its leaves are.
struct FileUsage {
  // The entries of one index in the leaves.
  struct Index {
    std::int64_t entries = 0;  // chunk entries
    std::int64_t bytes = 0;    // their bytes, length bytes included
    // The leaves they take: each leaf counted by the share of its used
    // bytes that are theirs.
    double leaves = 0;
    double fill() const { return leaves > 0 ? static_cast<double>(bytes) / (leaves * kNodeCapacity) : 0; }
  };

  int nodeCount = 0;   // node blocks the header counts, spare ones included
  int nodesInUse = 0;  // nodes taken into use (the header's next node number)
  int height = 0;
  int leaves = 0;      // leaves along the chain, empty ones included
  int emptyLeaves = 0;
  int innerNodes = 0;
  std::int64_t leafBytes = 0;  // entry bytes in the leaves
  // Index 0 gathers entries of index numbers outside 1 to 20.
  std::array<Index, kMaxIndex + 1> indexes{};

  // Used bytes over the bytes of every leaf, 0 to 1.
  double fill() const {
    return leaves > 0 ? static_cast<double>(leafBytes) / (static_cast<double>(leaves) * kNodeCapacity) : 0;
  }
  // The node count as a share of the node limit, 0 to 1.
  double ofLimit() const { return static_cast<double>(nodeCount) / kNodeLimit; }
};

class KeyedFile {
 public:
  // Opens and creates its files through the default environment
  // (Env::defaultEnv) as it stands at that moment.
  KeyedFile();
  // Uses the given I/O layer instead of the default (tests).
  explicit KeyedFile(Env* env);
  ~KeyedFile();  // closes the file if it is open
  KeyedFile(const KeyedFile&) = delete;
  KeyedFile& operator=(const KeyedFile&) = delete;

  // Opens an existing keyed file, recovering an interrupted run first.
  // Returns 0, kCannotOpen, kInUse, kLogConflict, kBadSignature,
  // kTooManyNodes, kShortRead or an I/O status. Sets write mode 3. Every index starts without a
  // current position.
  [[nodiscard]] Status open(const std::string& path);
  // Creates a new empty keyed file (4096 bytes) and opens it. kExists if the
  // path names an existing file; a failed create leaves no file behind.
  [[nodiscard]] Status create(const std::string& path);
  // Folds everything into the file and releases it. 0 also when not open.
  Status close();
  bool isOpen() const;
  const std::string& path() const { return path_; }
  // After open() gave kLogConflict: which commit log is kept and which of
  // its files does not fit it, in words for the person who keeps the files
  // ("commit log data/.kf-41-9c0e11aa.wal is kept: data/vendora.fle: its
  // header (change counter 9) is none of those the log knows (change
  // counters 4 to 6)"); empty after any other result.
  const std::string& whyRefused() const { return whyRefused_; }

  // The node blocks the file's header counts, spare ones included: what the
  // node limit (kNodeLimit) bounds. 0 when not open.
  int nodeCount() const;
  // Walks the tree and fills `out`: the nodes, the leaves and how full they
  // are, per index. kDamaged when the walk finds the tree broken.
  [[nodiscard]] Status usage(FileUsage* out) const;

  // Write modes 0 to 3 are accepted; another mode gives -1 (kNotFound) and
  // leaves the mode as it was. Every mode keeps every operation durable
  // when it returns.
  [[nodiscard]] Status setWriteMode(int mode);

  // Positions the index on the first entry at or after (key, recordId) and
  // copies at most `size` data bytes of it into `buffer` (nullptr/0: none).
  // Returns 0 same key and id, 1 same key other id, 2 greater key, -1 nothing
  // at or after it in this index (the index is then positioned past its end).
  [[nodiscard]] Status find(int index, std::string_view key, std::int32_t recordId, void* buffer,
                            int size);
  // First entry of the index; -1 when the index is empty.
  [[nodiscard]] Status first(int index, void* buffer, int size);
  // Entry after the current one; -1 at the end. Without a position: as first.
  [[nodiscard]] Status next(int index, void* buffer, int size);
  // Entry before the current one; -1 at the start or without a position.
  [[nodiscard]] Status previous(int index, void* buffer, int size);
  // The current entry again; -1 when the index has no current entry.
  [[nodiscard]] Status readCurrent(int index, void* buffer, int size);

  // Takes the file's next record id (left in newId()) and advances the counter.
  [[nodiscard]] Status newRecordId();
  std::int32_t newId() const { return newId_; }
  // Sets the file's record id counter.
  [[nodiscard]] Status setNextRecordId(std::int32_t id);

  // Adds an entry; -1 if one with this key and id exists. The index is then
  // positioned on the entry written (also for store, replace, updateCurrent).
  [[nodiscard]] Status add(int index, std::string_view key, std::int32_t recordId, const void* data,
                           int length);
  // Replaces the data of the entry with this key and id, or adds it.
  [[nodiscard]] Status store(int index, std::string_view key, std::int32_t recordId,
                             const void* data, int length);
  // Replaces the data of the entry with this key and id; -1 if absent.
  [[nodiscard]] Status replace(int index, std::string_view key, std::int32_t recordId,
                               const void* data, int length);
  // Replaces the data of the current entry; -1 if there is none.
  [[nodiscard]] Status updateCurrent(int index, const void* data, int length);
  // Deletes the current entry; -1 if there is none. Afterwards next() gives
  // the entry after the deleted one and previous() the one before it.
  [[nodiscard]] Status deleteCurrent(int index);
  // Deletes the entry with this key and id; -1 if absent. Positions the index
  // as deleteCurrent does.
  [[nodiscard]] Status deleteEntry(int index, std::string_view key, std::int32_t recordId);

  // The entry reached by the last successful read or positioning operation.
  const std::string& currentKey() const { return currentKey_; }
  std::int32_t currentRecordId() const { return currentRecordId_; }
  // Data bytes copied by the last read (at most the size given).
  int bytesRead() const { return bytesRead_; }
  // Full data length of the entry reached by the last read.
  int dataLength() const { return dataLength_; }

 private:
  struct Position;
  enum class WriteKind { kAdd, kStore, kReplace };

  // kNotOpen, or kBadArgument for an index outside 1 to 20 or a negative size.
  [[nodiscard]] Status checkRead(int index, int size) const;
  // Reads the record `ref` into the caller's buffer and positions `index` on it.
  [[nodiscard]] Status deliver(int index, const RecordRef& ref, void* buffer, int size);
  // Positions `index` on the record `ref`, read as `read` says.
  void positionOn(int index, const RecordRef& ref, const RecordRead& read);
  // The status of a positioning that found nothing in the index.
  [[nodiscard]] Status missed();
  // Ends a positioning whose search gave `found` and `ref`: reads the
  // record, or, when the search left the index, leaves it past its end
  // (pastEnd) or without a position.
  [[nodiscard]] Status arrive(int index, Status found, const RecordRef& ref, bool pastEnd,
                              void* buffer, int size);
  // Are the cursors kept in the position still those of its entry?
  bool hintHolds(const Position& pos) const;
  // add, store and replace: one operation of the pager.
  [[nodiscard]] Status writeRecord(WriteKind kind, int index, std::string_view key,
                                   std::int32_t recordId, const void* data, int length);
  // Deletes the record and positions `index` in the gap it leaves.
  [[nodiscard]] Status eraseRecord(int index, std::string key, std::int32_t recordId);

  // The environment given at construction, or null for the default.
  Env* ownEnv_;
  std::shared_ptr<Pager> pager_;
  std::unique_ptr<Position[]> positions_;  // one per index, 1 to kMaxIndex
  // The record a positioning reaches; its key and cursor point into the
  // node cache and hold only during the operation.
  std::unique_ptr<RecordRef> found_;
  std::string path_;
  std::string whyRefused_;
  std::string currentKey_;
  std::int32_t currentRecordId_ = 0;
  std::int32_t newId_ = 0;
  int bytesRead_ = 0;
  int dataLength_ = 0;
};

// The changing operations (add, store, replace, updateCurrent,
// deleteCurrent, deleteEntry, newRecordId, setNextRecordId) of the whole
// process that returned 0 since it began, inside units of work or not; for
// benchmarks and tools that tell what a piece of work costs. One thread
// uses the engine, so the count is a plain one.
std::uint64_t changeCount();

// The path, as it was opened, of the file whose change this process last
// saw refused with kFileFull (no node left for a split); empty until one
// was. For the report of a run that ends on a full file, which names the
// file to compact: the status alone does not say which file of a unit it
// was.
const std::string& lastFullFile();

// Whether the file's node count is more than 90% of the node limit, the
// point at which the programs warn that it is filling up.
bool nearNodeLimit(const KeyedFile& file);

// The path of a data file: the data drive, then "\" when the drive text
// contains a backslash and ":" otherwise, the base name, the group letter
// (left out for "system"), ".fle"; an empty drive gives the bare name. The
// text is then made a path of this system: a leading drive letter and colon
// ("C:") is dropped, as the letter names no place here; any other colon that
// joins a drive text to the name becomes "/" (a drive text such as "books" or
// "/srv/books" names a directory); every backslash becomes "/".
// So "C" gives "proprtya.fle", "data\" gives "data/proprtya.fle" and
// "C:\BOOKS" gives "/BOOKS/proprtya.fle".
std::string dataFilePath(std::string_view drive, std::string_view baseName, char groupLetter);

// Puts the keyed file at `from` in the place of the one at `to`, in one
// step, through the default environment: a crash at any instant leaves
// `to` naming the old file or the new one, whole. Neither may be open in
// this process. Returns 0 once the change is on disk; kWriteFailed when the
// rename was refused, nothing having changed; kSyncFailed when `to` names
// the new file but the directory could not be flushed, so a crash may still
// bring the old one back.
[[nodiscard]] Status moveFileOver(const std::string& from, const std::string& to);

// open(), then setWriteMode(mode) when the open succeeded.
[[nodiscard]] Status openDataFile(KeyedFile& file, const std::string& path, int mode);

// find(), reporting 0 for the results 0, 1 and 2.
[[nodiscard]] Status findAtOrAfter(KeyedFile& file, int index, std::string_view key,
                                   std::int32_t recordId, void* buffer, int size);

}  // namespace kf

#endif  // KEYEDFILE_KEYED_FILE_H_
