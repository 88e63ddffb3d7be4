// The engine under test: one keyed file, the records under index 1 and
// their secondary entries under index 2 (the primary key as data), as the
// programs store a record with two indexes. A commit is one unit of work
// holding both adds. A keyed file has no read transactions: every read
// sees every committed change on its own.
#include <cstdio>
#include <cstring>

#include "keyedfile/bench/store.h"
#include "keyedfile/bulk_build.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/unit_of_work.h"

namespace bench {

namespace {

constexpr int kPrimary = 1;
constexpr int kSecondary = 2;
constexpr std::size_t kLoadUnit = 500;  // record pairs per unit of work while loading

class KeyedFileStore : public Store {
 public:
  const char* name() const override { return "KeyedFile"; }

  bool create(const std::string& path, std::string& error) override {
    path_ = path;
    kf::Status status = file_.create(path);
    if (status != kf::kOk) error = "KeyedFile::create status " + std::to_string(status);
    return status == kf::kOk;
  }

  bool load(const std::vector<Record>& records) override {
    for (std::size_t at = 0; at < records.size(); at += kLoadUnit) {
      kf::UnitOfWork unit;
      for (std::size_t i = at; i < records.size() && i < at + kLoadUnit; ++i) {
        if (!addPair(records[i])) return false;
      }
      if (unit.commit() != kf::kOk) return false;
    }
    return true;
  }

  // A file filled from nothing is built whole (kf::createFileWith), in
  // place of the empty one create() made.
  bool bulkLoad(const std::vector<Record>& records) override {
    std::vector<kf::BulkRecord> entries;
    entries.reserve(2 * records.size());
    for (const Record& r : records) {
      entries.push_back({kPrimary, r.key, r.id, r.value});
      entries.push_back({kSecondary, r.secondaryKey, r.id, r.key});
    }
    if (file_.close() != kf::kOk || std::remove(path_.c_str()) != 0) return false;
    return kf::createFileWith(path_, entries, 1) == kf::kOk && file_.open(path_) == kf::kOk;
  }

  bool commitPair(const Record& record) override {
    kf::UnitOfWork unit;
    return addPair(record) && unit.commit() == kf::kOk;
  }

  bool find(std::string_view key, char* buffer) override {
    // The programs look records up by key alone (record id 0), which
    // reaches the record under its own id with status 1.
    kf::Status status = file_.find(kPrimary, key, 0, buffer, kValueLength);
    return (status == 0 || status == 1) && file_.currentKey() == key;
  }

  long rangeScan(std::string_view from, int count, std::string& key, char* buffer) override {
    kf::Status status = file_.find(kPrimary, from, 0, buffer, kValueLength);
    long read = 0;
    for (; status >= 0 && read < count; status = file_.next(kPrimary, buffer, kValueLength)) {
      key = file_.currentKey();
      ++read;
    }
    return status >= 0 || status == kf::kNotFound ? read : -1;
  }

  long scan(std::string& key, char* buffer) override {
    long read = 0;
    kf::Status status = file_.first(kPrimary, buffer, kValueLength);
    for (; status == kf::kOk; status = file_.next(kPrimary, buffer, kValueLength)) {
      key = file_.currentKey();
      ++read;
    }
    return status == kf::kNotFound ? read : -1;
  }

 private:
  bool addPair(const Record& r) {
    return file_.add(kPrimary, r.key, r.id, r.value.data(), kValueLength) == kf::kOk &&
           file_.add(kSecondary, r.secondaryKey, r.id, r.key.data(), kKeyLength) == kf::kOk;
  }

  kf::KeyedFile file_;
  std::string path_;
};

}  // namespace

std::unique_ptr<Store> makeKeyedFileStore() { return std::make_unique<KeyedFileStore>(); }

}  // namespace bench
