#include "keyedfile/keyed_file.h"

#include <cassert>
#include <cctype>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/pager.h"
#include "keyedfile/recovery.h"
#include "keyedfile/tree.h"

namespace kf {

// Where an index of a handle stands. The entry is kept by its identity, not
// by its place in a node, so the position holds while other handles on the
// same file change it.
struct KeyedFile::Position {
  enum class State {
    kNone,     // no position: next() starts at the first entry
    kOn,       // on the entry (key, recordId)
    kGap,      // where the deleted entry (key, recordId) was
    kPastEnd,  // after the last entry: previous() gives the last one
  };
  State state = State::kNone;
  std::int32_t recordId = 0;
  // Where the entry's first and last chunks were read, valid while the
  // pager's version is `version`: a walk goes on from there without a
  // descent from the root.
  bool hinted = false;
  std::uint64_t version = 0;
  int firstLeaf = 0;
  int firstSlot = 0;
  int lastLeaf = 0;
  int lastSlot = 0;

  void set(State s, std::string_view k = {}, std::int32_t id = 0) {
    state = s;
    assert(k.size() <= sizeof keyBytes);
    keyLength = static_cast<std::uint8_t>(k.size());
    if (!k.empty()) std::memmove(keyBytes, k.data(), k.size());
    recordId = id;
    hinted = false;
  }
  std::string_view key() const { return std::string_view(keyBytes, keyLength); }
  EntryKey entryKey(int index) const { return EntryKey{index, key(), recordId, 0}; }

