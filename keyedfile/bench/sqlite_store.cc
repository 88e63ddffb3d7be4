// The SQLite side of the comparison: a table clustered on the primary key
// (WITHOUT ROWID, like a B+tree with the data in its leaves) with an index
// on the secondary key; write-ahead log, synchronous=FULL, every statement
// prepared once, each add its own transaction.
#include <sqlite3.h>

#include "keyedfile/bench/store.h"

namespace bench {

namespace {

class SqliteStore : public Store {
 public:
  ~SqliteStore() override {
    for (sqlite3_stmt* statement : {insert_, insertSingle_, select_, scan_}) {
      sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
  }

  const char* name() const override { return "SQLite"; }

  bool create(const std::string& path, std::string& error) override {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE records(key TEXT PRIMARY KEY, id INTEGER, sec TEXT, data BLOB) WITHOUT ROWID;"
        "CREATE INDEX records_sec ON records(sec);"
        "CREATE TABLE single(key TEXT PRIMARY KEY, id INTEGER, data BLOB) WITHOUT ROWID;";
    if (!exec(setup, error)) return false;
    return prepare("INSERT INTO records VALUES(?1, ?2, ?3, ?4)", &insert_, error) &&
           prepare("INSERT INTO single VALUES(?1, ?2, ?3)", &insertSingle_, error) &&
           prepare("SELECT data FROM records WHERE key = ?1", &select_, error) &&
           prepare("SELECT key, id, data FROM records ORDER BY key", &scan_, error);
  }

  bool addSingleDurable(const Record& record) override {
    sqlite3_bind_text(insertSingle_, 1, record.key.data(), static_cast<int>(record.key.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int(insertSingle_, 2, record.id);
    sqlite3_bind_blob(insertSingle_, 3, record.data.data(), static_cast<int>(record.data.size()),
                      SQLITE_STATIC);
    return stepDone(insertSingle_);
  }

  bool addDurable(const Record& record) override {
    sqlite3_bind_text(insert_, 1, record.key.data(), static_cast<int>(record.key.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int(insert_, 2, record.id);
    sqlite3_bind_text(insert_, 3, record.secondaryKey.data(),
                      static_cast<int>(record.secondaryKey.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 4, record.data.data(), static_cast<int>(record.data.size()),
                      SQLITE_STATIC);
    return stepDone(insert_);
  }

  bool addMany(const std::vector<Record>& records) override {
    std::string error;
    if (!exec("BEGIN", error)) return false;
    for (const Record& record : records) {
      if (!addDurable(record)) return false;
    }
    return exec("COMMIT", error);
  }

  bool find(std::string_view key, std::string& data) override {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    bool found = sqlite3_step(select_) == SQLITE_ROW;
    if (found) {
      auto bytes = static_cast<const char*>(sqlite3_column_blob(select_, 0));
      data.assign(bytes, static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
    }
    sqlite3_reset(select_);
    return found;
  }

  long scan() override {
    long count = 0;
    std::string key;
    std::string data;
    int result;
    while ((result = sqlite3_step(scan_)) == SQLITE_ROW) {
      key.assign(reinterpret_cast<const char*>(sqlite3_column_text(scan_, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(scan_, 0)));
      auto bytes = static_cast<const char*>(sqlite3_column_blob(scan_, 2));
      data.assign(bytes, static_cast<std::size_t>(sqlite3_column_bytes(scan_, 2)));
      ++count;
    }
    sqlite3_reset(scan_);
    return result == SQLITE_DONE ? count : -1;
  }

 private:
  bool exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : "sqlite3_exec failed";
    sqlite3_free(message);
    return false;
  }

  bool prepare(const char* sql, sqlite3_stmt** statement, std::string& error) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
        SQLITE_OK) {
      return true;
    }
    error = sqlite3_errmsg(db_);
    return false;
  }

  static bool stepDone(sqlite3_stmt* statement) {
    bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* insertSingle_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
};

}  // namespace

std::unique_ptr<Store> makeSqliteStore() { return std::make_unique<SqliteStore>(); }

}  // namespace bench
