// fle load: adds the entries of a JSON file to a keyed file, creating it
// when it does not exist. The JSON is read as a stream. Into an existing
// file each entry is added as soon as its object is complete, and what was
// added before a problem stays added. A new file is built whole from all
// the entries once the input has been read to its end (kf::createFileWith:
// full leaves, and far faster than one add after the other), so a problem
// anywhere leaves no file behind. Either way the file's record id counter
// ends past every record id loaded, so that the next record a program adds
// (which takes its id from the counter) never meets one of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "keyedfile/bulk_build.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/unit_of_work.h"
#include "tools/fle/commands.h"
#include "tools/fle/record_json.h"
#include "tools/fle/walk.h"

namespace fle {

namespace {

using Event = nlohmann::json::parse_event_t;

// The words for a refused entry.
std::string refusal(const Entry& entry, kf::Status status) {
  std::string key;
  appendJsonByteString(key, entry.key);
  return "index " + std::to_string(entry.index) + " key " + key + " id " +
         std::to_string(entry.id) + " refused: " +
         (status == kf::kNotFound ? std::string("an entry with this key and id exists")
                                  : describeStatus(status));
}

// Takes the entries one by one and remembers the first problem: adds them
// to an open file, or, without one, keeps them for a file built whole.
class Loader {
 public:
  explicit Loader(kf::KeyedFile* file) : file_(file) {}

  // The parser's callback: watches the top level, and takes each complete
  // element of the top-level array out of the parse as it is added.
  bool onEvent(int depth, Event event, nlohmann::json& parsed) {
    if (!problem_.empty()) return false;
    if (depth == 0) {
      if (!sawTop_ && event != Event::array_start) {
        problem_ = "the file must hold a JSON array of records";
      }
      sawTop_ = true;
      return problem_.empty();
    }
    if (depth != 1) return true;
    if (event == Event::object_end) {
      ++position_;
      take(parsed);
      return false;
    }
    if (event == Event::value || event == Event::array_end) {
      ++position_;
      problem_ = recordName(position_) + "a record must be a JSON object";
      return false;
    }
    return true;
  }

  // Records a problem found outside the callback, unless one came first.
  void fail(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
  }
  const std::string& problem() const { return problem_; }
  int added() const { return added_; }
  // The counter that follows every record id taken: 1, as a new file
  // starts, or past the largest (which cannot go beyond the largest id).
  std::int32_t nextRecordId() const {
    return largestId_ < std::numeric_limits<std::int32_t>::max()
               ? std::max<std::int32_t>(1, largestId_ + 1)
               : largestId_;
  }

  // With a file: moves its counter past every record id added, where it is
  // not there already. The counter is read by taking an id, so it is set
  // either way, in the same unit of work.
  void raiseRecordIdCounter() {
    if (added_ == 0) return;
    kf::UnitOfWork unit;
    kf::Status status = file_->newRecordId();
    if (status == kf::kOk) status = file_->setNextRecordId(std::max(file_->newId(), nextRecordId()));
    if (status == kf::kOk) status = unit.commit();
    if (status != kf::kOk) fail("setting the record id counter: " + describeStatus(status));
  }

  // Without a file: makes the file at `path` of every entry taken.
  void build(const std::string& path) {
    if (!problem_.empty()) return;
    std::size_t refused = 0;
    const kf::Status status = kf::createFileWith(path, kept_, nextRecordId(), &refused);
    if (status == kf::kOk) {
      added_ = static_cast<int>(kept_.size());
      return;
    }
    if (status == kf::kNotFound || status == kf::kBadArgument) {
      const kf::BulkRecord& r = kept_[refused];
      problem_ = recordName(static_cast<int>(refused) + 1) +
                 refusal(Entry{r.index, r.key, r.recordId, r.data}, status);
    } else {
      problem_ = "cannot create " + path + ": " + describeStatus(status);
    }
  }

 private:
  static std::string recordName(int position) { return "record " + std::to_string(position) + ": "; }

  void take(const nlohmann::json& object) {
    Entry entry;
    std::string error;
    if (!entryFromJson(object, entry, error)) {
      problem_ = recordName(position_) + error;
      return;
    }
    if (file_ == nullptr) {
      kept_.push_back({entry.index, entry.key, entry.id, entry.data});
      largestId_ = std::max(largestId_, entry.id);
      return;
    }
    kf::Status status = file_->add(entry.index, entry.key, entry.id, entry.data.data(),
                                   static_cast<int>(entry.data.size()));
    if (status == kf::kOk) {
      ++added_;
      largestId_ = std::max(largestId_, entry.id);
      return;
    }
    problem_ = recordName(position_) + refusal(entry, status);
  }

  kf::KeyedFile* file_;
  std::vector<kf::BulkRecord> kept_;
  std::string problem_;
  bool sawTop_ = false;
  int position_ = 0;
  int added_ = 0;
  std::int32_t largestId_ = 0;
};

}  // namespace

int runLoad(const std::string& path, const std::string& jsonPath, std::ostream& out,
            std::ostream& err) {
  std::ifstream in(jsonPath, std::ios::binary);
  if (!in) {
    err << "fle: " << jsonPath << ": cannot be read\n";
    return 1;
  }
  kf::KeyedFile file;
  std::error_code ignored;
  bool exists = std::filesystem::exists(path, ignored);
  if (exists && !openExisting(file, path, err)) return 1;

  Loader loader(exists ? &file : nullptr);
  try {
    nlohmann::json rest = nlohmann::json::parse(
        in, [&loader](int depth, Event event, nlohmann::json& parsed) {
          return loader.onEvent(depth, event, parsed);
        });
    (void)rest;  // every record was taken out of it
  } catch (const nlohmann::json::exception& e) {
    loader.fail(std::string("malformed JSON: ") + e.what());
  }
  if (exists) {
    loader.raiseRecordIdCounter();
    const kf::Status status = file.close();
    if (status != kf::kOk) loader.fail("closing the file: " + describeStatus(status));
  } else {
    loader.build(path);
  }

  if (!loader.problem().empty()) {
    err << "fle: " << jsonPath << ": " << loader.problem() << "\n";
    if (exists) {
      err << "fle: " << path << ": " << loader.added() << " records added before the problem\n";
    } else {
      err << "fle: " << path << ": not created\n";
    }
    return 1;
  }
  out << "fle: " << path << ": " << loader.added() << " records added\n";
  return 0;
}

}  // namespace fle
