#include "startup/fault_cause.h"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/recovery.h"
#include "platform/error_text.h"

namespace {

constexpr std::string_view kLead = ">> ";
// The last row takes 79 characters (console/screen.h, showCause).
constexpr std::size_t kCauseWidth = 79;

std::string sentence(std::string_view text) { return std::string(kLead) + std::string(text); }

std::string subject(std::string_view file) { return file.empty() ? "A file" : std::string(file); }

// Why the system refuses to open the file for reading and writing; empty
// when it opens now or is not there.
std::string systemRefusal(const std::string& path) {
  std::unique_ptr<kf::File> file;
  const int err = kf::Env::defaultEnv()->openFile(path, kf::OpenMode::kExisting, &file);
  const std::string name = kf::baseOf(path);
  switch (err) {
    case 0:
    case ENOENT: return {};
    case EACCES:
    case EPERM: return sentence(name + ": no permission to change it");
    case EROFS: return sentence(name + " is on a disk that cannot be written");
    default: return sentence(name + " cannot be opened: " + platform::errorText(err));
  }
}

// The first of the lines that fits the last row whole.
std::string firstThatFits(std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) {
    if (line.size() <= kCauseWidth) return line;
  }
  return *(lines.end() - 1);
}

// Why the file at `path` is refused for a commit log kept beside it, in
// one line of the last row: the file that does not fit and the reason
// first, the log's name when the row has room for it (it has for the data
// files' names and the logs' own), and where the whole account is (fle
// check on the file prints it, with full paths). Empty when no kept log
// refuses the file now.
std::string keptLogCause(const std::string& path) {
  std::vector<kf::StaleLog> logs;
  if (kf::inspectLogs(kf::Env::defaultEnv(), kf::dirOf(path), &logs) != kf::kOk) return {};
  const std::string name = kf::baseOf(path);
  for (const kf::StaleLog& log : logs) {
    if (!kf::refusesFile(log, name)) continue;
    const std::string logName = kf::baseOf(log.path);
    const std::string misfit = kf::baseOf(log.misfit);
    if (log.otherFormat) {
      return firstThatFits(
          {sentence("Commit log " + logName + " is of another format: run fle check"),
           sentence("A kept commit log is of another format: run fle check on " + name)});
    }
    return firstThatFits(
        {sentence(misfit + " does not fit commit log " + logName + ": run fle check"),
         sentence(misfit + " does not fit a kept commit log: run fle check on it")});
  }
  return {};
}

}  // namespace

std::string statusCause(kf::Status status, std::string_view file) {
  const std::string name = subject(file);
  switch (status) {
    case kf::kFileFull: return sentence(name + " is full: run fle compact on it");
    case kf::kShortWrite:
      return sentence("The disk is full: " + name + " could not be written. Make room on it");
    case kf::kWriteFailed: return sentence(name + " could not be written: the disk refused it");
    case kf::kSyncFailed: return sentence(name + ": the disk did not take the change for certain");
    case kf::kSeekFailed: return sentence(name + " could not be read");
    case kf::kBadSignature:
    case kf::kShortRead:
    case kf::kDamaged: return sentence(name + " is damaged: run fle check on it");
    case kf::kTooManyNodes:
      return sentence(name + " counts more nodes than the format can address: run fle check on it");
    case kf::kInUse: return sentence(name + " is in use by another program");
    case kf::kLogConflict:
      return sentence(name + ": a commit log beside it does not fit it; fle check names it");
    case kf::kCannotOpen: return sentence(name + " cannot be opened");
    default: return {};
  }
}

std::string faultCause(const FileFault& fault) {
  if (fault.detail.empty()) return statusCause(fault.status, fault.file);
  // Details begin in lower case so that callers can join them; as a line
  // of its own the detail begins in upper case.
  std::string line = sentence(fault.detail);
  char& first = line[kLead.size()];
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  return line;
}

std::string openFailureCause(kf::Status status, const std::string& path) {
  if (status == kf::kCannotOpen) return systemRefusal(path);
  if (status == kf::kLogConflict) {
    if (std::string cause = keptLogCause(path); !cause.empty()) return cause;
  }
  return statusCause(status, kf::baseOf(path));
}
