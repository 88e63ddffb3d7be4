// The LMDB side of the comparison: two named databases (primary and
// secondary) in one environment with its default, durable commits; a commit
// is one write transaction holding both puts, and a run of reads shares one
// read transaction.
#include <lmdb.h>

#include <algorithm>
#include <cstring>

#include "keyedfile/bench/store.h"

namespace bench {

namespace {

// Stores the benchmark's records in LMDB. create() opens the environment and both databases and
// leaves one read transaction begun but reset. Loads and commits pass a piece of work to write(),
// which commits it whole or aborts it. find() and the scans, which share walk(), use that read
// transaction and work only between beginReads() and endReads().
constexpr std::size_t kMapSize = std::size_t{1} << 30;
constexpr std::size_t kLoadBatch = 500;  // record pairs per transaction while loading

// Borrows the bytes without copying, so they must outlive the LMDB call. The cast is needed
// because MDB_val holds a non-const pointer even for input.
MDB_val valueOf(std::string_view bytes) {
  return MDB_val{bytes.size(), const_cast<char*>(bytes.data())};
}

class LmdbStore : public Store {
 public:
  // LMDB wants transactions ended before their environment is closed. The null checks cover a
  // create() that stopped part way.
  ~LmdbStore() override {
    if (reader_ != nullptr) mdb_txn_abort(reader_);
    if (env_ != nullptr) mdb_env_close(env_);
  }

  const char* name() const override { return "LMDB"; }

  bool create(const std::string& path, std::string& error) override {
    // Each step runs only while rc is 0, so the first error is the one reported. The limit on
    // named databases has to be set before the environment is opened.
    int rc = mdb_env_create(&env_);
    if (rc == 0) rc = mdb_env_set_maxdbs(env_, 2);
    if (rc == 0) rc = mdb_env_set_mapsize(env_, kMapSize);
    // With MDB_NOSUBDIR the path names the data file itself, not a directory holding it.
    if (rc == 0) rc = mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR, 0644);
    MDB_txn* txn = nullptr;
    if (rc == 0) rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc == 0) rc = mdb_dbi_open(txn, "primary", MDB_CREATE, &primary_);
    if (rc == 0) rc = mdb_dbi_open(txn, "secondary", MDB_CREATE, &secondary_);
    if (rc == 0) {
      // The commit makes the two database handles usable by later transactions. It frees txn even
      // when it fails, so only the other branch aborts.
      rc = mdb_txn_commit(txn);
    } else if (txn != nullptr) {
      mdb_txn_abort(txn);
    }
    if (rc == 0) rc = mdb_txn_begin(env_, nullptr, MDB_RDONLY, &reader_);
    // The reset gives up the snapshot but keeps the transaction object for beginReads() to renew.
    // A snapshot held through the loads would keep LMDB from reusing the pages they free.
    if (rc == 0) mdb_txn_reset(reader_);
    if (rc != 0) error = mdb_strerror(rc);
    return rc == 0;
  }

  bool load(const std::vector<Record>& records) override {
    for (std::size_t at = 0; at < records.size(); at += kLoadBatch) {
      // One transaction per batch: 1,200 records make batches of 500, 500 and 200. If a later
      // batch fails, the earlier ones stay committed.
      const bool done = write([&](MDB_txn* txn) {
        for (std::size_t i = at; i < records.size() && i < at + kLoadBatch; ++i) {
          int rc = putPair(txn, records[i], 0);
          if (rc != 0) return rc;
        }
        return 0;
      });
      if (!done) return false;
    }
    return true;
  }

  // Data known beforehand goes in key order with MDB_APPEND, which fills
  // each page and skips the search for the place.
  bool bulkLoad(const std::vector<Record>& records) override {
    std::vector<const Record*> byKey, bySecondary;
    for (const Record& r : records) {
      byKey.push_back(&r);
      bySecondary.push_back(&r);
    }
    // MDB_APPEND refuses a key that does not sort after the last one stored, so this order has to
    // agree with LMDB's bytewise key order.
    std::sort(byKey.begin(), byKey.end(), [](auto* a, auto* b) { return a->key < b->key; });
    std::sort(bySecondary.begin(), bySecondary.end(),
              [](auto* a, auto* b) { return a->secondaryKey < b->secondaryKey; });
    return write([&](MDB_txn* txn) {
      for (const Record* r : byKey) {
        int rc = putRecord(txn, *r, MDB_APPEND);
        if (rc != 0) return rc;
      }
      for (const Record* r : bySecondary) {
        int rc = putSecondary(txn, *r, MDB_APPEND);
        if (rc != 0) return rc;
      }
      return 0;
    });
  }

