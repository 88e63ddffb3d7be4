// The engine benchmark: KeyedFile against LMDB, SQLite and LevelDB on the
// same work and the same disk, in one run, with the raw cost of a durable
// 1 KiB write beside them.
//
//   engine_bench [--dir=PATH] [--rounds=N] [--only=reads|commit|bulk|fill]
//                [--table=FILE]
//   engine_bench --profile=find|range|scan|commit [--engine=NAME] [--size=N] [--ops=N]
//
// The work (workload.h): records of 30-byte keys and 200-byte values, each
// with one secondary entry, in stores of 20,000 and of 60,000 records
// loaded in their order of arrival (keys in no order):
//   warm find     random finds by primary key, after one pass over every key
//   range scan    50 records in key order from a random record on
//   ordered scan  every record in key order
//   commit        one record and its secondary entry added durably into the
//                 loaded store, against writing 1 KiB in place and calling
//                 fdatasync (the physical limit of a durable commit)
//   bulk load     60,000 records with their secondary entries into a new
//                 store, durable at the end, each engine's fastest way
//   leaf fill     how full the keyed file's leaves stay in each arrival
//                 pattern of the suite's files (fill.cc)
// Every figure is a ratio measured within one round (the keyed file's rate
// over the other's), reported as the median of the rounds with their range;
// in each round the engines take their turns in a new random order, and the
// commits and raw writes alternate in turns of 50. The goals of the engine
// are printed with their ratios and whether they are met; --table writes the
// table of the README (keyedfile/bench/update-readme puts it in place).
//
// --profile runs one measure of one engine (default KeyedFile, 60,000
// records) over and over, for a profiler.
//
// PATH (default: engine-bench-data under the current directory) is made
// afresh and removed at the end.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "keyedfile/bench/fill.h"
#include "keyedfile/bench/measured_run.h"
#include "keyedfile/bench/raw_write.h"
#include "keyedfile/bench/store.h"
#include "keyedfile/keyed_file.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using StoreFactory = std::unique_ptr<Store> (*)();

constexpr std::uint32_t kSizes[] = {20000, 60000};
constexpr std::uint32_t kBulkRecords = 60000;
constexpr int kFindsPerTurn = 20000;
constexpr int kRangeLength = 50;
constexpr int kRangesPerTurn = 2000;
constexpr int kScansPerTurn = 3;
constexpr int kCommitTurn = 50;     // commits (or raw writes) in one turn
constexpr int kCommitTurns = 20;    // turns per engine, size and round

const std::pair<const char*, StoreFactory> kEngines[] = {
    {"KeyedFile", makeKeyedFileStore},
    {"LMDB", makeLmdbStore},
    {"SQLite", makeSqliteStore},
    {"LevelDB", makeLeveldbStore},
};
constexpr std::size_t kEngineCount = std::size(kEngines);

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- Stores ----

fs::path gDir;

std::unique_ptr<Store> createStore(std::size_t engine, const std::string& work) {
  static int created = 0;
  std::unique_ptr<Store> store = kEngines[engine].second();
  const std::string name = work + "-" + store->name() + "-" + std::to_string(++created);
  std::string error;
  if (!store->create((gDir / name).string(), error)) {
    std::fprintf(stderr, "engine_bench: cannot create %s: %s\n", name.c_str(), error.c_str());
    return nullptr;
  }
  return store;
}

std::vector<Record> records(std::uint32_t count) {
  std::vector<Record> out;
  out.reserve(count);
  for (std::uint32_t n = 0; n < count; ++n) out.push_back(makeRecord(n));
  return out;
}

// A store of `size` records, loaded and warm: every record found once and
// scanned once.
std::unique_ptr<Store> loadedStore(std::size_t engine, std::uint32_t size) {
  std::unique_ptr<Store> store = createStore(engine, "records-" + std::to_string(size));
  if (!store || !store->load(records(size))) {
    std::fprintf(stderr, "engine_bench: loading %u records into %s failed\n", size,
                 kEngines[engine].first);
    return nullptr;
  }
  char buffer[kValueLength];
  std::string key;
  store->beginReads();
  bool warm = store->scan(key, buffer) == static_cast<long>(size);
  for (std::uint32_t n : shuffledNumbers(size, 5)) {
    warm = warm && store->find(makeRecord(n).key, buffer);
  }
  store->endReads();
  if (!warm) {
    std::fprintf(stderr, "engine_bench: %s does not give back what it was given\n",
                 kEngines[engine].first);
    return nullptr;
  }
  return store;
}

// ---- The read measures ----

enum class Read { kFind, kRange, kScan };

