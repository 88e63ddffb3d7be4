// The peak resident size of paydesk's work on a large journal: listing every
// check to a printer file, and an accounts payable posting run over the
// whole checks file, each in a process of its own that does only that (as
// paydesk would, its module files open), at several limits of the node
// cache. The journal is made once (50,000 checks of 1 to 9 lines over 200
// properties; --checks=N or JOURNAL_CHECKS sets another number), and every
// run works on a fresh copy of it.
//
//   journal_memory [--checks=N] [--rounds=N]
//
// For each work and limit: the median over the rounds of the peak resident
// size of the process (VmHWM), the cache held at the end, and the time; the
// runs of one round follow each other, and the rounds repeat them.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/report.h"
#include "disburse/bench/journal_data.h"
#include "disburse/module_files.h"
#include "disburse/posting_run.h"
#include "disburse/reports.h"
#include "keyedfile/pager.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "records/run_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class DroppingSink : public platform::OutputSink {
 public:
  void write(std::string_view) override {}
};

// The peak resident size of this process in KiB, as the kernel keeps it for
// its memory since it started this program (VmHWM; getrusage would also
// count the process it was forked from).
long peakResidentKib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// In the child: the work on the journal copy in `dir`; prints "seconds
// cached-bytes peak-KiB". 0 on success.
int runWork(const std::string& work, const std::string& dir, long limitMib) {
  if (limitMib > 0) kf::setCacheLimit(static_cast<std::size_t>(limitMib) * 1024 * 1024);
  static DroppingSink sink;
  platform::setOutputSink(&sink);
  int keys[2];
  // The key for "Press <Return> to continue: " at the end of a posting run.
  if (::pipe(keys) != 0 || ::write(keys[1], "\r", 1) != 1) return 2;
  platform::setInputFd(keys[0]);
  gChain.currentDate = kJournalDate;
  gChain.currentProperty = propertyId(0);
  gChain.groupLetter = 'a';
  gChain.dataDrive = dir;
  gChain.ledgerDigits = 4;
  if (openModuleFiles() != 0 || !readAccountSettings()) return 3;
  const auto start = Clock::now();
  if (work == "list") {
    if (!printerHandle.open(dir + "/printed.txt")) return 4;
    listChecks("010150", "123149", kPrinterDevice, kAllDisbursements);
    printerHandle.close();
  } else if (work == "post") {
    postDisbursements(kPayablesPosting);
  } else if (work != "open") {
    return 5;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::size_t cached = kf::cachedBytes();
  closeModuleFiles();
  platform::flushOutput();
  std::printf("%.3f %zu %ld\n", seconds, cached, peakResidentKib());
  std::fflush(stdout);
  return 0;
}

struct Result {
  bool ok = false;
  double seconds = 0;
  double cachedMib = 0;
  double peakMib = 0;
};

// Runs the work in a new process of this program on a fresh copy of the
// journal.
Result runChild(const std::string& self, const std::string& work, const std::string& pristine,
                const std::string& dir, long limitMib) {
  Result result;
  std::error_code error;
  fs::remove_all(dir, error);
  fs::copy(pristine, dir, fs::copy_options::recursive, error);
  if (error) return result;
  int out[2];
  if (::pipe(out) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const std::string limit = std::to_string(limitMib);
    ::execl(self.c_str(), self.c_str(), "--work", work.c_str(), dir.c_str(), limit.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  char text[128] = {};
  const ssize_t got = ::read(out[0], text, sizeof text - 1);
  ::close(out[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || got <= 0) {
    std::fprintf(stderr, "journal_memory: the %s run ended with status %d\n", work.c_str(),
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return result;
  }
  std::size_t cached = 0;
  long peak = 0;
  if (std::sscanf(text, "%lf %zu %ld", &result.seconds, &cached, &peak) != 3 || peak < 0) {
    return result;
  }
  result.cachedMib = static_cast<double>(cached) / (1024.0 * 1024.0);
  result.peakMib = static_cast<double>(peak) / 1024.0;
  result.ok = true;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--work") == 0) {
    return runWork(argv[2], argv[3], std::atol(argv[4]));
  }
  JournalShape shape;
  if (const char* n = std::getenv("JOURNAL_CHECKS")) shape.checks = std::atoi(n);
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--checks=", 0) == 0) {
      shape.checks = std::atoi(arg.c_str() + 9);
    } else if (arg.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(arg.c_str() + 9));
    } else {
      std::fprintf(stderr, "usage: journal_memory [--checks=N] [--rounds=N]\n");
      return 2;
    }
  }
  std::error_code error;
  std::string root = (fs::temp_directory_path(error) / "journal-memory-XXXXXX").string();
  if (error || ::mkdtemp(root.data()) == nullptr) {
    std::fprintf(stderr, "journal_memory: no temporary directory\n");
    return 1;
  }
  const std::string pristine = root + "/pristine";
  const std::string dir = root + "/run";
  fs::create_directories(pristine);
  JournalData made;
  const std::string why = makeJournal(pristine, shape, &made);
  kf::closeAllFiles();
  if (!why.empty()) {
    std::fprintf(stderr, "journal_memory: %s\n", why.c_str());
    fs::remove_all(root, error);
    return 1;
  }
  std::uintmax_t total = 0;
  std::printf("journal: %d checks, %d lines; files:", made.checks, made.lines);
  for (const auto& entry : fs::directory_iterator(pristine)) {
    total += entry.file_size();
    std::printf(" %s %.1f MiB", entry.path().filename().c_str(),
                static_cast<double>(entry.file_size()) / (1024.0 * 1024.0));
  }
  std::printf("; %.1f MiB in all\n", static_cast<double>(total) / (1024.0 * 1024.0));
  std::printf("node cache limit by default here: %zu MiB\n", kf::cacheLimit() / (1024 * 1024));

  const std::string self = fs::read_symlink("/proc/self/exe", error).string();
  const char* works[] = {"open", "list", "post"};
  // 0: the default limit; 4096 MiB: more than every file, so every block
  // read stays cached, as without a limit.
  const long limits[] = {0, 8, 4096};
  struct Cell {
    std::vector<double> peak, cached, seconds;
  };
  std::vector<Cell> cells(std::size(works) * std::size(limits));
  int status = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    for (std::size_t w = 0; w < std::size(works) && status == 0; ++w) {
      for (std::size_t l = 0; l < std::size(limits); ++l) {
        const Result r = runChild(self, works[w], pristine, dir, limits[l]);
        if (!r.ok) {
          status = 1;
          break;
        }
        Cell& cell = cells[w * std::size(limits) + l];
        cell.peak.push_back(r.peakMib);
        cell.cached.push_back(r.cachedMib);
        cell.seconds.push_back(r.seconds);
      }
    }
  }
  if (status == 0) {
    std::printf("medians of %d rounds:\n", rounds);
    for (std::size_t w = 0; w < std::size(works); ++w) {
      for (std::size_t l = 0; l < std::size(limits); ++l) {
        const Cell& cell = cells[w * std::size(limits) + l];
        const std::string limit = limits[l] == 0 ? "default" : std::to_string(limits[l]) + " MiB";
        std::printf("  %-5s cache limit %-9s peak resident %6.1f MiB [%.1f-%.1f], cache at the end %5.1f MiB, %.2f s\n",
                    works[w], limit.c_str(), median(cell.peak),
                    *std::min_element(cell.peak.begin(), cell.peak.end()),
                    *std::max_element(cell.peak.begin(), cell.peak.end()), median(cell.cached),
                    median(cell.seconds));
      }
    }
  }
  fs::remove_all(root, error);
  return status;
}