  bool commitPair(const Record& record) override {
    return write([&](MDB_txn* txn) { return putPair(txn, record, 0); });
  }

  // Renewing takes a new snapshot: the reads see what was committed before this call and nothing
  // committed later.
  void beginReads() override { reading_ = mdb_txn_renew(reader_) == 0; }
  void endReads() override {
    if (reading_) mdb_txn_reset(reader_);
    reading_ = false;
  }

  bool find(std::string_view key, char* buffer) override {
    MDB_val k = valueOf(key);
    MDB_val v;
    if (!reading_ || mdb_get(reader_, primary_, &k, &v) != 0) return false;
    // v points into the memory map and is valid only while the read transaction lasts, so the
    // bytes are copied out.
    copyValue(v, buffer);
    return true;
  }

  long rangeScan(std::string_view from, int count, std::string& key, char* buffer) override {
    // MDB_SET_RANGE starts at the first key equal to or greater than `from` and overwrites k with
    // the key it found.
    MDB_val k = valueOf(from);
    return walk(&k, MDB_SET_RANGE, count, key, buffer);
  }

  long scan(std::string& key, char* buffer) override {
    MDB_val k{0, nullptr};
    return walk(&k, MDB_FIRST, -1, key, buffer);
  }

 private:
  // Reads up to `count` records (all for -1) from the cursor's first
  // position `start` on.
  long walk(MDB_val* k, MDB_cursor_op start, long count, std::string& key, char* buffer) {
    MDB_cursor* cursor = nullptr;
    if (!reading_ || mdb_cursor_open(reader_, primary_, &cursor) != 0) return -1;
    long read = 0;
    MDB_val v;
    int rc = mdb_cursor_get(cursor, k, &v, start);
    for (; rc == 0 && read != count; rc = mdb_cursor_get(cursor, k, &v, MDB_NEXT)) {
      key.assign(static_cast<const char*>(k->mv_data), k->mv_size);
      copyValue(v, buffer);
      ++read;
    }
    mdb_cursor_close(cursor);
    // rc is 0 when the count ended the loop and MDB_NOTFOUND when the records ran out, so a start
    // past the last key gives 0, not -1.
    return rc == 0 || rc == MDB_NOTFOUND ? read : -1;
  }

  // A primary value is the record id, then the record's value.
  static void copyValue(const MDB_val& value, char* buffer) {
    const std::size_t idSize = sizeof(std::int32_t);
    // A stored value of 204 bytes yields 200 after the 4-byte id. The length is not passed on, so
    // the buffer must hold the longest value.
    if (value.mv_size > idSize) {
      std::memcpy(buffer, static_cast<const char*>(value.mv_data) + idSize, value.mv_size - idSize);
    }
  }

  int putRecord(MDB_txn* txn, const Record& record, unsigned flags) const {
    std::string value(reinterpret_cast<const char*>(&record.id), sizeof record.id);
    value.append(record.value);
    MDB_val k = valueOf(record.key);
    MDB_val v = valueOf(value);
    // MDB_NOOVERWRITE makes a key already present an error, which leads write() to abort. mdb_put
    // copies the bytes, so the local string may go afterwards.
    return mdb_put(txn, primary_, &k, &v, MDB_NOOVERWRITE | flags);
  }
  int putSecondary(MDB_txn* txn, const Record& record, unsigned flags) const {
    MDB_val k = valueOf(record.secondaryKey);
    MDB_val v = valueOf(record.key);
    return mdb_put(txn, secondary_, &k, &v, MDB_NOOVERWRITE | flags);
  }
  int putPair(MDB_txn* txn, const Record& record, unsigned flags) const {
    int rc = putRecord(txn, record, flags);
    return rc != 0 ? rc : putSecondary(txn, record, flags);
  }

  // `work` returns an LMDB code, and anything but 0 undoes all its puts, including the first half
  // of a pair whose second put failed.
  template <typename Work>
  bool write(Work work) {
    MDB_txn* txn = nullptr;
    if (mdb_txn_begin(env_, nullptr, 0, &txn) != 0) return false;
    if (work(txn) != 0) {
      mdb_txn_abort(txn);
      return false;
    }
    return mdb_txn_commit(txn) == 0;
  }

  MDB_env* env_ = nullptr;
  MDB_txn* reader_ = nullptr;
  // True only between a successful renew and its reset; find() and walk() refuse to touch reader_
  // otherwise.
  bool reading_ = false;
  MDB_dbi primary_ = 0;
  MDB_dbi secondary_ = 0;
};

}  // namespace

std::unique_ptr<Store> makeLmdbStore() { return std::make_unique<LmdbStore>(); }

}  // namespace bench
