// The engine benchmark: KeyedFile against SQLite and LMDB on the same work
// and the same disk, with the raw cost of a durable 1 KiB write beside them.
//
//   engine_bench [--dir=PATH] [--keep] [--fill-only] [benchmark flags]
//
// PATH (default: engine-bench-data under the current directory) is made
// afresh and removed at the end unless --keep is given. Each benchmark runs
// three times, interleaved at random with the others; the ratios take the
// medians. The work:
//   raw_write_fdatasync   pwrite of 1 KiB into a preallocated file, then
//                         fdatasync: the physical limit of a durable add
//   raw_append_fdatasync  the same at the end of a growing file (the file
//                         system must also commit the new length)
//   durable_add           one record, one commit
//   durable_add_pair      one record with its secondary-index entry; one
//                         commit for SQLite and LMDB, two KeyedFile adds
//   warm_find             random finds by primary key in 100,000 records,
//                         after one pass over every key
//   ordered_scan          every one of the 100,000 records in key order
//   bulk_load             100,000 records with their secondary entries into
//                         a new store, durable at the end: KeyedFile builds
//                         the file whole, SQLite and LMDB add them in one
//                         transaction
// After the runs the ratios against the targets are printed, then the leaf
// fill after 100,000 insertions in each arrival pattern (fill.cc); with
// --fill-only, only those.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "keyedfile/bench/fill.h"
#include "keyedfile/bench/store.h"

