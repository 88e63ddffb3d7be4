// fle check: the structure check of a keyed file, problem by problem.
#include <algorithm>
#include <string>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/format.h"
#include "keyedfile/recovery.h"
#include "keyedfile/verify.h"
#include "tools/fle/commands.h"
#include "tools/fle/walk.h"

namespace fle {

namespace {

// A line for each commit log of an ended process beside the file that has
// changes for it. The check reads the bytes as they lie, so a log that the
// next open writes into the file is worth knowing of, and one that is kept
// refuses the file. Returns whether one refuses it.
bool reportLogs(const std::string& path, std::ostream& out) {
  std::vector<kf::StaleLog> logs;
  if (kf::inspectLogs(kf::Env::defaultEnv(), kf::dirOf(path), &logs) != kf::kOk) return false;
  const std::string name = kf::baseOf(path);
  bool refused = false;
  for (const kf::StaleLog& log : logs) {
    if (kf::refusesFile(log, name)) {
      out << "file: " << kf::describeKeptLog(log) << "\n";
      refused = true;
    } else if (log.applicable &&
               std::any_of(log.files.begin(), log.files.end(),
                           [&name](const std::string& f) { return kf::baseOf(f) == name; })) {
      out << "file: commit log " << log.path
          << " holds changes for this file, which the next open writes into it\n";
    }
  }
  return refused;
}

}  // namespace

int runCheck(const std::string& path, std::ostream& out, std::ostream& err) {
  kf::VerifyReport report = kf::verifyFile(path);
  if (!report.readable) {
    err << "fle: " << path << ": cannot be read\n";
    return kUnreadable;
  }
  auto place = [&out](const kf::Problem& problem) {
    if (problem.node < 0) {
      out << "file: ";
    } else {
      out << "node " << problem.node << ": ";
    }
  };
  for (const kf::Problem& problem : report.problems) {
    place(problem);
    out << problem.text << "\n";
  }
  for (const kf::Problem& warning : report.warnings) {
    place(warning);
    out << "warning: " << warning.text << "\n";
  }
  if (!hasKeyedFileHeader(path)) {
    err << "fle: " << path << ": not a keyed file (no header with its signature)\n";
    return kUnreadable;
  }
  const bool refused = reportLogs(path, out);
  if (report.problems.empty()) {
    if (refused) {
      out << path << ": sound, but refused while that commit log is kept\n";
      return kDamaged;
    }
    out << path << ": sound";
    if (!report.warnings.empty()) {
      out << ", " << counted(static_cast<long>(report.warnings.size()), "warning", "warnings");
    }
    out << "\n";
    return kSound;
  }
  out << path << ": damaged, "
      << counted(static_cast<long>(report.problems.size()), "problem", "problems") << "\n";
  return kDamaged;
}

}  // namespace fle