// The keys one turn starts its reads from: random records of the store, a
// different run of them each turn.
struct ReadKeys {
  std::vector<std::string> keys;
  std::size_t next = 0;

  ReadKeys(std::uint32_t size, std::uint32_t seed) {
    for (std::uint32_t n : shuffledNumbers(size, seed)) keys.push_back(makeRecord(n).key);
  }
  const std::string& take() {
    const std::string& key = keys[next];
    next = (next + 1) % keys.size();
    return key;
  }
};

// Runs one turn of `read` on `store` and returns the seconds per operation
// (a find, a range scan, a record of the ordered scan); -1 on failure.
double readTurn(Store& store, Read read, std::uint32_t size, ReadKeys& keys) {
  char buffer[kValueLength];
  std::string key;
  long ops = 0;
  bool ok = true;
  store.beginReads();
  const auto start = Clock::now();
  switch (read) {
    case Read::kFind:
      for (int i = 0; i < kFindsPerTurn && ok; ++i) ok = store.find(keys.take(), buffer);
      ops = kFindsPerTurn;
      break;
    case Read::kRange:
      for (int i = 0; i < kRangesPerTurn && ok; ++i) {
        ok = store.rangeScan(keys.take(), kRangeLength, key, buffer) > 0;
      }
      ops = kRangesPerTurn;
      break;
    case Read::kScan:
      for (int i = 0; i < kScansPerTurn && ok; ++i) ok = store.scan(key, buffer) == static_cast<long>(size);
      ops = static_cast<long>(kScansPerTurn) * size;
      break;
  }
  const double seconds = secondsSince(start);
  store.endReads();
  return ok ? seconds / static_cast<double>(ops) : -1;
}

// ---- Figures ----

// The seconds per operation of each engine in each round, and the
// keyed file's rate over each other engine's, round by round.
struct Measure {
  std::string name;
  std::vector<std::vector<double>> seconds = std::vector<std::vector<double>>(kEngineCount);
  std::vector<double> rawSeconds;  // commits only: the raw write and fdatasync

  // The keyed file's rate over engine e's in each round (over the raw rate
  // for e = -1).
  std::vector<double> ratios(int e) const {
    std::vector<double> out;
    const std::vector<double>& other = e < 0 ? rawSeconds : seconds[static_cast<std::size_t>(e)];
    for (std::size_t r = 0; r < other.size() && r < seconds[0].size(); ++r) {
      out.push_back(other[r] / seconds[0][r]);
    }
    return out;
  }
};

struct Spread {
  double median = 0, low = 0, high = 0;
  bool measured = false;
};

Spread spreadOf(const std::vector<double>& values) {
  Spread s;
  if (values.empty()) return s;
  s.median = median(values);
  s.low = *std::min_element(values.begin(), values.end());
  s.high = *std::max_element(values.begin(), values.end());
  s.measured = true;
  return s;
}

std::string ratioText(const Spread& s) {
  if (!s.measured) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", s.median, s.low, s.high);
  return text;
}

// Microseconds per operation, the median of the rounds.
std::string timeText(const std::vector<double>& seconds) {
  if (seconds.empty()) return "-";
  char text[32];
  const double us = median(seconds) * 1e6;
  std::snprintf(text, sizeof text, us < 10 ? "%.3f" : us < 100 ? "%.2f" : "%.1f", us);
  return text;
}

std::vector<Measure> gMeasures;

Measure& measure(const std::string& name) {
  for (Measure& m : gMeasures) {
    if (m.name == name) return m;
  }
  gMeasures.emplace_back();
  gMeasures.back().name = name;
  return gMeasures.back();
}

std::string sized(const char* what, std::uint32_t size) {
  return std::string(what) + ", " + std::to_string(size / 1000) + ",000 records";
}

const char* readName(Read read) {
  return read == Read::kFind ? "warm find" : read == Read::kRange ? "50-record range scan" : "ordered scan (per record)";
}