 private:
  // Keys are short: a copy into the position costs less than a string's.
  // A key read from a file may be longer than one a caller may give, up to
  // what an entry's length byte allows.
  char keyBytes[255];
  std::uint8_t keyLength = 0;
};

namespace {

bool validIndex(int index) { return index >= 1 && index <= kMaxIndex; }

// A key must fit an entry and hold no zero byte, which ends a key on disk.
bool validKey(std::string_view key) {
  return key.size() <= static_cast<std::size_t>(kMaxKeyLength) &&
         key.find('\0') == std::string_view::npos;
}

bool validData(const void* data, int length) {
  return length >= 0 && length <= kMaxDataLength && (data != nullptr || length == 0);
}

// The place before every entry of the index.
EntryKey startOf(int index) { return EntryKey{index, {}, INT32_MIN, 0}; }

std::uint64_t gChanges = 0;
std::string gLastFullFile;

// Runs `change` as one operation of the pager: all of it reaches the file,
// or (on any failure) none of it.
template <typename Change>
[[nodiscard]] Status runOperation(Pager* pager, const std::string& path, Change change) {
  // Between two operations no block pointer is held: the cache may shrink.
  settleCache();
  pager->begin();
  Status s = change(Tree(pager));
  if (s != kOk) {
    pager->rollback();
    if (s == kFileFull) gLastFullFile = path;
    return s;
  }
  s = pager->commit();
  if (s == kOk) ++gChanges;
  return s;
}

// Why the logs beside `path` refuse it, from a fresh look at them.
std::string refusalOf(Env* env, const std::string& path) {
  std::vector<StaleLog> logs;
  if (inspectLogs(env, dirOf(path), &logs) != kOk) return std::string();
  for (const StaleLog& log : logs) {
    if (refusesFile(log, baseOf(path))) return describeKeptLog(log);
  }
  return std::string();
}

}  // namespace

KeyedFile::KeyedFile() : KeyedFile(nullptr) {}

KeyedFile::KeyedFile(Env* env)
    : ownEnv_(env), positions_(new Position[kMaxIndex + 1]), found_(new RecordRef) {}

KeyedFile::~KeyedFile() { close(); }

Status KeyedFile::open(const std::string& path) {
  close();
  Env* env = ownEnv_ != nullptr ? ownEnv_ : Env::defaultEnv();
  std::shared_ptr<Pager> pager;
  Status s = acquirePager(env, path, false, &pager);
  if (s == kLogConflict) whyRefused_ = refusalOf(env, path);
  if (s != kOk) return s;
  s = Tree(pager.get()).checkHeader();
  if (s != kOk) return s;
  pager_ = std::move(pager);
  path_ = path;
  return kOk;
}

Status KeyedFile::create(const std::string& path) {
  close();
  Env* env = ownEnv_ != nullptr ? ownEnv_ : Env::defaultEnv();
  const std::vector<std::uint8_t> image = emptyFileImage();
  std::shared_ptr<Pager> pager;
  const Status s = createPager(env, path, image.data(), image.size(), &pager);
  if (s != kOk) return s;
  pager_ = std::move(pager);
  path_ = path;
  return kOk;
}

Status KeyedFile::close() {
  pager_.reset();
  path_.clear();
  whyRefused_.clear();
  for (int i = 0; i <= kMaxIndex; ++i) positions_[i].set(Position::State::kNone);
  return kOk;
}

bool KeyedFile::isOpen() const { return pager_ != nullptr; }

int KeyedFile::nodeCount() const { return pager_ ? Tree(pager_.get()).nodeCount() : 0; }

Status KeyedFile::usage(FileUsage* out) const {
  if (!pager_) return kNotOpen;
  return Tree(pager_.get()).measure(out);
}

Status KeyedFile::setWriteMode(int mode) {
  if (!pager_) return kNotOpen;
  // Every mode writes through at once, so the mode changes nothing else.
  if (mode < 0 || mode > 3) return kNotFound;
  return kOk;
}

// ---- Reading and positioning ----

Status KeyedFile::checkRead(int index, int size) const {
  if (!pager_) return kNotOpen;
  if (!validIndex(index) || size < 0) return kBadArgument;
  // Every read starts here, where no block pointer is held: the cache may
  // shrink.
  settleCache();
  return kOk;
}

Status KeyedFile::deliver(int index, const RecordRef& ref, void* buffer, int size) {
  RecordRead read;
  const Status s = Tree(pager_.get()).readRecord(ref, buffer, size, &read);
  if (s != kOk) return s;
  positionOn(index, ref, read);
  return kOk;
}

void KeyedFile::positionOn(int index, const RecordRef& ref, const RecordRead& read) {
  Position& pos = positions_[index];
  pos.set(Position::State::kOn, ref.key, ref.recordId);
  pos.hinted = true;
  pos.version = pager_->version();
  pos.firstLeaf = ref.start.leaf;
  pos.firstSlot = ref.start.slot;
  pos.lastLeaf = read.lastLeaf;
  pos.lastSlot = read.lastSlot;
  currentKey_ = ref.key;
  currentRecordId_ = ref.recordId;
  bytesRead_ = read.copied;
  dataLength_ = read.length;
}

bool KeyedFile::hintHolds(const Position& pos) const {
  return pos.state == Position::State::kOn && pos.hinted && pos.version == pager_->version();
}

Status KeyedFile::missed() {
  bytesRead_ = 0;
  dataLength_ = 0;
  return kNotFound;
}

Status KeyedFile::arrive(int index, Status found, const RecordRef& ref, bool pastEnd, void* buffer,
                         int size) {
  if (found == kNotFound || (found == kOk && ref.index != index)) {
    positions_[index].set(pastEnd ? Position::State::kPastEnd : Position::State::kNone);
    return missed();
  }
  if (found != kOk) return found;
  return deliver(index, ref, buffer, size);
}

Status KeyedFile::find(int index, std::string_view key, std::int32_t recordId, void* buffer,
                       int size) {
  Status s = checkRead(index, size);
  if (s != kOk) return s;
  if (!validKey(key)) return kBadArgument;
  RecordRef& ref = *found_;
  s = Tree(pager_.get()).recordAtOrAfter(EntryKey{index, key, recordId, 0}, &ref);
  s = arrive(index, s, ref, true, buffer, size);
  if (s != kOk) return s;
  return ref.key != key ? 2 : ref.recordId != recordId ? 1 : 0;
}

Status KeyedFile::first(int index, void* buffer, int size) {
  Status s = checkRead(index, size);
  if (s != kOk) return s;
  RecordRef& ref = *found_;
  s = Tree(pager_.get()).recordAtOrAfter(startOf(index), &ref);
  return arrive(index, s, ref, false, buffer, size);
}

Status KeyedFile::next(int index, void* buffer, int size) {
  Status s = checkRead(index, size);
  if (s != kOk) return s;
  Position& pos = positions_[index];
  if (pos.state == Position::State::kNone) return first(index, buffer, size);
  if (pos.state == Position::State::kPastEnd) return missed();
  const Tree tree(pager_.get());
  RecordRef& ref = *found_;
  if (hintHolds(pos)) {
    // Most steps stay in a leaf, or go to the next one, on records of one
    // chunk.
    RecordRead read;
    if (tree.readNextShort(index, pos.lastLeaf, pos.lastSlot, buffer, size, &ref, &read)) {
      positionOn(index, ref, read);
      return kOk;
    }
  }
  if (hintHolds(pos) && tree.holds(pos.lastLeaf, pos.lastSlot, pos.entryKey(index), &ref.start)) {
    s = tree.recordAfterLast(&ref);
  } else {
    s = tree.recordAfter(pos.entryKey(index), &ref);
  }
  return arrive(index, s, ref, true, buffer, size);
}

Status KeyedFile::previous(int index, void* buffer, int size) {
  Status s = checkRead(index, size);
  if (s != kOk) return s;
  Position& pos = positions_[index];
  if (pos.state == Position::State::kNone) return missed();
  // Past the end, the last entry is the one before the next index starts.
  const EntryKey from = pos.state == Position::State::kPastEnd ? startOf(index + 1) : pos.entryKey(index);
  const Tree tree(pager_.get());
  RecordRef& ref = *found_;
  Cursor first;
  if (hintHolds(pos) && tree.holds(pos.firstLeaf, pos.firstSlot, from, &first)) {
    s = tree.recordBeforeFirst(first, from, &ref);
  } else {
    s = tree.recordBefore(from, &ref);
  }
  return arrive(index, s, ref, false, buffer, size);
}

Status KeyedFile::readCurrent(int index, void* buffer, int size) {
  Status s = checkRead(index, size);
  if (s != kOk) return s;
  const Position& pos = positions_[index];
  if (pos.state != Position::State::kOn) return missed();
  RecordRef& ref = *found_;
  s = Tree(pager_.get()).recordAtOrAfter(pos.entryKey(index), &ref);
  // Another handle may have deleted the entry since.
  if (s == kNotFound ||
      (s == kOk && (ref.index != index || ref.key != pos.key() || ref.recordId != pos.recordId))) {
    return missed();
  }
  if (s != kOk) return s;
  return deliver(index, ref, buffer, size);
}

// ---- Record ids ----

Status KeyedFile::newRecordId() {
  if (!pager_) return kNotOpen;
  std::int32_t id = 0;
  const Status s = runOperation(pager_.get(), path_, [&id](Tree tree) {
    id = tree.nextRecordId();
    // The counter is a 32-bit field on disk and wraps as one.
    tree.setNextRecordId(static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1));
    return kOk;
  });
  if (s == kOk) newId_ = id;
  return s;
}

