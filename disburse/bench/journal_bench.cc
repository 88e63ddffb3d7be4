// The disbursement journal at size: listing every check to a printer file,
// an accounts payable posting run over the whole checks file, and cash in
// bank, on a journal of 50,000 checks of 1 to 9 lines over 200 properties
// (JOURNAL_CHECKS in the environment sets another number of checks, and
// JOURNAL_POST_EVERY=N makes one check in N one to post, ten by default). The
// functions are driven directly, the console going to a sink that drops
// everything and the key the posting run waits for coming from a pipe.
//
// The posting run also reports what it costs the disk: "flushes" (file and
// directory flushes) beside "changes" (successful changing KeyedFile
// operations), and the checks and lines it posted. Each check is posted as
// one unit of work, so "flushes_per_check" stays near one (the commit of
// the check, and now and then a fold of the log into the files) while a
// check makes dozens of changes. Last, the transaction file the run made:
// "trans_nodes" (the node blocks it counts, of the 32,767 the format
// allows), "transactions" and "trans_nodes_per_1000_transactions".
//
//   build/disburse/bench/journal_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/report.h"
#include "disburse/bench/counting.h"
#include "disburse/bench/journal_data.h"
#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "disburse/posting_run.h"
#include "disburse/reports.h"
#include "disburse/run_state.h"
#include "keyedfile/keyed_file.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "records/run_state.h"

namespace {

namespace fs = std::filesystem;

class DroppingSink : public platform::OutputSink {
 public:
  void write(std::string_view) override {}
};

// The journal, made once: a pristine copy, and the directory the runs work
// in, a fresh copy of it for every posting run.
struct Journal {
  std::string root;
  std::string pristine;
  std::string work;
  JournalData made;
  std::string why;
  int keys[2] = {-1, -1};  // the pipe the console reads its keys from
};

Journal& journal() {
  static Journal j = [] {
    Journal made;
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "journal-bench-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
      made.why = "no temporary directory";
      return made;
    }
    made.root = pattern;
    made.pristine = made.root + "/pristine";
    made.work = made.root + "/run";
    fs::create_directories(made.pristine);
    JournalShape shape;
    if (const char* n = std::getenv("JOURNAL_CHECKS")) shape.checks = std::atoi(n);
    if (const char* n = std::getenv("JOURNAL_POST_EVERY")) shape.toPostEvery = std::atoi(n);
    made.why = makeJournal(made.pristine, shape, &made.made);
    if (::pipe(made.keys) != 0) made.why = "no pipe";
    return made;
  }();
  return j;
}

DroppingSink gSink;

// The work directory as a fresh copy of the journal, its module files open
// as paydesk has them.
bool openWorkCopy(benchmark::State& state) {
  Journal& j = journal();
  if (!j.why.empty()) {
    state.SkipWithError(j.why.c_str());
    return false;
  }
  std::error_code error;
  fs::remove_all(j.work, error);
  fs::copy(j.pristine, j.work, fs::copy_options::recursive, error);
  if (error) {
    state.SkipWithError("copying the journal failed");
    return false;
  }
  platform::setOutputSink(&gSink);
  platform::setInputFd(j.keys[0]);
  gChain.currentDate = kJournalDate;
  gChain.currentProperty = propertyId(0);
  gChain.groupLetter = 'a';
  gChain.dataDrive = j.work;
  gChain.ledgerDigits = 4;
  if (openModuleFiles() != 0 || !readAccountSettings()) {
    state.SkipWithError("the module files did not open");
    return false;
  }
  return true;
}

void closeWorkCopy() {
  closeModuleFiles();
  platform::flushOutput();
}

void BM_ListEveryCheckToPrinter(benchmark::State& state) {
  if (!openWorkCopy(state)) return;
  const std::string printed = journal().root + "/printed.txt";
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code error;
    fs::remove(printed, error);
    state.ResumeTiming();
    if (!printerHandle.open(printed)) {
      state.SkipWithError("printer file");
      break;
    }
    // Every entry date the two-digit years can hold: 1950 to 2049.
    listChecks("010150", "123149", kPrinterDevice, kAllDisbursements);
    printerHandle.close();
    state.PauseTiming();
    bytes = fs::file_size(printed, error);
    state.ResumeTiming();
  }
  state.counters["checks"] = journal().made.checks;
  state.counters["printed_bytes"] = static_cast<double>(bytes);
  closeWorkCopy();
}

void BM_PostAccountsPayable(benchmark::State& state) {
  DiskCounts counts;
  kf::FileUsage trans;
  for (auto _ : state) {
    state.PauseTiming();
    if (!openWorkCopy(state)) return;
    // The key for "Press <Return> to continue: " at the end of the run.
    if (::write(journal().keys[1], "\r", 1) != 1) {
      state.SkipWithError("key pipe");
      return;
    }
    countingEnv().reset();
    state.ResumeTiming();
    postDisbursements(kPayablesPosting);
    state.PauseTiming();
    counts = countingEnv().counts();
    if (gTransFile.usage(&trans) != kf::kOk) state.SkipWithError("the transaction file is damaged");
    closeWorkCopy();
    state.ResumeTiming();
  }
  const JournalData& made = journal().made;
  state.counters["checks"] = made.checks;
  state.counters["checks_posted"] = made.payablesChecks;
  state.counters["lines_posted"] = made.payablesLines;
  state.counters["changes"] = static_cast<double>(counts.changes);
  state.counters["flushes"] = static_cast<double>(counts.fileFlushes + counts.directoryFlushes);
  state.counters["dir_flushes"] = static_cast<double>(counts.directoryFlushes);
  if (made.payablesChecks > 0) {
    state.counters["flushes_per_check"] =
        static_cast<double>(counts.fileFlushes + counts.directoryFlushes) / made.payablesChecks;
  }
  const auto transactions = static_cast<double>(trans.indexes[1].entries);
  state.counters["trans_nodes"] = trans.nodeCount;
  state.counters["transactions"] = transactions;
  if (transactions > 0) {
    state.counters["trans_nodes_per_1000_transactions"] = 1000.0 * trans.nodeCount / transactions;
  }
}

void BM_CashInBank(benchmark::State& state) {
  if (!openWorkCopy(state)) return;
  Cents cash = 0;
  for (auto _ : state) {
    cash = cashInBank();
    benchmark::DoNotOptimize(cash);
  }
  state.counters["checks"] = journal().made.checks;
  closeWorkCopy();
}

BENCHMARK(BM_ListEveryCheckToPrinter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostAccountsPayable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CashInBank)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  countingEnv();  // the default environment from here on, before any file opens
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code error;
  if (!journal().root.empty()) fs::remove_all(journal().root, error);
  return 0;
}
