/*
 * Checks the command line, takes the data drive and group letters from the system file, then
 * handles the history files group by group: archiveHistory moves the old records, and compact
 * takes back the room in the live file and the archive. A failed move ends the run at once. A
 * failed compaction is remembered and the files after it are still handled, so the result is
 * kArchived when no step failed.
 */
#include "tools/suite/archive_command.h"

#include "keyedfile/compact.h"
#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"
#include "records/dates.h"
#include "records/layouts.h"
#include "records/system_settings.h"
#include "tools/fle/walk.h"
#include "tools/suite/archive_files.h"
#include "tools/suite/command_line.h"
#include "tools/suite/export_files.h"

namespace {

namespace system = layout::system;

constexpr const char* kUsage = "usage: suite archive DIR --before MMDDYY [--group LETTER]\n";
constexpr const char* kPrefix = "suite archive: ";

struct Options {
  // The empty string and the zero group mean "not given"; parse relies on that to notice an option
  // that comes twice.
  std::string dir;
  std::string before;
  char group = 0;
};

bool parse(const std::vector<std::string>& args, Options& options) {
  auto option = [&options](const std::string& name, const std::string& value) {
    // A second --before finds the field filled, matches neither branch and makes the command line
    // wrong.
    if (name == "--before" && options.before.empty()) {
      options.before = value;
    } else if (name == "--group" && options.group == 0 && value.size() == 1) {
      options.group = value.front();
    } else {
      return false;
    }
    return true;
  };
  // --before is required, and an empty value for it is refused here as if it were absent.
  return readCommandLine(args, options.dir, option) && !options.before.empty();
}

// The data drive and the letters of the groups (of the one asked for, when
// it is there) from the system file in `dir`.
bool readGroups(const std::string& dir, char only, std::string& drive, std::string& letters,
                std::string& problem) {
  const std::string path = inDirectory(dir, system::kFileName);
  kf::KeyedFile file;
  const kf::Status s = file.open(path);
  if (s != kf::kOk) {
    problem = "cannot open " + path + ": " + fle::describeStatus(s);
    return false;
  }
  // A fault in the result means the setting could not be read; otherwise drive has been filled.
  if (MaybeFault fault = readSystemText(file, system::kDriveSetting, system::kDriveSize, &drive)) {
    problem = "cannot read " + path + ": " + fle::describeStatus(fault->status);
    return false;
  }
  // The keys alone are needed, so no buffer is passed for the record data.
  kf::Status read = file.first(system::kGroupIndex, nullptr, 0);
  for (; read == kf::kOk; read = file.next(system::kGroupIndex, nullptr, 0)) {
    const std::string& key = file.currentKey();
    // Keys longer than one character are passed over. The letters collect in key order, which
    // becomes the order the groups are archived in.
    if (key.size() == 1 && (only == 0 || key.front() == only)) letters += key;
  }
  // The loop must end with kNotFound. After another status the list may be incomplete, so it is
  // refused even if some letters were found.
  if (read != kf::kNotFound) {
    problem = "cannot read " + path + ": " + fle::describeStatus(read);
    return false;
  }
  if (letters.empty()) {
    problem = only != 0 ? "group " + std::string(1, only) + " is not in " + path
                        : path + " names no group";
    return false;
  }
  return true;
}

// Compacts a file records were moved out of or into, and says so.
bool compact(const std::string& path, std::ostream& out, std::ostream& err) {
  kf::Compaction done;
  // This works from the path, so it must come after archiveHistory has returned and its file
  // objects are gone.
  const kf::Status s = kf::compactFile(path, &done);
  if (s != kf::kOk) {
    // The moves were committed earlier and are not undone. The hint about room is added for
    // kShortWrite alone, where trying again without freeing space would not help.
    err << kPrefix << path << ": not compacted: " << fle::describeStatus(s) << "\n"
        << kPrefix << "what was moved stays moved; run suite archive again to compact the files"
        << (s == kf::kShortWrite ? " once the disk has room for a copy of them" : "") << "\n";
    return false;
  }
  out << kPrefix << path << ": compacted from " << done.nodesBefore << " nodes to "
      << done.nodesAfter << "\n";
  return true;
}

}  // namespace

int runArchive(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (!parse(args, options)) {
    err << kUsage;
    return kWrongArchiveCommand;
  }
  // This comes before any file is opened. The slicing of the date below and the comparisons in
  // archiveHistory both need a valid MMDDYY.
  if (isValidDate(options.before) != 1) {
    err << kPrefix << "--before " << options.before << ": not a date (MMDDYY)\n" << kUsage;
    return kWrongArchiveCommand;
  }
  std::string drive;
  std::string letters;
  std::string problem;
  if (!readGroups(options.dir, options.group, drive, letters, problem)) {
    err << kPrefix << problem << "\n" << kPrefix << "nothing was archived\n";
    return kNotArchived;
  }
  // For the messages: 070125 becomes 07/01/25.
  const std::string day = options.before.substr(0, 2) + "/" + options.before.substr(2, 2) + "/" +
                          options.before.substr(4, 2);
  // Turns false at the first failed compaction and stays so. It stands last in the && chain below,
  // so an earlier failure does not keep later files from being compacted; a live file that fails
  // does skip its own archive.
  bool whole = true;
  for (char group : letters) {
    for (const HistoryLayout& history : kHistoryFiles) {
      const std::string live = inDirectory(options.dir, kf::dataFilePath(drive, history.baseName, group));
      const std::string archive = archiveFilePath(live);
      ArchiveRun run;
      // run is filled in on failure too: moved then counts the records of the steps committed
      // before the problem.
      if (!archiveHistory(live, archive, history, options.before, &run, &problem)) {
        err << kPrefix << problem << "\n"
            << kPrefix << live << ": " << run.moved << " " << history.documents
            << " moved before the problem; run suite archive again to finish\n";
        // The remaining histories and groups are not tried; those already handled keep their
        // result.
        return kNotArchived;
      }
      // A group without this history file is no error and gets no line in the report.
      if (!run.found) continue;
      if (run.moved > 0) {
        out << kPrefix << live << ": " << run.moved << " " << history.documents
            << " dated before " << day << " moved to " << archive << ", " << run.kept << " left\n";
      } else {
        out << kPrefix << live << ": no " << history.documents << " dated before " << day << ", "
            << run.kept << " left\n";
      }
      // Compacted whenever there is an archive: a run stopped after its
      // moves and before its compactions has left the room they made
      // unused, and this run, with nothing left to move, takes it back.
      if (run.archived) whole = compact(live, out, err) && compact(archive, out, err) && whole;
    }
  }
  return whole ? kArchived : kNotArchived;
}
