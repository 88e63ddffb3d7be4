// fle load: adds the entries of a JSON file to a keyed file, creating it
// when it does not exist. The JSON is read as a stream, so each entry is
// added as soon as its object is complete; in a file that was there, what
// was added before a problem stays added, and a file created for the load
// is removed again.
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "keyedfile/keyed_file.h"
#include "tools/fle/commands.h"
#include "tools/fle/record_json.h"
#include "tools/fle/walk.h"

namespace fle {

namespace {

using Event = nlohmann::json::parse_event_t;

// Adds the entries one by one and remembers the first problem.
class Loader {
 public:
  explicit Loader(kf::KeyedFile& file) : file_(file) {}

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
      add(parsed);
      return false;
    }
    if (event == Event::value || event == Event::array_end) {
      ++position_;
      problem_ = recordName() + "a record must be a JSON object";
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

 private:
  std::string recordName() const { return "record " + std::to_string(position_) + ": "; }

  void add(const nlohmann::json& object) {
    Entry entry;
    std::string error;
    if (!entryFromJson(object, entry, error)) {
      problem_ = recordName() + error;
      return;
    }
    kf::Status status = file_.add(entry.index, entry.key, entry.id, entry.data.data(),
                                  static_cast<int>(entry.data.size()));
    if (status == kf::kOk) {
      ++added_;
      return;
    }
    std::string key;
    appendJsonByteString(key, entry.key);
    problem_ = recordName() + "index " + std::to_string(entry.index) + " key " + key + " id " +
               std::to_string(entry.id) + " refused: " +
               (status == kf::kNotFound ? std::string("an entry with this key and id exists")
                                        : describeStatus(status));
  }

  kf::KeyedFile& file_;
  std::string problem_;
  bool sawTop_ = false;
  int position_ = 0;
  int added_ = 0;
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
  kf::Status status = exists ? file.open(path) : file.create(path);
  if (status != kf::kOk) {
    err << "fle: " << path << ": cannot " << (exists ? "open" : "create") << ": "
        << describeStatus(status) << "\n";
    return 1;
  }

  Loader loader(file);
  try {
    nlohmann::json rest = nlohmann::json::parse(
        in, [&loader](int depth, Event event, nlohmann::json& parsed) {
          return loader.onEvent(depth, event, parsed);
        });
    (void)rest;  // every record was taken out of it
  } catch (const nlohmann::json::exception& e) {
    loader.fail(std::string("malformed JSON: ") + e.what());
  }
  status = file.close();
  if (status != kf::kOk) loader.fail("closing the file: " + describeStatus(status));

  if (!loader.problem().empty()) {
    err << "fle: " << jsonPath << ": " << loader.problem() << "\n";
    // A file made for this load goes again: a half-loaded file would pass
    // for the whole one.
    if (!exists && std::filesystem::remove(path, ignored)) {
      err << "fle: " << path << ": not created\n";
    } else {
      err << "fle: " << path << ": " << loader.added() << " records added before the problem\n";
    }
    return 1;
  }
  out << "fle: " << path << ": " << loader.added() << " records added\n";
  return 0;
}

}  // namespace fle
