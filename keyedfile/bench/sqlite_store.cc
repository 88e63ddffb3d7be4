// The SQLite side of the comparison: a table clustered on the primary key
// (WITHOUT ROWID, like a B+tree with the data in its leaves) with an index
// on the secondary key; write-ahead log, synchronous=FULL, a page cache as
// large as the keyed file's node cache, every statement prepared once. A
// commit is one transaction (one insert fills the table and its index); a
// run of reads shares one read transaction.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "keyedfile/bench/store.h"

namespace bench {

namespace {

// Stores the benchmark's records in SQLite. create() sets up the schema and prepares one statement
// for each kind of access. The other methods bind values, step a statement and reset it for its
// next use, while run() sends the plain SQL that opens and closes transactions. Inserts between
// BEGIN and COMMIT share one transaction; an insert outside them commits by itself.
constexpr std::size_t kLoadBatch = 500;  // records per transaction while loading

class SqliteStore : public Store {
 public:
  ~SqliteStore() override {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // some. Both calls accept null, which covers a create() that failed early.
    for (sqlite3_stmt* statement : {insert_, select_, range_, scan_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  const char* name() const override { return "SQLite"; }

  bool create(const std::string& path, std::string& error) override {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      // SQLite normally supplies a handle even when opening fails, so the message can be read from
      // it and the destructor still closes it.
      error = sqlite3_errmsg(db_);
      return false;
    }
    // A negative cache_size counts KiB: 65,536 KiB is 64 MiB. The CREATE statements lack IF NOT
    // EXISTS, so a file that already has these tables makes create() fail.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "PRAGMA cache_size=-65536;"
        "CREATE TABLE records(key TEXT PRIMARY KEY, id INTEGER, sec TEXT, data BLOB) WITHOUT ROWID;"
        "CREATE INDEX records_sec ON records(sec);";
    // The setup must run first, since a statement can only be prepared against tables that exist.
    // The chain stops at the first failure and keeps its message.
    return exec(setup, error) &&
           prepare("INSERT INTO records VALUES(?1, ?2, ?3, ?4)", &insert_, error) &&
           prepare("SELECT data FROM records WHERE key = ?1", &select_, error) &&
           prepare("SELECT key, data FROM records WHERE key >= ?1 ORDER BY key LIMIT ?2", &range_,
                   error) &&
           prepare("SELECT key, data FROM records ORDER BY key", &scan_, error);
  }

  bool load(const std::vector<Record>& records) override {
    for (std::size_t at = 0; at < records.size(); at += kLoadBatch) {
      // Without BEGIN each insert would be a transaction of its own, with its own flush of the
      // log.
      if (!run("BEGIN")) return false;
      for (std::size_t i = at; i < records.size() && i < at + kLoadBatch; ++i) {
        if (!insert(records[i])) return false;
      }
      if (!run("COMMIT")) return false;
    }
    return true;
  }

  // Data known beforehand goes into the table in key order, and the index
  // is built afterwards from a sort, in one transaction.
  bool bulkLoad(const std::vector<Record>& records) override {
    std::vector<const Record*> byKey;
    for (const Record& r : records) byKey.push_back(&r);
    std::sort(byKey.begin(), byKey.end(), [](auto* a, auto* b) { return a->key < b->key; });
    // Dropping the index changes the schema under insert_; SQLite recompiles such a prepared
    // statement by itself at its next step.
    if (!run("BEGIN") || !run("DROP INDEX records_sec")) return false;
    for (const Record* r : byKey) {
      if (!insert(*r)) return false;
    }
    return run("CREATE INDEX records_sec ON records(sec)") && run("COMMIT");
  }

  // Outside BEGIN the insert is its own transaction. Called between beginReads() and endReads() it
  // would join theirs and be committed only at the end.
  bool commitPair(const Record& record) override { return insert(record); }

  // A plain BEGIN is deferred: the snapshot is taken by the first read after it, not here.
  void beginReads() override { reading_ = run("BEGIN"); }
  void endReads() override {
    if (reading_) run("COMMIT");
    reading_ = false;
  }

  bool find(std::string_view key, char* buffer) override {
    bindText(select_, 1, key);
    const bool found = sqlite3_step(select_) == SQLITE_ROW;
    // The copy has to come before the reset, which invalidates the column's memory.
    if (found) copyColumn(select_, 0, buffer);
    sqlite3_reset(select_);
    return found;
  }

  long rangeScan(std::string_view from, int count, std::string& key, char* buffer) override {
    bindText(range_, 1, from);
    // SQLite takes a negative LIMIT as no limit, so a count of -1 would read to the end.
    sqlite3_bind_int(range_, 2, count);
    return walk(range_, key, buffer);
  }

  long scan(std::string& key, char* buffer) override { return walk(scan_, key, buffer); }

 private:
  // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must live until
  // the statement has been stepped. Bindings survive a reset, but each user of a statement binds
  // all its parameters again first. Parameters count from 1, result columns from 0.
  static void bindText(sqlite3_stmt* statement, int at, std::string_view text) {
    sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }

  static void copyColumn(sqlite3_stmt* statement, int column, char* buffer) {
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    // An empty blob comes back as a null pointer; the buffer then keeps what it held.
    if (bytes != nullptr && size > 0) std::memcpy(buffer, bytes, static_cast<std::size_t>(size));
  }

  static long walk(sqlite3_stmt* statement, std::string& key, char* buffer) {
    long read = 0;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
      key.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
      copyColumn(statement, 1, buffer);
      ++read;
    }
    // Resetting after an error as well as at the end lets the statement run again and ends its
    // read. `result` still holds the last step's code, so a scan broken off by an error returns
    // -1.
    sqlite3_reset(statement);
    return result == SQLITE_DONE ? read : -1;
  }

  bool insert(const Record& record) {
    bindText(insert_, 1, record.key);
    sqlite3_bind_int(insert_, 2, record.id);
    bindText(insert_, 3, record.secondaryKey);
    sqlite3_bind_blob(insert_, 4, record.value.data(), static_cast<int>(record.value.size()),
                      SQLITE_STATIC);
    // A key already in the table breaks the primary key, so the step does not return SQLITE_DONE
    // and the insert reports false.
    const bool done = sqlite3_step(insert_) == SQLITE_DONE;
    sqlite3_reset(insert_);
    return done;
  }

  bool run(const char* sql) {
    std::string error;
    return exec(sql, error);
  }

  bool exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : "sqlite3_exec failed";
    // The message is SQLite's own allocation: it is copied into `error` first, then released with
    // sqlite3_free, which accepts null.
    sqlite3_free(message);
    return false;
  }

  bool prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
    // The -1 reads the SQL up to its terminating zero. SQLITE_PREPARE_PERSISTENT tells SQLite that
    // the statement will be kept and used many times.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
        SQLITE_OK) {
      return true;
    }
    error = sqlite3_errmsg(db_);
    return false;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* range_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
  // Set when beginReads() opened a transaction, so that endReads() commits only then. Reads do not
  // depend on it: without BEGIN each statement has its own read transaction.
  bool reading_ = false;
};

}  // namespace

std::unique_ptr<Store> makeSqliteStore() { return std::make_unique<SqliteStore>(); }

}  // namespace bench
