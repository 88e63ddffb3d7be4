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
#include "keyedfile/bench/measured_run.h"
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

// In the child: the work on the journal copy in `dir`, reported as a
// measured run. 0 on success.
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
  bench::reportMeasuredRun(seconds);
  closeModuleFiles();
  platform::flushOutput();
  return 0;
}

// Runs the work in a new process of this program on a fresh copy of the
// journal.
bench::MeasuredRun runChild(const std::string& work, const std::string& pristine,
                            const std::string& dir, long limitMib) {
  std::error_code error;
  fs::remove_all(dir, error);
  fs::copy(pristine, dir, fs::copy_options::recursive, error);
  if (error) return bench::MeasuredRun();
  return bench::runMeasured({"--work", work, dir, std::to_string(limitMib)});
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
        const bench::MeasuredRun r = runChild(works[w], pristine, dir, limits[l]);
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
                    works[w], limit.c_str(), bench::median(cell.peak),
                    *std::min_element(cell.peak.begin(), cell.peak.end()),
                    *std::max_element(cell.peak.begin(), cell.peak.end()), bench::median(cell.cached),
                    bench::median(cell.seconds));
      }
    }
  }
  fs::remove_all(root, error);
  return status;
}
