// The stores the engine benchmark compares, behind one small interface.
//
// Every store holds the records of workload.h under their primary keys,
// each with its secondary entry, as the suite's multi-index records are
// kept. Each store is used the way its engine is meant to be used for the
// work asked of it, so that the comparison is like with like: a commit is
// one record and its secondary entry made durable together (a unit of work,
// a transaction, a write batch), and a run of reads shares one read
// transaction where the engine has them.
#ifndef KEYEDFILE_BENCH_STORE_H_
#define KEYEDFILE_BENCH_STORE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/bench/workload.h"

namespace bench {

class Store {
 public:
  virtual ~Store() = default;
  // Short name for the report: "KeyedFile", "SQLite", "LMDB", "LevelDB".
  virtual const char* name() const = 0;
  // Creates a new empty store at `path` (a name that does not exist yet).
  // False with a message in `error` on failure.
  virtual bool create(const std::string& path, std::string& error) = 0;
  // Adds the records and their secondary entries in their order, as
  // records arrive in a file that is in use (set-up, not measured): the
  // tree ends as such files are, not as a bulk load leaves it.
  virtual bool load(const std::vector<Record>& records) = 0;
  // Fills the new, empty store with the records and their secondary
  // entries, durable at the end, in the fastest way the engine has for data
  // known beforehand.
  virtual bool bulkLoad(const std::vector<Record>& records) = 0;
  // Adds the record and its secondary entry together, on disk when it
  // returns: one durable commit.
  virtual bool commitPair(const Record& record) = 0;

  // A run of reads begins or ends: SQLite and LMDB hold one read
  // transaction over it. Every read below happens inside such a run.
  virtual void beginReads() {}
  virtual void endReads() {}
  // Finds the record of a primary key and copies its value into `buffer`
  // (kValueLength bytes or more); false when it is not there.
  virtual bool find(std::string_view key, char* buffer) = 0;
  // Reads `count` records in primary-key order from the first at or after
  // `from`, each one's key into `key` and value into `buffer`; returns the
  // number read, -1 on failure.
  virtual long rangeScan(std::string_view from, int count, std::string& key, char* buffer) = 0;
  // Reads every record in primary-key order the same way; returns the
  // number read, -1 on failure.
  virtual long scan(std::string& key, char* buffer) = 0;
};

std::unique_ptr<Store> makeKeyedFileStore();
std::unique_ptr<Store> makeSqliteStore();
std::unique_ptr<Store> makeLmdbStore();
std::unique_ptr<Store> makeLeveldbStore();

}  // namespace bench

#endif  // KEYEDFILE_BENCH_STORE_H_
