// A fresh directory for one test, removed with everything in it when the
// test ends; sample data files are copied in, never used in place.
#ifndef TESTS_HARNESS_TEMP_DIR_H_
#define TESTS_HARNESS_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace screentest {

class TempDir {
 public:
  TempDir();   // makes a new directory under the system's temporary directory
  ~TempDir();  // removes it
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of a file in the directory.
  std::string file(std::string_view name) const;
  // Copies `source` into the directory as `name`; false when it cannot.
  bool copyIn(const std::string& source, std::string_view name) const;
  // The whole content of a file in the directory (empty if there is none).
  std::string read(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace screentest

#endif  // TESTS_HARNESS_TEMP_DIR_H_
