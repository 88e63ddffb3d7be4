// The stores the engine benchmark compares, behind one small interface, and
// the records they all work on.
//
// Every store holds records under a primary key, each with one secondary
// entry (a second key that leads to the primary key), as the suite's
// multi-index records do.
#ifndef KEYEDFILE_BENCH_STORE_H_
#define KEYEDFILE_BENCH_STORE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// One record of the work: what every store adds, finds and scans.
struct Record {
  std::string key;           // primary key, 11 characters
  std::string secondaryKey;  // date sort form and primary key, 17 characters
  std::int32_t id = 0;
  std::string data;  // about 100 bytes of zero-terminated text fields
};

// Record n of the work (n from 0). Keys of consecutive n are scattered over
// the key space, so adds land all over the tree; the same n always gives
// the same record.
Record makeRecord(std::int32_t n);
// The numbers 0 to count-1 in a fixed shuffled order.
std::vector<std::int32_t> shuffledNumbers(std::int32_t count);

class Store {
 public:
  virtual ~Store() = default;
  // Short name for the report: "KeyedFile", "SQLite", "LMDB".
  virtual const char* name() const = 0;
  // Creates a new empty store at path (a file or directory name that does
  // not exist yet). False with a message in error on failure.
  virtual bool create(const std::string& path, std::string& error) = 0;
  // Adds the record alone, without a secondary entry, on disk when it
  // returns: one commit.
  virtual bool addSingleDurable(const Record& record) = 0;
  // Adds the record and its secondary entry, on disk when it returns: one
  // commit for both where the store can, else one per entry.
  virtual bool addDurable(const Record& record) = 0;
  // Adds many records as fast as the store allows (set-up, not measured).
  virtual bool addMany(const std::vector<Record>& records) = 0;
  // Fills the new, empty store with the records and their secondary
  // entries, durable at the end, in the fastest way the engine has for
  // data known beforehand (measured as the bulk load).
  virtual bool bulkLoad(const std::vector<Record>& records) { return addMany(records); }
  // Finds the record of a primary key and copies its data into data.
  virtual bool find(std::string_view key, std::string& data) = 0;
  // Reads every record in primary-key order, data included; returns the
  // number read, -1 on failure.
  virtual long scan() = 0;
};

std::unique_ptr<Store> makeKeyedFileStore();
std::unique_ptr<Store> makeSqliteStore();
std::unique_ptr<Store> makeLmdbStore();

}  // namespace bench

#endif  // KEYEDFILE_BENCH_STORE_H_