Status KeyedFile::setNextRecordId(std::int32_t id) {
  if (!pager_) return kNotOpen;
  return runOperation(pager_.get(), path_, [id](Tree tree) {
    tree.setNextRecordId(id);
    return kOk;
  });
}

// ---- Changing ----

Status KeyedFile::writeRecord(WriteKind kind, int index, std::string_view key,
                              std::int32_t recordId, const void* data, int length) {
  if (!pager_) return kNotOpen;
  if (!validIndex(index) || !validKey(key) || !validData(data, length)) {
    return kBadArgument;
  }
  const EntryKey entry{index, key, recordId, 0};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const Status s = runOperation(pager_.get(), path_, [&](Tree tree) {
    bool arrival = true;
    if (kind == WriteKind::kAdd) {
      RecordRef found;
      const Status f = tree.recordAtOrAfter(entry, &found);
      if (f == kOk && compareRecords(found.entryKey(), entry) == 0) {
        return kNotFound;  // the entry exists
      }
      if (f != kOk && f != kNotFound) return f;
    } else {
      // The new data takes the old record's place; each of its chunks is
      // no longer than the old one there, unless the record grows, so a
      // change that does not grow the record splits nothing.
      const Status e = tree.eraseRecord(entry);
      if (e == kNotFound && kind == WriteKind::kReplace) return e;
      if (e != kOk && e != kNotFound) return e;
      arrival = e == kNotFound;
    }
    return tree.insertRecord(entry, bytes, length, arrival);
  });
  if (s != kOk) return s;
  positions_[index].set(Position::State::kOn, key, recordId);
  currentKey_.assign(key);
  currentRecordId_ = recordId;
  return kOk;
}