namespace bench {

namespace {

using StoreFactory = std::unique_ptr<Store> (*)();

constexpr std::int32_t kFindRecords = 100000;
constexpr int kRawBlock = 1024;
constexpr int kRawBlocks = 1024;  // the raw file: 1 MiB, written round robin

std::filesystem::path gDir;
// The 100,000-record store of each engine, built on first use and kept for
// the finds and the scan.
std::map<StoreFactory, std::unique_ptr<Store>> gFindStores;

const std::pair<const char*, StoreFactory> kStores[] = {
    {"KeyedFile", makeKeyedFileStore},
    {"SQLite", makeSqliteStore},
    {"LMDB", makeLmdbStore},
};

// A new store of the factory's engine. The benchmark library calls each
// function more than once, so every store gets a name of its own.
std::unique_ptr<Store> createStore(StoreFactory factory, const std::string& work,
                                   benchmark::State& state) {
  static int created = 0;
  std::unique_ptr<Store> store = factory();
  std::string file = work + "-" + store->name() + "-" + std::to_string(++created);
  std::string error;
  if (!store->create((gDir / file).string(), error)) {
    state.SkipWithError(("cannot create " + file + ": " + error).c_str());
    return nullptr;
  }
  return store;
}

// Writes 1 KiB and calls fdatasync per iteration: in place, round robin in
// a preallocated file (`append` false), or at the end of a growing file,
// where each flush must also make the new length durable.
void rawWrites(benchmark::State& state, bool append) {
  std::string path = (gDir / (append ? "raw-append.dat" : "raw.dat")).string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(kRawBlock, 'x');
  bool ready = fd >= 0;
  for (int i = 0; ready && !append && i < kRawBlocks; ++i) {
    ready = ::pwrite(fd, block.data(), kRawBlock, static_cast<off_t>(i) * kRawBlock) == kRawBlock;
  }
  if (!ready || ::fsync(fd) != 0) {
    state.SkipWithError("cannot prepare the raw file");
    if (fd >= 0) ::close(fd);
    return;
  }
  long n = 0;
  for (auto _ : state) {
    off_t offset = static_cast<off_t>(append ? n : n % kRawBlocks) * kRawBlock;
    ++n;
    if (::pwrite(fd, block.data(), kRawBlock, offset) != kRawBlock || ::fdatasync(fd) != 0) {
      state.SkipWithError("pwrite or fdatasync failed");
      break;
    }
  }
  ::close(fd);
}

// Durable adds of new records into a fresh store of their own; `pair` adds
// the secondary entry too.
void durableAdds(benchmark::State& state, StoreFactory factory, bool pair) {
  std::unique_ptr<Store> store = createStore(factory, pair ? "pairs" : "singles", state);
  if (!store) return;
  std::int32_t n = 0;
  for (auto _ : state) {
    Record record = makeRecord(n++);
    if (!(pair ? store->addDurable(record) : store->addSingleDurable(record))) {
      state.SkipWithError("add failed");
      break;
    }
  }
}

Store* findStore(StoreFactory factory, benchmark::State& state) {
  auto it = gFindStores.find(factory);
  if (it != gFindStores.end()) return it->second.get();
  std::unique_ptr<Store> store = createStore(factory, "records", state);
  if (!store) return nullptr;
  std::vector<Record> records;
  records.reserve(kFindRecords);
  for (std::int32_t n = 0; n < kFindRecords; ++n) records.push_back(makeRecord(n));
  if (!store->addMany(records)) {
    state.SkipWithError("loading the records failed");
    return nullptr;
  }
  return (gFindStores[factory] = std::move(store)).get();
}

void warmFinds(benchmark::State& state, StoreFactory factory) {
  Store* store = findStore(factory, state);
  if (store == nullptr) return;
  std::vector<std::int32_t> order = shuffledNumbers(kFindRecords);
  std::vector<std::string> keys;
  keys.reserve(order.size());
  for (std::int32_t n : order) keys.push_back(makeRecord(n).key);
  std::string data;
  for (const std::string& key : keys) {  // warm: every key once
    if (!store->find(key, data)) {
      state.SkipWithError("a record was not found");
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    if (!store->find(keys[i], data)) {
      state.SkipWithError("a record was not found");
      break;
    }
    benchmark::DoNotOptimize(data.data());
    if (++i == keys.size()) i = 0;
  }
}

void bulkLoads(benchmark::State& state, StoreFactory factory) {
  std::vector<Record> records;
  records.reserve(kFindRecords);
  for (std::int32_t n = 0; n < kFindRecords; ++n) records.push_back(makeRecord(n));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Store> store = createStore(factory, "bulk", state);
    state.ResumeTiming();
    if (!store || !store->bulkLoad(records)) {
      state.SkipWithError("the bulk load failed");
      break;
    }
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFindRecords);
}

void orderedScan(benchmark::State& state, StoreFactory factory) {
  Store* store = findStore(factory, state);
  if (store == nullptr) return;
  for (auto _ : state) {
    long count = store->scan();
    if (count != kFindRecords) {
      state.SkipWithError("the scan did not read every record");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFindRecords);
}

// Keeps the real time per iteration of every benchmark, for the ratios:
// the median of the repetitions where there are several.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      std::string name = run.run_name.str();
      double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        medians_.insert(name);
      } else if (medians_.count(name) != 0) {
        continue;
      }
      seconds_[name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds per iteration of a benchmark, 0 when it did not run.
  double seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
  std::set<std::string> medians_;
};

void printRatio(const char* what, double numerator, double denominator, const char* target) {
  if (numerator <= 0 || denominator <= 0) {
    std::printf("  %-58s (not measured)\n", what);
    return;
  }
  std::printf("  %-58s %8.2f  %s\n", what, numerator / denominator, target);
}

void printRatios(const RatioReporter& r) {
  auto t = [&r](const std::string& name) { return r.seconds(name + "/real_time"); };
  double raw = t("raw_write_fdatasync");
  std::printf("\nPer operation (microseconds):\n");
  const char* works[] = {"durable_add", "durable_add_pair", "warm_find", "ordered_scan",
                         "bulk_load"};
  std::printf("  %-18s %12s %12s %12s\n", "", "KeyedFile", "SQLite", "LMDB");
  for (const char* work : works) {
    std::printf("  %-18s", work);
    for (const auto& [name, factory] : kStores) {
      (void)factory;
      std::printf(" %12.2f", t(std::string(work) + "/" + name) * 1e6);
    }
    std::printf("\n");
  }
  std::printf("  %-18s %12.2f\n", "raw 1 KiB+fdatasync", raw * 1e6);
  std::printf("  %-18s %12.2f  (appending to a growing file, for comparison)\n",
              "raw append+fdatasync", t("raw_append_fdatasync") * 1e6);

  std::printf("\nRatios:\n");
  printRatio("warm find, SQLite time / KeyedFile time", t("warm_find/SQLite"),
             t("warm_find/KeyedFile"), "(target >= 5)");
  printRatio("warm find, KeyedFile time / LMDB time", t("warm_find/KeyedFile"),
             t("warm_find/LMDB"), "(target <= 1.5)");
  printRatio("durable add, KeyedFile rate / raw write+fdatasync rate", raw,
             t("durable_add/KeyedFile"), "(target >= 0.8)");
  printRatio("add with secondary (2 adds), KeyedFile rate / raw rate", raw,
             t("durable_add_pair/KeyedFile"), "(two durable operations)");
  printRatio("add with secondary (1 commit), SQLite rate / raw rate", raw,
             t("durable_add_pair/SQLite"), "");
  printRatio("add with secondary (1 commit), LMDB rate / raw rate", raw,
             t("durable_add_pair/LMDB"), "");
  printRatio("single add, SQLite rate / raw rate", raw, t("durable_add/SQLite"), "");
  printRatio("single add, LMDB rate / raw rate", raw, t("durable_add/LMDB"), "");
  printRatio("ordered scan, SQLite time / KeyedFile time", t("ordered_scan/SQLite"),
             t("ordered_scan/KeyedFile"), "");
  printRatio("ordered scan, LMDB time / KeyedFile time", t("ordered_scan/LMDB"),
             t("ordered_scan/KeyedFile"), "");
  printRatio("bulk load, KeyedFile rate / LMDB rate", t("bulk_load/LMDB"),
             t("bulk_load/KeyedFile"), "");
  printRatio("bulk load, KeyedFile rate / SQLite rate", t("bulk_load/SQLite"),
             t("bulk_load/KeyedFile"), "");
}

void closeStores() { gFindStores.clear(); }

void registerAll() {
  benchmark::RegisterBenchmark("raw_write_fdatasync",
                               [](benchmark::State& s) { rawWrites(s, false); })
      ->UseRealTime();
  benchmark::RegisterBenchmark("raw_append_fdatasync",
                               [](benchmark::State& s) { rawWrites(s, true); })
      ->UseRealTime();
  for (const auto& [name, factory] : kStores) {
    StoreFactory f = factory;
    benchmark::RegisterBenchmark((std::string("durable_add/") + name).c_str(),
                                 [f](benchmark::State& s) { durableAdds(s, f, false); })
        ->UseRealTime();
  }
  for (const auto& [name, factory] : kStores) {
    StoreFactory f = factory;
    benchmark::RegisterBenchmark((std::string("durable_add_pair/") + name).c_str(),
                                 [f](benchmark::State& s) { durableAdds(s, f, true); })
        ->UseRealTime();
  }
  for (const auto& [name, factory] : kStores) {
    StoreFactory f = factory;
    benchmark::RegisterBenchmark((std::string("warm_find/") + name).c_str(),
                                 [f](benchmark::State& s) { warmFinds(s, f); })
        ->UseRealTime();
  }
  for (const auto& [name, factory] : kStores) {
    StoreFactory f = factory;
    benchmark::RegisterBenchmark((std::string("ordered_scan/") + name).c_str(),
                                 [f](benchmark::State& s) { orderedScan(s, f); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& [name, factory] : kStores) {
    StoreFactory f = factory;
    benchmark::RegisterBenchmark((std::string("bulk_load/") + name).c_str(),
                                 [f](benchmark::State& s) { bulkLoads(s, f); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  std::filesystem::path dir = std::filesystem::current_path() / "engine-bench-data";
  bool keep = false;
  bool fillOnly = false;
  // Repetitions, interleaved at random, so that a slow spell of the disk
  // does not fall on one engine alone; flags given later override these.
  static char kRepetitions[] = "--benchmark_repetitions=3";
  static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
  static char kAggregates[] = "--benchmark_display_aggregates_only=true";
  std::vector<char*> rest = {argv[0], kRepetitions, kInterleaving, kAggregates};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--dir=", 0) == 0) {
      dir = arg.substr(6);
    } else if (arg == "--keep") {
      keep = true;
    } else if (arg == "--fill-only") {
      fillOnly = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (!std::filesystem::create_directories(dir, ec)) {
    std::cerr << "engine_bench: cannot make " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  bench::gDir = dir;
  std::cout << "data directory: " << dir.string() << "\n";

  if (!fillOnly) {
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    bench::registerAll();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::printRatios(reporter);
    benchmark::Shutdown();
    bench::closeStores();
  }
  bench::printFill(dir);
  if (!keep) std::filesystem::remove_all(dir, ec);
  return 0;
}
