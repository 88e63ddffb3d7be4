// The engine under test: one keyed file, the records under index 1 and
// their secondary entries under index 2 (the primary key as data), as the
// programs store a record with two indexes. Every add is its own durable
// operation, so a record with its secondary entry takes two.
#include <cstdio>

#include "keyedfile/bench/store.h"
#include "keyedfile/bulk_build.h"
#include "keyedfile/keyed_file.h"

namespace bench {

namespace {

constexpr int kPrimary = 1;
constexpr int kSecondary = 2;
constexpr int kSingle = 3;

class KeyedFileStore : public Store {
 public:
  KeyedFileStore() : buffer_(kf::kMaxDataLength, '\0') {}

  const char* name() const override { return "KeyedFile"; }

  bool create(const std::string& path, std::string& error) override {
    path_ = path;
    kf::Status status = file_.create(path);
    if (status != kf::kOk) error = "KeyedFile::create status " + std::to_string(status);
    return status == kf::kOk;
  }

  bool addSingleDurable(const Record& record) override {
    return add(kSingle, record.key, record.id, record.data);
  }

  bool addDurable(const Record& record) override {
    return add(kPrimary, record.key, record.id, record.data) &&
           add(kSecondary, record.secondaryKey, record.id, record.key);
  }

  bool addMany(const std::vector<Record>& records) override {
    for (const Record& record : records) {
      if (!addDurable(record)) return false;
    }
    return true;
  }

  // A file filled from nothing is built whole (kf::createFileWith), in
  // place of the empty one create() made.
  bool bulkLoad(const std::vector<Record>& records) override {
    std::vector<kf::BulkRecord> entries;
    entries.reserve(2 * records.size());
    for (const Record& r : records) {
      entries.push_back({kPrimary, r.key, r.id, r.data});
      entries.push_back({kSecondary, r.secondaryKey, r.id, r.key});
    }
    if (file_.close() != kf::kOk || std::remove(path_.c_str()) != 0) return false;
    return kf::createFileWith(path_, entries, 1) == kf::kOk && file_.open(path_) == kf::kOk;
  }

  bool find(std::string_view key, std::string& data) override {
    // The programs look records up by key alone (record id 0), which
    // reaches the record under its own id with status 1.
    kf::Status status = file_.find(kPrimary, key, 0, buffer_.data(), kf::kMaxDataLength);
    if ((status != 0 && status != 1) || file_.currentKey() != key) return false;
    data.assign(buffer_.data(), static_cast<std::size_t>(file_.bytesRead()));
    return true;
  }

  long scan() override {
    long count = 0;
    std::string key;
    std::string data;
    kf::Status status = file_.first(kPrimary, buffer_.data(), kf::kMaxDataLength);
    for (; status == kf::kOk; status = file_.next(kPrimary, buffer_.data(), kf::kMaxDataLength)) {
      key = file_.currentKey();
      data.assign(buffer_.data(), static_cast<std::size_t>(file_.bytesRead()));
      ++count;
    }
    return status == kf::kNotFound ? count : -1;
  }

 private:
  bool add(int index, const std::string& key, std::int32_t id, const std::string& data) {
    return file_.add(index, key, id, data.data(), static_cast<int>(data.size())) == kf::kOk;
  }

  kf::KeyedFile file_;
  std::string path_;
  std::string buffer_;
};

}  // namespace

std::unique_ptr<Store> makeKeyedFileStore() { return std::make_unique<KeyedFileStore>(); }

}  // namespace bench