Status KeyedFile::add(int index, std::string_view key, std::int32_t recordId, const void* data,
                      int length) {
  return writeRecord(WriteKind::kAdd, index, key, recordId, data, length);
}

Status KeyedFile::store(int index, std::string_view key, std::int32_t recordId, const void* data,
                        int length) {
  return writeRecord(WriteKind::kStore, index, key, recordId, data, length);
}

Status KeyedFile::replace(int index, std::string_view key, std::int32_t recordId,
                          const void* data, int length) {
  return writeRecord(WriteKind::kReplace, index, key, recordId, data, length);
}

Status KeyedFile::updateCurrent(int index, const void* data, int length) {
  if (!pager_) return kNotOpen;
  if (!validIndex(index) || !validData(data, length)) return kBadArgument;
  const Position& pos = positions_[index];
  if (pos.state != Position::State::kOn) return kNotFound;
  const std::string key(pos.key());  // writeRecord resets the position it reads from
  return writeRecord(WriteKind::kReplace, index, key, pos.recordId, data, length);
}

Status KeyedFile::eraseRecord(int index, std::string key, std::int32_t recordId) {
  const EntryKey entry{index, key, recordId, 0};
  const Status s = runOperation(pager_.get(), path_, [&entry](Tree tree) { return tree.eraseRecord(entry); });
  if (s != kOk) return s;
  positions_[index].set(Position::State::kGap, key, recordId);
  return kOk;
}

Status KeyedFile::deleteCurrent(int index) {
  if (!pager_) return kNotOpen;
  if (!validIndex(index)) return kBadArgument;
  const Position& pos = positions_[index];
  if (pos.state != Position::State::kOn) return kNotFound;
  return eraseRecord(index, std::string(pos.key()), pos.recordId);
}

Status KeyedFile::deleteEntry(int index, std::string_view key, std::int32_t recordId) {
  if (!pager_) return kNotOpen;
  if (!validIndex(index) || !validKey(key)) return kBadArgument;
  return eraseRecord(index, std::string(key), recordId);
}

// ---- Wrappers ----

std::uint64_t changeCount() { return gChanges; }

const std::string& lastFullFile() { return gLastFullFile; }

bool nearNodeLimit(const KeyedFile& file) {
  return static_cast<long>(file.nodeCount()) * 10 > static_cast<long>(kNodeLimit) * 9;
}

std::string dataFilePath(std::string_view drive, std::string_view baseName, char groupLetter) {
  std::string name(baseName);
  if (baseName != "system") {
    // The group letter comes from the hand-over file; anything but a letter
    // or digit could lead the name to another directory, so such a group
    // names no file at all.
    if (std::isalnum(static_cast<unsigned char>(groupLetter)) == 0) return std::string();
    name += groupLetter;
  }
  name += ".fle";
  if (drive.empty()) return name;

  // The DOS text is drive + ("\" or ":") + name. A leading drive letter
  // with its colon names no place here, and a lone letter is a drive letter
  // whose colon is the one joining it to the name.
  std::string dir(drive);
  if (dir.size() >= 2 && std::isalpha(static_cast<unsigned char>(dir[0])) != 0 && dir[1] == ':') {
    dir.erase(0, 2);
  } else if (dir.size() == 1 && std::isalpha(static_cast<unsigned char>(dir[0])) != 0) {
    dir.clear();
  }
  std::string joined = dir.empty() ? name : dir + '/' + name;
  std::string path;
  path.reserve(joined.size());
  for (char c : joined) {
    if (c == '\\') c = '/';
    if (c == '/' && !path.empty() && path.back() == '/') continue;  // "data\" + "\" is one separator
    path += c;
  }
  return path;
}

Status moveFileOver(const std::string& from, const std::string& to) {
  Env* env = Env::defaultEnv();
  if (env->renameFile(from, to) != 0) return kWriteFailed;
  return env->syncDir(dirOf(to)) == 0 ? kOk : kSyncFailed;
}

Status openDataFile(KeyedFile& file, const std::string& path, int mode) {
  const Status s = file.open(path);
  if (s != kOk) return s;
  return file.setWriteMode(mode);
}

Status findAtOrAfter(KeyedFile& file, int index, std::string_view key, std::int32_t recordId,
                     void* buffer, int size) {
  const Status s = file.find(index, key, recordId, buffer, size);
  return s == 1 || s == 2 ? kOk : s;
}

}  // namespace kf