std::vector<std::size_t> shuffledEngines(std::mt19937& random) {
  std::vector<std::size_t> order(kEngineCount);
  for (std::size_t e = 0; e < kEngineCount; ++e) order[e] = e;
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

// ---- The rounds ----

using Loaded = std::vector<std::vector<std::unique_ptr<Store>>>;  // [size][engine]

bool loadAll(Loaded* stores) {
  for (std::uint32_t size : kSizes) {
    stores->emplace_back();
    for (std::size_t e = 0; e < kEngineCount; ++e) {
      const auto start = Clock::now();
      stores->back().push_back(loadedStore(e, size));
      if (!stores->back().back()) return false;
      std::printf("  loaded %u records into %s in %.2f s\n", size, kEngines[e].first, secondsSince(start));
    }
  }
  return true;
}

bool readRound(Loaded& stores, std::vector<ReadKeys>& keys, std::mt19937& random) {
  for (std::size_t s = 0; s < std::size(kSizes); ++s) {
    for (Read read : {Read::kFind, Read::kRange, Read::kScan}) {
      Measure& m = measure(sized(readName(read), kSizes[s]));
      for (std::size_t e : shuffledEngines(random)) {
        const double seconds = readTurn(*stores[s][e], read, kSizes[s], keys[s]);
        if (seconds < 0) {
          std::fprintf(stderr, "engine_bench: a read of %s failed\n", kEngines[e].first);
          return false;
        }
        m.seconds[e].push_back(seconds);
      }
    }
  }
  return true;
}

bool commitRound(Loaded& stores, RawWriter& raw, std::uint32_t* next, std::mt19937& random) {
  for (std::size_t s = 0; s < std::size(kSizes); ++s) {
    Measure& m = measure(sized("commit of a record pair", kSizes[s]));
    std::vector<double> seconds(kEngineCount, 0);
    double rawSeconds = 0;
    for (int turn = 0; turn < kCommitTurns; ++turn) {
      auto start = Clock::now();
      for (int i = 0; i < kCommitTurn; ++i) {
        if (!raw.write()) return false;
      }
      rawSeconds += secondsSince(start);
      for (std::size_t e : shuffledEngines(random)) {
        start = Clock::now();
        for (int i = 0; i < kCommitTurn; ++i) {
          if (!stores[s][e]->commitPair(makeRecord(next[s] + static_cast<std::uint32_t>(i)))) {
            std::fprintf(stderr, "engine_bench: a commit of %s failed\n", kEngines[e].first);
            return false;
          }
        }
        seconds[e] += secondsSince(start);
      }
      next[s] += kCommitTurn;
    }
    const double n = kCommitTurn * kCommitTurns;
    for (std::size_t e = 0; e < kEngineCount; ++e) m.seconds[e].push_back(seconds[e] / n);
    m.rawSeconds.push_back(rawSeconds / n);
  }
  return true;
}

bool bulkRound(const std::vector<Record>& all, std::mt19937& random) {
  Measure& m = measure("bulk load of 60,000 records (per record)");
  for (std::size_t e : shuffledEngines(random)) {
    std::unique_ptr<Store> store = createStore(e, "bulk");
    if (!store) return false;
    const auto start = Clock::now();
    if (!store->bulkLoad(all)) {
      std::fprintf(stderr, "engine_bench: the bulk load of %s failed\n", kEngines[e].first);
      return false;
    }
    m.seconds[e].push_back(secondsSince(start) / all.size());
  }
  return true;
}

// ---- Report ----

struct Goal {
  const char* measure;
  int against;  // engine index, -1 for the raw write
  double least;
  const char* words;
};

const Goal kGoals[] = {
    {"warm find, 20,000 records", 1, 1.2, "warm finds at least 1.2 times LMDB's rate, 20,000 records"},
    {"warm find, 60,000 records", 1, 1.2, "warm finds at least 1.2 times LMDB's rate, 60,000 records"},
    {"50-record range scan, 20,000 records", 1, 1.0, "50-record range scans at least LMDB's rate, 20,000 records"},
    {"50-record range scan, 60,000 records", 1, 1.0, "50-record range scans at least LMDB's rate, 60,000 records"},
    {"ordered scan (per record), 20,000 records", 1, 1.1, "ordered scans at least 1.1 times LMDB's rate, 20,000 records"},
    {"ordered scan (per record), 60,000 records", 1, 1.1, "ordered scans at least 1.1 times LMDB's rate, 60,000 records"},
    {"commit of a record pair, 20,000 records", -1, 0.9, "a commit at least 0.9 of the raw write-and-fdatasync rate, 20,000 records"},
    {"commit of a record pair, 60,000 records", -1, 0.9, "a commit at least 0.9 of the raw write-and-fdatasync rate, 60,000 records"},
};

void printTimes() {
  std::printf("\nMicroseconds per operation (medians of the rounds):\n  %-44s", "");
  for (const auto& [name, factory] : kEngines) std::printf(" %11s", name);
  std::printf(" %11s\n", "raw write");
  for (const Measure& m : gMeasures) {
    std::printf("  %-44s", m.name.c_str());
    for (const auto& s : m.seconds) std::printf(" %11s", timeText(s).c_str());
    std::printf(" %11s\n", timeText(m.rawSeconds).c_str());
  }
}

void printRatios() {
  std::printf("\nThe keyed file's rate over each other's, median of the rounds [range]:\n  %-44s", "");
  for (std::size_t e = 1; e < kEngineCount; ++e) std::printf(" %20s", kEngines[e].first);
  std::printf(" %20s\n", "raw write");
  for (const Measure& m : gMeasures) {
    std::printf("  %-44s", m.name.c_str());
    for (std::size_t e = 1; e < kEngineCount; ++e) {
      std::printf(" %20s", ratioText(spreadOf(m.ratios(static_cast<int>(e)))).c_str());
    }
    std::printf(" %20s\n", ratioText(spreadOf(m.ratios(-1))).c_str());
  }
}

// The ratios measured for goal `g`; none when its measure was not run.
Spread goalSpread(const Goal& g) {
  for (const Measure& m : gMeasures) {
    if (m.name == g.measure) return spreadOf(m.ratios(g.against));
  }
  return Spread{};
}

// A goal is met when the median of its ratios reaches it.
const char* verdictOf(const Goal& g, const Spread& s) {
  return !s.measured ? "not measured" : s.median >= g.least ? "met" : "NOT met";
}

void printGoals() {
  std::printf("\nGoals:\n");
  for (const Goal& g : kGoals) {
    const Spread s = goalSpread(g);
    std::printf("  %-76s %-20s %s\n", g.words, ratioText(s).c_str(), verdictOf(g, s));
  }
}

// The README's table: one row per measure, the keyed file's time per
// operation and its rate over each other engine's.
bool writeTable(const std::string& path, int rounds, double loadStart, double loadEnd, bool fill) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  if (!gMeasures.empty()) {
    std::fprintf(out, "| measure | keyed file, us | over LMDB | over SQLite | over LevelDB | over the raw write |\n");
    std::fprintf(out, "|---|---|---|---|---|---|\n");
    for (const Measure& m : gMeasures) {
      std::fprintf(out, "| %s | %s |", m.name.c_str(), timeText(m.seconds[0]).c_str());
      for (int e = 1; e <= static_cast<int>(kEngineCount); ++e) {
        const int against = e == static_cast<int>(kEngineCount) ? -1 : e;
        std::fprintf(out, " %s |", ratioText(spreadOf(m.ratios(against))).c_str());
      }
      std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n| goal | measured | |\n|---|---|---|\n");
    for (const Goal& g : kGoals) {
      const Spread s = goalSpread(g);
      std::fprintf(out, "| %s | %s | %s |\n", g.words, ratioText(s).c_str(), verdictOf(g, s));
    }
  }
  if (fill) printFill(gDir, out);
  std::fprintf(out, "\n%d rounds; load average %.1f at the start, %.1f at the end, on %ld processors.\n",
               rounds, loadStart, loadEnd, ::sysconf(_SC_NPROCESSORS_ONLN));
  return std::fclose(out) == 0;
}

double loadAverage() {
  double load[3] = {};
  return ::getloadavg(load, 3) > 0 ? load[0] : -1;
}

int runRounds(int rounds, const std::string& only, const std::string& table) {
  const double loadStart = loadAverage();
  std::printf("load average %.2f on %ld processors\n", loadStart, ::sysconf(_SC_NPROCESSORS_ONLN));
  std::mt19937 random(20261222);
  if (only.empty() || only == "reads" || only == "commit") {
    Loaded stores;
    if (!loadAll(&stores)) return 1;
    if (only.empty() || only == "reads") {
      std::vector<ReadKeys> keys;
      for (std::uint32_t size : kSizes) keys.emplace_back(size, 9);
      for (int r = 0; r < rounds; ++r) {
        if (!readRound(stores, keys, random)) return 1;
      }
    }
    if (only.empty() || only == "commit") {
      RawWriter raw;
      if (!raw.open((gDir / "raw.dat").string())) {
        std::fprintf(stderr, "engine_bench: cannot prepare the raw file\n");
        return 1;
      }
      std::uint32_t next[std::size(kSizes)];
      for (std::size_t s = 0; s < std::size(kSizes); ++s) next[s] = kSizes[s];
      for (int r = 0; r < rounds; ++r) {
        if (!commitRound(stores, raw, next, random)) return 1;
      }
    }
  }
  if (only.empty() || only == "bulk") {
    const std::vector<Record> all = records(kBulkRecords);
    for (int r = 0; r < rounds; ++r) {
      if (!bulkRound(all, random)) return 1;
    }
  }
  const double loadEnd = loadAverage();
  if (!gMeasures.empty()) {
    printTimes();
    printRatios();
    printGoals();
    std::printf("\nload average at the end %.2f\n", loadEnd);
  }
  const bool fill = only.empty() || only == "fill";
  if (!table.empty()) {
    if (!writeTable(table, rounds, loadStart, loadEnd, fill)) {
      std::fprintf(stderr, "engine_bench: cannot write %s\n", table.c_str());
      return 1;
    }
  } else if (fill) {
    printFill(gDir);
  }
  return 0;
}

// Durable commits of new record pairs into the loaded `store`, `ops` of them.
int profileCommits(Store& store, const std::string& engine, std::uint32_t size, long ops) {
  const Clock::time_point start = Clock::now();
  for (long i = 0; i < ops; ++i) {
    if (!store.commitPair(makeRecord(size + static_cast<std::uint32_t>(i)))) return 1;
  }
  std::printf("%s commit of a record pair, %u records: %.3f us per operation (mean of %ld)\n",
              engine.c_str(), size, secondsSince(start) / static_cast<double>(ops) * 1e6, ops);
  return 0;
}

// One measure of one engine over and over, for a profiler.
int runProfile(const std::string& what, const std::string& engine, std::uint32_t size, long ops) {
  std::size_t e = 0;
  while (e < kEngineCount && engine != kEngines[e].first) ++e;
  const Read read = what == "range" ? Read::kRange : what == "scan" ? Read::kScan : Read::kFind;
  if (e == kEngineCount || (what != "find" && what != "range" && what != "scan" && what != "commit")) {
    std::fprintf(stderr, "engine_bench: --profile=find|range|scan|commit --engine=KeyedFile|LMDB|SQLite|LevelDB\n");
    return 2;
  }
  std::unique_ptr<Store> store = loadedStore(e, size);
  if (!store) return 1;
  if (what == "commit") return profileCommits(*store, engine, size, ops);
  ReadKeys keys(size, 9);
  const long perTurn = read == Read::kFind ? kFindsPerTurn : read == Read::kRange ? kRangesPerTurn : kScansPerTurn * static_cast<long>(size);
  std::vector<double> times;
  for (long done = 0; done < ops; done += perTurn) {
    const double seconds = readTurn(*store, read, size, keys);
    if (seconds < 0) return 1;
    times.push_back(seconds);
  }
  std::printf("%s %s, %u records: %.3f us per operation (median of %zu turns)\n", engine.c_str(),
              readName(read), size, median(times) * 1e6, times.size());
  return 0;
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path dir = fs::current_path() / "engine-bench-data";
  int rounds = 7;
  std::string only, table, profile, engine = "KeyedFile";
  std::uint32_t size = 60000;
  long ops = 2000000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&arg](const char* flag) {
      const std::size_t n = std::strlen(flag);
      return arg.compare(0, n, flag) == 0 ? arg.substr(n) : std::string();
    };
    if (!value("--dir=").empty()) {
      dir = value("--dir=");
    } else if (!value("--rounds=").empty()) {
      rounds = std::max(1, std::atoi(value("--rounds=").c_str()));
    } else if (!value("--only=").empty()) {
      only = value("--only=");
    } else if (!value("--table=").empty()) {
      table = value("--table=");
    } else if (!value("--profile=").empty()) {
      profile = value("--profile=");
    } else if (!value("--engine=").empty()) {
      engine = value("--engine=");
    } else if (!value("--size=").empty()) {
      size = static_cast<std::uint32_t>(std::atol(value("--size=").c_str()));
    } else if (!value("--ops=").empty()) {
      ops = std::atol(value("--ops=").c_str());
    } else {
      std::fprintf(stderr,
                   "usage: engine_bench [--dir=PATH] [--rounds=N] [--only=reads|commit|bulk|fill] [--table=FILE]\n"
                   "       engine_bench --profile=find|range|scan|commit [--engine=NAME] [--size=N] [--ops=N]\n");
      return 2;
    }
  }
  if (!only.empty() && only != "reads" && only != "commit" && only != "bulk" && only != "fill") {
    std::fprintf(stderr, "engine_bench: --only takes reads, commit, bulk or fill\n");
    return 2;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!fs::create_directories(dir, ec)) {
    std::fprintf(stderr, "engine_bench: cannot make %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  bench::gDir = dir;
  const int status = profile.empty() ? bench::runRounds(rounds, only, table)
                                     : bench::runProfile(profile, engine, size, ops);
  kf::closeAllFiles();
  fs::remove_all(dir, ec);
  return status;
}
