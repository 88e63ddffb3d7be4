// What the suite tests share: a fresh directory per test and the entries
// of a keyed file read back as fields.
#ifndef TOOLS_SUITE_TEST_SUPPORT_H_
#define TOOLS_SUITE_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "tools/fle/record_json.h"

namespace suitetest {

// A new directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Every entry of the keyed file in index and key order; fails the test
// when the file cannot be read to its end.
std::vector<fle::Entry> readEntries(const std::string& path);

// The fields of a record: the texts between its zero bytes.
std::vector<std::string> fieldsOf(const std::string& data);

// The entry of the index with this key (the first, if several), or nullptr.
const fle::Entry* findEntry(const std::vector<fle::Entry>& entries, int index,
                            const std::string& key);

// The whole content of a file; empty when there is none.
std::string readFile(const std::string& path);

// The names of the regular files in the directory and its subdirectories,
// relative to it, sorted; hidden ones included.
std::vector<std::string> listFiles(const std::string& dir);

}  // namespace suitetest

#endif  // TOOLS_SUITE_TEST_SUPPORT_H_
