#include "tools/suite/export_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "records/dates.h"
#include "tools/fle/walk.h"
#include "tools/suite/command_line.h"
#include "tools/suite/export_books.h"
#include "tools/suite/export_files.h"
#include "tools/suite/export_writers.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: suite export DIR [--group LETTER] [--format journal|csv|balance]\n"
    "                        [--from DATE] [--to DATE] [--property ID] [--output FILE]\n"
    "       DATE is MMDDYY or YYYY-MM-DD; the group is the current one by default\n";
constexpr const char* kPrefix = "suite export: ";

enum class Format { kJournal, kCsv, kBalance };

struct Options {
  std::string dir;
  char group = 0;
  Format format = Format::kJournal;
  Selection selection;
  std::string output;
};

std::optional<Format> formatOf(const std::string& name) {
  if (name == "journal") return Format::kJournal;
  if (name == "csv") return Format::kCsv;
  if (name == "balance") return Format::kBalance;
  return std::nullopt;
}

// The options of the command line; false with the reason when it is wrong.
bool parse(const std::vector<std::string>& args, Options& options, std::string& problem) {
  bool formatGiven = false;
  bool propertyGiven = false;
  auto option = [&](const std::string& arg, const std::string& value) {
    if (arg == "--group" && options.group == 0 && value.size() == 1) {
      options.group = value.front();
    } else if (arg == "--format" && !formatGiven && formatOf(value)) {
      options.format = *formatOf(value);
      formatGiven = true;
    } else if ((arg == "--from" && !options.selection.from) ||
               (arg == "--to" && !options.selection.to)) {
      std::optional<Day> day = dayOfArgument(value);
      if (!day) {
        problem = arg + " " + value + ": not a date (MMDDYY or YYYY-MM-DD)";
        return false;
      }
      (arg == "--from" ? options.selection.from : options.selection.to) = day;
    } else if (arg == "--property" && !propertyGiven && !value.empty()) {
      options.selection.property = propertyId(value);
      propertyGiven = true;
    } else if (arg == "--output" && options.output.empty() && !value.empty()) {
      options.output = value;
    } else {
      return false;
    }
    return true;
  };
  if (!readCommandLine(args, options.dir, option)) return false;
  if (options.selection.from && options.selection.to &&
      *options.selection.to < *options.selection.from) {
    problem = "the range ends (" + isoDate(*options.selection.to) + ") before it begins (" +
              isoDate(*options.selection.from) + ")";
    return false;
  }
  return true;
}

// Would writing to `output` touch a file of the data set? Every file read,
// and any other keyed file (a group's tenant or vendor file is no less the
// books for not being read here).
bool isDataFile(const std::string& output, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::equivalent(output, path, error)) return true;
  }
  return fle::hasKeyedFileHeader(output);
}

bool writeAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the text into something that is no regular file (a terminal, a
// pipe, /dev/stdout), as it comes. False with the reason.
bool writeInto(const std::string& path, const std::string& text, std::string& problem) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool written = fd >= 0 && writeAll(fd, text);
  int error = errno;
  if (fd >= 0 && ::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return true;
  problem = "cannot write " + path + ": " + std::strerror(error);
  return false;
}

// Writes the text to the file whole or not at all: into a new file beside
// it, flushed to disk, then renamed over it. A file that is there keeps its
// permissions; a symbolic link keeps pointing where it did, and the file
// it names is the one replaced. Anything else that is there (a device, a
// pipe) cannot be replaced without harm and takes the text directly.
// False with the reason.
bool writeFile(const std::string& given, const std::string& text, std::string& problem) {
  std::error_code error;
  const fs::file_status status = fs::status(given, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) return writeInto(given, text, problem);
  std::string path = given;
  if (fs::is_symlink(fs::symlink_status(given, error))) {
    const fs::path target = fs::weakly_canonical(given, error);
    if (!error) path = target.string();
  }
  const bool replacing = fs::exists(status);

  const std::string temporary = path + ".export-" + std::to_string(::getpid());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, replacing ? 0600 : 0644);
  bool written = fd >= 0 &&
                 (!replacing || ::fchmod(fd, static_cast<mode_t>(status.permissions())) == 0) &&
                 writeAll(fd, text) && ::fsync(fd) == 0;
  const int failure = errno;
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  problem = "cannot write " + given + ": " + std::strerror(written ? errno : failure);
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace

int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string problem;
  if (!parse(args, options, problem)) {
    if (!problem.empty()) err << kPrefix << problem << "\n";
    err << kUsage;
    return kWrongCommand;
  }

  Books books;
  std::vector<std::string> paths;
  if (!readBooks(options.dir, options.group, books, paths, problem)) {
    err << kPrefix << problem << "\n" << kPrefix << "nothing was exported\n";
    return kNotExported;
  }
  const Selection& selection = options.selection;
  if (!selection.property.empty() && !books.properties.contains(selection.property)) {
    err << kPrefix << "property " << selection.property << " is not in group " << books.group
        << "\n"
        << kPrefix << "nothing was exported\n";
    return kNotExported;
  }
  if (!options.output.empty() && isDataFile(options.output, paths)) {
    err << kPrefix << options.output << " is a file of the data set; it is never written\n"
        << kPrefix << "nothing was exported\n";
    return kNotExported;
  }

  const Export exported = buildExport(books, selection, todayDate());
  std::ostringstream text;
  switch (options.format) {
    case Format::kJournal:
      writeJournal(text, books, selection, exported);
      break;
    case Format::kCsv:
      writeCsv(text, books, exported);
      break;
    case Format::kBalance:
      writeTrialBalance(text, books, selection, exported);
      break;
  }
  if (options.output.empty()) {
    out << text.str() << std::flush;
    if (!out) {
      err << kPrefix << "the standard output could not be written\n";
      return kNotExported;
    }
  } else if (!writeFile(options.output, text.str(), problem)) {
    err << kPrefix << problem << "\n" << kPrefix << "nothing was exported\n";
    return kNotExported;
  }
  for (const std::string& p : exported.problems) err << kPrefix << "warning: " << p << "\n";
  return exported.problems.empty() ? kExported : kExportedWithProblems;
}
