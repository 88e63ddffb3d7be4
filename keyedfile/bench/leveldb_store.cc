// The LevelDB side of the comparison: one database holding the records
// under "p" and their key and the secondary entries under "s" and theirs,
// with a block cache as large as the keyed file's node cache and a Bloom
// filter of 10 bits per key, as LevelDB advises for point reads. A commit
// is one write batch holding both puts, written with sync. LevelDB reads
// need no transaction: each sees every committed write.
#include <leveldb/cache.h>
#include <leveldb/db.h>
#include <leveldb/filter_policy.h>
#include <leveldb/write_batch.h>

#include <cstring>

#include "keyedfile/bench/store.h"

namespace bench {

namespace {

constexpr std::size_t kCacheBytes = std::size_t{64} << 20;
constexpr std::size_t kLoadBatch = 500;  // record pairs per batch while loading

class LeveldbStore : public Store {
 public:
  ~LeveldbStore() override {
    db_.reset();  // before the cache and the filter it uses
  }

  const char* name() const override { return "LevelDB"; }

  bool create(const std::string& path, std::string& error) override {
    options_.create_if_missing = true;
    options_.error_if_exists = true;
    options_.block_cache = cache_.get();
    options_.filter_policy = filter_.get();
    leveldb::DB* db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(options_, path, &db);
    if (!status.ok()) error = status.ToString();
    db_.reset(db);
    return status.ok();
  }

  bool load(const std::vector<Record>& records) override {
    for (std::size_t at = 0; at < records.size(); at += kLoadBatch) {
      leveldb::WriteBatch batch;
      for (std::size_t i = at; i < records.size() && i < at + kLoadBatch; ++i) put(batch, records[i]);
      if (!write(batch)) return false;
    }
    return true;
  }

  // Batches without sync, the last one with it: what reaches the disk at
  // the end is all of it.
  bool bulkLoad(const std::vector<Record>& records) override {
    leveldb::WriteOptions unsynced;
    for (std::size_t at = 0; at < records.size(); at += kLoadBatch) {
      leveldb::WriteBatch batch;
      for (std::size_t i = at; i < records.size() && i < at + kLoadBatch; ++i) put(batch, records[i]);
      const bool last = at + kLoadBatch >= records.size();
      if (!(last ? write(batch) : db_->Write(unsynced, &batch).ok())) return false;
    }
    return true;
  }

  bool commitPair(const Record& record) override {
    leveldb::WriteBatch batch;
    put(batch, record);
    return write(batch);
  }

  bool find(std::string_view key, char* buffer) override {
    primaryKey(key, &probe_);
    if (!db_->Get(leveldb::ReadOptions(), probe_, &value_).ok()) return false;
    copyValue(value_, buffer);
    return true;
  }

  long rangeScan(std::string_view from, int count, std::string& key, char* buffer) override {
    primaryKey(from, &probe_);
    return walk(probe_, count, key, buffer);
  }

  long scan(std::string& key, char* buffer) override { return walk("p", -1, key, buffer); }

 private:
  static void primaryKey(std::string_view key, std::string* out) {
    out->assign(1, 'p');
    out->append(key);
  }

  // The record id, then the value.
  static void copyValue(std::string_view stored, char* buffer) {
    if (stored.size() > sizeof(std::int32_t)) {
      std::memcpy(buffer, stored.data() + sizeof(std::int32_t), stored.size() - sizeof(std::int32_t));
    }
  }

  void put(leveldb::WriteBatch& batch, const Record& r) {
    primaryKey(r.key, &probe_);
    value_.assign(reinterpret_cast<const char*>(&r.id), sizeof r.id);
    value_.append(r.value);
    batch.Put(probe_, value_);
    batch.Put("s" + r.secondaryKey, r.key);
  }

  bool write(leveldb::WriteBatch& batch) {
    leveldb::WriteOptions synced;
    synced.sync = true;
    return db_->Write(synced, &batch).ok();
  }

  long walk(const leveldb::Slice& from, long count, std::string& key, char* buffer) {
    std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
    long read = 0;
    for (it->Seek(from); it->Valid() && read != count; it->Next()) {
      const leveldb::Slice k = it->key();
      if (k.empty() || k[0] != 'p') break;
      key.assign(k.data() + 1, k.size() - 1);
      const leveldb::Slice v = it->value();
      copyValue(std::string_view(v.data(), v.size()), buffer);
      ++read;
    }
    return it->status().ok() ? read : -1;
  }

  std::unique_ptr<leveldb::Cache> cache_{leveldb::NewLRUCache(kCacheBytes)};
  std::unique_ptr<const leveldb::FilterPolicy> filter_{leveldb::NewBloomFilterPolicy(10)};
  leveldb::Options options_;
  std::unique_ptr<leveldb::DB> db_;
  std::string probe_;
  std::string value_;
};

}  // namespace

std::unique_ptr<Store> makeLeveldbStore() { return std::make_unique<LeveldbStore>(); }

}  // namespace bench
