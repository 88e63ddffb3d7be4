// The LMDB side of the comparison: two named databases (primary and
// secondary) in one environment with its default, durable commits; each
// add is one write transaction holding both puts. Each find is a read
// transaction of its own (a renewed handle), as a standalone lookup that
// sees every committed add.
#include <lmdb.h>

#include "keyedfile/bench/store.h"

namespace bench {

namespace {

constexpr std::size_t kMapSize = std::size_t{1} << 30;

MDB_val valueOf(std::string_view bytes) {
  return MDB_val{bytes.size(), const_cast<char*>(bytes.data())};
}

class LmdbStore : public Store {
 public:
  ~LmdbStore() override {
    if (reader_ != nullptr) mdb_txn_abort(reader_);
    if (env_ != nullptr) mdb_env_close(env_);
  }

  const char* name() const override { return "LMDB"; }

  bool create(const std::string& path, std::string& error) override {
    int rc = mdb_env_create(&env_);
    if (rc == 0) rc = mdb_env_set_maxdbs(env_, 3);
    if (rc == 0) rc = mdb_env_set_mapsize(env_, kMapSize);
    if (rc == 0) rc = mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR, 0644);
    MDB_txn* txn = nullptr;
    if (rc == 0) rc = mdb_txn_begin(env_, nullptr, 0, &txn);
    if (rc == 0) rc = mdb_dbi_open(txn, "primary", MDB_CREATE, &primary_);
    if (rc == 0) rc = mdb_dbi_open(txn, "secondary", MDB_CREATE, &secondary_);
    if (rc == 0) rc = mdb_dbi_open(txn, "single", MDB_CREATE, &single_);
    if (rc == 0) {
      rc = mdb_txn_commit(txn);
    } else if (txn != nullptr) {
      mdb_txn_abort(txn);
    }
    if (rc == 0) rc = mdb_txn_begin(env_, nullptr, MDB_RDONLY, &reader_);
    if (rc == 0) mdb_txn_reset(reader_);
    if (rc != 0) error = mdb_strerror(rc);
    return rc == 0;
  }

  bool addSingleDurable(const Record& record) override {
    return write([&](MDB_txn* txn) { return putRecord(txn, single_, record); });
  }

  bool addDurable(const Record& record) override {
    return write([&](MDB_txn* txn) { return putWithSecondary(txn, record); });
  }

  bool addMany(const std::vector<Record>& records) override {
    return write([&](MDB_txn* txn) {
      for (const Record& record : records) {
        int rc = putWithSecondary(txn, record);
        if (rc != 0) return rc;
      }
      return 0;
    });
  }

  bool find(std::string_view key, std::string& data) override {
    if (mdb_txn_renew(reader_) != 0) return false;
    MDB_val k = valueOf(key);
    MDB_val v;
    bool found = mdb_get(reader_, primary_, &k, &v) == 0;
    if (found) assignData(v, data);
    mdb_txn_reset(reader_);
    return found;
  }

  long scan() override {
    if (mdb_txn_renew(reader_) != 0) return -1;
    MDB_cursor* cursor = nullptr;
    long count = 0;
    if (mdb_cursor_open(reader_, primary_, &cursor) == 0) {
      MDB_val k;
      MDB_val v;
      std::string key;
      std::string data;
      for (int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST); rc == 0;
           rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT)) {
        key.assign(static_cast<const char*>(k.mv_data), k.mv_size);
        assignData(v, data);
        ++count;
      }
      mdb_cursor_close(cursor);
    } else {
      count = -1;
    }
    mdb_txn_reset(reader_);
    return count;
  }

 private:
  // The data of a primary value, without its record id.
  static void assignData(const MDB_val& value, std::string& data) {
    std::size_t idSize = sizeof(std::int32_t);
    if (value.mv_size < idSize) {
      data.clear();
      return;
    }
    data.assign(static_cast<const char*>(value.mv_data) + idSize, value.mv_size - idSize);
  }

  // The record's data behind its 4-byte record id, under its primary key.
  static int putRecord(MDB_txn* txn, MDB_dbi dbi, const Record& record) {
    std::string value(reinterpret_cast<const char*>(&record.id), sizeof record.id);
    value.append(record.data);
    MDB_val k = valueOf(record.key);
    MDB_val v = valueOf(value);
    return mdb_put(txn, dbi, &k, &v, MDB_NOOVERWRITE);
  }

  int putWithSecondary(MDB_txn* txn, const Record& record) {
    int rc = putRecord(txn, primary_, record);
    if (rc != 0) return rc;
    MDB_val k = valueOf(record.secondaryKey);
    MDB_val v = valueOf(record.key);
    return mdb_put(txn, secondary_, &k, &v, MDB_NOOVERWRITE);
  }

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
  MDB_dbi primary_ = 0;
  MDB_dbi secondary_ = 0;
  MDB_dbi single_ = 0;
};

}  // namespace

std::unique_ptr<Store> makeLmdbStore() { return std::make_unique<LmdbStore>(); }

}  // namespace bench
