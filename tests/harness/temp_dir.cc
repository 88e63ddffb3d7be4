/*
 * Ties one directory's lifetime to the object: the constructor stores path_ only once the
 * directory exists, and copyIn and read reach their files through file().
 */
#include "tests/harness/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace screentest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "screentest-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so pattern then holds the real name.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // With an error code, a failed removal is not thrown out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return (std::filesystem::path(path_) / name).string();
}

bool TempDir::copyIn(const std::string& source, std::string_view name) const {
  std::error_code error;
  std::filesystem::copy_file(source, file(name), std::filesystem::copy_options::overwrite_existing,
                             error);
  return !error;
}

std::string TempDir::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace screentest
