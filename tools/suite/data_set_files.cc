#include "tools/suite/data_set_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "keyedfile/bulk_build.h"
#include "keyedfile/keyed_file.h"
#include "records/layouts.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"
#include "tools/fle/walk.h"

namespace fs = std::filesystem;

namespace {

// Every file a group of a data set may have, made here or by the programs.
constexpr const char* kGroupBaseNames[] = {
    layout::property::kBaseName, layout::ledger::kBaseName, layout::trans::kBaseName,
    layout::checks::kBaseName,   layout::vchecks::kBaseName, layout::vendor::kBaseName,
    layout::owner::kBaseName,    layout::tenant::kBaseName,  layout::tchecks::kBaseName,
    layout::receipt::kBaseName,  layout::journal::kBaseName};

// True for "<base name><letter>.fle".
bool isGroupFileName(const std::string& name) {
  for (const char* base : kGroupBaseNames) {
    std::string prefix(base);
    if (name.size() == prefix.size() + 5 && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(prefix.size() + 1, 4, ".fle") == 0) {
      char letter = name[prefix.size()];
      if (letter >= 'a' && letter <= 'z') return true;
    }
  }
  return false;
}

// Creates the missing directories from `base` down to `dir` (a path inside
// base), remembering each one made so a failure can take it back.
bool makeDirectories(const fs::path& base, const fs::path& dir, std::vector<fs::path>& made,
                     std::string& problem) {
  fs::path path = base;
  for (const auto& part : dir) {
    path /= part;
    std::error_code error;
    if (fs::is_directory(path, error)) continue;
    if (!fs::create_directory(path, error)) {
      problem = "cannot create the directory " + path.string() + ": " + error.message();
      return false;
    }
    made.push_back(path);
  }
  return true;
}

// One keyed file with its entries and its record id counter, built whole
// from them (kf::createFileWith): every leaf full, one write.
bool buildFile(const fs::path& path, const PlannedFile& file, std::string& problem) {
  std::vector<kf::BulkRecord> records;
  records.reserve(file.entries.size());
  for (const PlannedEntry& entry : file.entries) {
    records.push_back({entry.index, entry.key, entry.recordId, entry.data});
  }
  std::size_t refused = 0;
  const kf::Status status = kf::createFileWith(path.string(), records, file.nextRecordId, &refused);
  if (status == kf::kOk) return true;
  if (status == kf::kNotFound || status == kf::kBadArgument) {
    const PlannedEntry& entry = file.entries[refused];
    problem = "writing " + file.path + ": index " + std::to_string(entry.index) + " key \"" +
              entry.key + "\" refused: " + fle::describeStatus(status);
  } else {
    problem = "creating " + file.path + ": " + fle::describeStatus(status);
  }
  return false;
}

// The making of one data set: what it has made so far, so that a failure
// can take all of it back.
class DataSetWriter {
 public:
  explicit DataSetWriter(const fs::path& dir) : dir_(dir) {}
  ~DataSetWriter() { takeBack(); }
  DataSetWriter(const DataSetWriter&) = delete;
  DataSetWriter& operator=(const DataSetWriter&) = delete;

  bool write(const DataSetPlan& plan, bool dirIsNew, std::string& problem) {
    if (dirIsNew) madeDirs_.push_back(dir_);
    std::string pattern = (dir_ / ".suite-init-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      problem = "cannot make a temporary folder in " + dir_.string() + ": " + std::strerror(errno);
      return false;
    }
    temp_ = pattern;
    std::vector<fs::path> tempDirs;  // inside temp_, removed with it
    for (const PlannedFile& file : plan.files) {
      fs::path relative(file.path);
      if (!makeDirectories(temp_, relative.parent_path(), tempDirs, problem)) return false;
      if (!buildFile(temp_ / relative, file, problem)) return false;
    }
    // Only when every file was written do they move into place. A hard link
    // never replaces a file that appeared in the meantime.
    for (const PlannedFile& file : plan.files) {
      fs::path relative(file.path);
      if (!makeDirectories(dir_, relative.parent_path(), madeDirs_, problem)) return false;
      fs::path target = dir_ / relative;
      if (link((temp_ / relative).c_str(), target.c_str()) != 0) {
        problem = "cannot move " + file.path + " into place: " + std::strerror(errno);
        return false;
      }
      moved_.push_back(target);
    }
    moved_.clear();
    madeDirs_.clear();
    return true;
  }

 private:
  // Removes the temporary folder and, after a failure, every file moved and
  // every directory made.
  void takeBack() {
    std::error_code ignored;
    if (!temp_.empty()) fs::remove_all(temp_, ignored);
    for (const fs::path& file : moved_) fs::remove(file, ignored);
    for (auto it = madeDirs_.rbegin(); it != madeDirs_.rend(); ++it) fs::remove(*it, ignored);
  }

  fs::path dir_;
  fs::path temp_;
  std::vector<fs::path> moved_;
  std::vector<fs::path> madeDirs_;
};

}  // namespace

std::string existingDataFile(const std::string& dir, const DataSetPlan& plan) {
  std::error_code error;
  for (const PlannedFile& file : plan.files) {
    if (fs::exists(fs::symlink_status(fs::path(dir) / file.path, error))) return file.path;
  }
  std::set<std::string> folders = {""};
  for (const PlannedFile& file : plan.files) {
    folders.insert(fs::path(file.path).parent_path().string());
  }
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / folder, error)) {
      std::string name = entry.path().filename().string();
      if (isGroupFileName(name)) return (fs::path(folder) / name).string();
    }
  }
  return {};
}

bool writeDataSet(const std::string& dir, const DataSetPlan& plan, std::string& problem) {
  std::error_code error;
  bool dirIsNew = !fs::exists(dir, error);
  if (dirIsNew && !fs::create_directories(dir, error)) {
    problem = "cannot create the directory " + dir + ": " + error.message();
    return false;
  }
  std::string existing = existingDataFile(dir, plan);
  if (!existing.empty()) {
    problem = dir + " already holds a data set (" + existing + "); suite init does not overwrite it";
    return false;
  }
  DataSetWriter writer{fs::path(dir)};
  return writer.write(plan, dirIsNew, problem);
}
