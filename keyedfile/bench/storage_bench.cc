// The storage layer against its goals, each as a ratio measured in the same
// run, the median of interleaved rounds:
//
//   commit    one record pair (a record and its secondary entry, one unit of
//             work) added durably into a loaded file of 20,000 and of 60,000
//             records, against writing 1 KiB in place and calling fdatasync
//             (the physical limit of a durable commit); with the bytes the
//             commit log takes per commit and the flushes per commit
//   checksum  CRC-32C with the processor's instruction against the table,
//             over 1 KiB (a commit's log write) and 64 KiB
//   end       a program's end as the hand-over file sees it: three entries
//             stored and the file closed (its log folded and removed), as
//             three durable commits against one unit of work, with the file
//             and directory flushes of each
//   cache     the peak resident size of a process that opens three files of
//             60,000 records (about 83 MiB, each near the format's largest),
//             scans each in key order and makes 100,000 random finds in each,
//             at several limits of the node cache (each in a process of its own)
//
//   storage_bench [--dir=PATH] [--rounds=N] [--only=commit|checksum|end|cache]
//
// PATH (default: storage-bench-data under the current directory) is made
// afresh and removed at the end. The records: 30-byte keys, 200-byte values
// and one secondary entry per record (a 30-byte key whose data is the
// primary key).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "keyedfile/bench/measured_run.h"
#include "keyedfile/bench/raw_write.h"
#include "keyedfile/bench/workload.h"
#include "keyedfile/crc32c.h"
#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/unit_of_work.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::kKeyLength;
using bench::kValueLength;
using bench::makeRecord;
using bench::RawWriter;
using bench::Record;

constexpr int kPrimary = 1;
constexpr int kSecondary = 2;
constexpr int kSizes[] = {20000, 60000};
constexpr int kLargest = 60000;
constexpr int kChunk = 50;        // operations of one kind before the other kind's turn
constexpr int kChunksPerRound = 20;
constexpr int kFinds = 100000;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool addPair(kf::KeyedFile& file, const Record& r) {
  return file.add(kPrimary, r.key, r.id, r.value.data(), kValueLength) == kf::kOk &&
         file.add(kSecondary, r.secondaryKey, r.id, r.key.data(), kKeyLength) == kf::kOk;
}

// ---- What the commits cost the disk ----

// Counts, for the files it opens, the bytes written to commit logs (without
// the zeros at the end of a write, which only allocate the log), the bytes
// written to keyed files, and the flushes, and the time they take.
class CountingEnv : public kf::EnvWrapper {
 public:
  struct Counts {
    std::uint64_t logBytes = 0;
    std::uint64_t fileBytes = 0;
    std::uint64_t fileFlushes = 0;
    std::uint64_t dirFlushes = 0;
    // Seconds spent in those writes and flushes.
    double logWrite = 0, logSync = 0, fileWrite = 0, fileSync = 0;
  };

  CountingEnv() : EnvWrapper(kf::Env::posix()) {}
  int openFile(const std::string& path, kf::OpenMode mode, std::unique_ptr<kf::File>* out) override {
    std::unique_ptr<kf::File> file;
    const int err = EnvWrapper::openFile(path, mode, &file);
    if (err == 0) {
      const bool log = path.size() > 4 && path.compare(path.size() - 4, 4, ".wal") == 0;
      *out = std::make_unique<Counted>(std::move(file), log, &counts_);
    }
    return err;
  }
  int syncDir(const std::string& dir) override {
    ++counts_.dirFlushes;
    return EnvWrapper::syncDir(dir);
  }
  const Counts& counts() const { return counts_; }

 private:
  class Counted : public kf::FileWrapper {
   public:
    Counted(std::unique_ptr<kf::File> file, bool log, Counts* counts)
        : FileWrapper(std::move(file)), log_(log), counts_(counts) {}
    int writeAt(std::uint64_t offset, const void* buf, std::size_t n, std::size_t* written) override {
      const auto* bytes = static_cast<const std::uint8_t*>(buf);
      std::size_t used = n;
      if (log_) {
        while (used > 0 && bytes[used - 1] == 0) --used;
        counts_->logBytes += used;
      } else {
        counts_->fileBytes += n;
      }
      auto t = Clock::now();
      int r = FileWrapper::writeAt(offset, buf, n, written);
      (log_ ? counts_->logWrite : counts_->fileWrite) += secondsSince(t);
      return r;
    }
    int sync() override {
      ++counts_->fileFlushes;
      auto t = Clock::now();
      int r = FileWrapper::sync();
      (log_ ? counts_->logSync : counts_->fileSync) += secondsSince(t);
      return r;
    }

   private:
    bool log_;
    Counts* counts_;
  };
  Counts counts_;
};

struct Loaded {
  CountingEnv env;
  kf::KeyedFile file{&env};
  std::uint32_t next = 0;  // the record the next commit adds
};

// A file of `records` records, loaded in units of 500.
bool load(const std::string& path, int records, Loaded* out) {
  if (out->file.create(path) != kf::kOk) return false;
  for (int done = 0; done < records;) {
    kf::UnitOfWork unit;
    for (int i = 0; i < 500 && done < records; ++i, ++done) {
      if (!addPair(out->file, makeRecord(static_cast<std::uint32_t>(done)))) return false;
    }
    if (unit.commit() != kf::kOk) return false;
  }
  out->next = static_cast<std::uint32_t>(records);
  return true;
}

bool commitPair(Loaded& loaded) {
  kf::UnitOfWork unit;
  return addPair(loaded.file, makeRecord(loaded.next++)) && unit.commit() == kf::kOk;
}

int benchCommit(const fs::path& dir, int rounds) {
  std::printf("== Durable commit of one record pair into a loaded file ==\n");
  RawWriter raw;
  if (!raw.open((dir / "raw.dat").string())) {
    std::fprintf(stderr, "storage_bench: cannot prepare the raw file\n");
    return 1;
  }
  std::vector<std::unique_ptr<Loaded>> files;
  for (int size : kSizes) {
    auto loaded = std::make_unique<Loaded>();
    const auto start = Clock::now();
    if (!load((dir / ("records-" + std::to_string(size) + ".fle")).string(), size, loaded.get())) {
      std::fprintf(stderr, "storage_bench: loading %d records failed\n", size);
      return 1;
    }
    std::printf("  loaded %d records in %.2f s\n", size, secondsSince(start));
    files.push_back(std::move(loaded));
  }

  struct Figures {
    std::vector<double> ratios, commitUs, rawUs;
    double commitSeconds = 0, rawSeconds = 0;
    long commits = 0, raws = 0;
    CountingEnv::Counts before, after;
  };
  std::vector<Figures> figures(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) figures[f].before = files[f]->env.counts();
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t f = 0; f < files.size(); ++f) {
      double commitTime = 0;
      double rawTime = 0;
      for (int chunk = 0; chunk < kChunksPerRound; ++chunk) {
        auto start = Clock::now();
        for (int i = 0; i < kChunk; ++i) {
          if (!raw.write()) return 1;
        }
        rawTime += secondsSince(start);
        start = Clock::now();
        for (int i = 0; i < kChunk; ++i) {
          if (!commitPair(*files[f])) {
            std::fprintf(stderr, "storage_bench: a commit failed\n");
            return 1;
          }
        }
        commitTime += secondsSince(start);
      }
      const int n = kChunk * kChunksPerRound;
      Figures& fig = figures[f];
      fig.commitUs.push_back(commitTime / n * 1e6);
      fig.rawUs.push_back(rawTime / n * 1e6);
      fig.ratios.push_back(rawTime / commitTime);
      fig.commitSeconds += commitTime;
      fig.rawSeconds += rawTime;
      fig.commits += n;
      fig.raws += n;
    }
  }
  std::printf("  %d rounds; per round and file %d commits interleaved with %d raw writes in turns of %d\n",
              rounds, kChunk * kChunksPerRound, kChunk * kChunksPerRound, kChunk);
  for (std::size_t f = 0; f < files.size(); ++f) {
    Figures& fig = figures[f];
    fig.after = files[f]->env.counts();
    const double n = static_cast<double>(fig.commits);
    const double ratio = bench::median(fig.ratios);
    std::printf("  %5d records: commit %.0f us, raw %.0f us (medians); rate ratio median %.3f [%.3f-%.3f], over all %.3f  %s\n",
                kSizes[f], bench::median(fig.commitUs), bench::median(fig.rawUs), ratio,
                *std::min_element(fig.ratios.begin(), fig.ratios.end()),
                *std::max_element(fig.ratios.begin(), fig.ratios.end()),
                fig.rawSeconds / fig.commitSeconds, ratio >= 0.9 ? "(goal >= 0.9: met)" : "(goal >= 0.9: NOT met)");
    std::printf("                 per commit: %.0f bytes of log, %.0f bytes written into the file, %.3f file flushes, %.4f directory flushes\n",
                static_cast<double>(fig.after.logBytes - fig.before.logBytes) / n,
                static_cast<double>(fig.after.fileBytes - fig.before.fileBytes) / n,
                static_cast<double>(fig.after.fileFlushes - fig.before.fileFlushes) / n,
                static_cast<double>(fig.after.dirFlushes - fig.before.dirFlushes) / n);
    std::printf("                 time per commit: %.1f us writing the log, %.1f flushing it, %.1f writing the file, %.1f flushing it (folds), %.1f in all\n",
                (fig.after.logWrite - fig.before.logWrite) / n * 1e6, (fig.after.logSync - fig.before.logSync) / n * 1e6,
                (fig.after.fileWrite - fig.before.fileWrite) / n * 1e6, (fig.after.fileSync - fig.before.fileSync) / n * 1e6,
                fig.commitSeconds / n * 1e6);
  }
  files.clear();
  kf::closeAllFiles();
  return 0;
}

// ---- A program's end ----

// Stores the three hand-over entries into `path` and closes it, in one unit
// of work or as three durable commits; false when something failed.
bool storeHandOver(CountingEnv* env, const std::string& path, bool oneUnit, int turn) {
  kf::KeyedFile chain(env);
  if (chain.open(path) != kf::kOk) return false;
  const std::string values[3] = {std::string(1, static_cast<char>('a' + turn % 26)),
                                 "PROP" + std::to_string(turn), std::to_string(100000 + turn)};
  const char* keys[3] = {"GROUP", "CURPROP", "DATE"};
  std::optional<kf::UnitOfWork> unit;
  if (oneUnit) unit.emplace();
  for (int i = 0; i < 3; ++i) {
    const std::string data = values[i] + '\0';
    if (chain.store(1, keys[i], 0, data.data(), static_cast<int>(data.size())) != kf::kOk) return false;
  }
  if (unit && unit->commit() != kf::kOk) return false;
  chain.close();
  kf::closeAllFiles();
  return true;
}

int benchEnd(const fs::path& dir, int rounds) {
  std::printf("== A program's end: the hand-over's three entries stored and the file closed ==\n");
  CountingEnv env;
  const std::string path = (dir / "chain.fle").string();
  {
    kf::KeyedFile chain(&env);
    if (chain.create(path) != kf::kOk) return 1;
  }
  kf::closeAllFiles();
  constexpr int kEnds = 50;
  std::vector<double> ratios, times[2];
  double flushes[2][2] = {};
  int turn = 0;
  for (int round = 0; round < rounds; ++round) {
    double seconds[2] = {};
    for (int form = 0; form < 2; ++form) {
      const CountingEnv::Counts before = env.counts();
      const auto start = Clock::now();
      for (int i = 0; i < kEnds; ++i) {
        if (!storeHandOver(&env, path, form == 1, ++turn)) {
          std::fprintf(stderr, "storage_bench: storing the hand-over failed\n");
          return 1;
        }
      }
      seconds[form] = secondsSince(start);
      times[form].push_back(seconds[form] / kEnds * 1e6);
      flushes[form][0] = static_cast<double>(env.counts().fileFlushes - before.fileFlushes) / kEnds;
      flushes[form][1] = static_cast<double>(env.counts().dirFlushes - before.dirFlushes) / kEnds;
    }
    ratios.push_back(seconds[0] / seconds[1]);
  }
  std::printf("  three commits: %.0f us, %.1f file and %.1f directory flushes per end\n",
              bench::median(times[0]), flushes[0][0], flushes[0][1]);
  std::printf("  one unit:      %.0f us, %.1f file and %.1f directory flushes per end; %.2f times as fast [%.2f-%.2f]\n",
              bench::median(times[1]), flushes[1][0], flushes[1][1], bench::median(ratios),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  return 0;
}

// ---- The checksum ----

int benchChecksum(int rounds) {
  std::printf("== CRC-32C: the processor's instruction against the table ==\n");
  if (!kf::hasCrc32cInstruction()) {
    std::printf("  this processor has no CRC-32C instruction: the table is used\n");
    return 0;
  }
  std::vector<std::uint8_t> bytes(64 * 1024);
  std::mt19937 random(7);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (std::size_t size : {std::size_t{1024}, bytes.size()}) {
    const std::size_t total = 256u * 1024 * 1024;  // bytes checked per form and round
    const std::size_t passes = total / size;
    std::vector<double> ratios, tableGbs, instructionGbs;
    std::uint32_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
      auto start = Clock::now();
      for (std::size_t i = 0; i < passes; ++i) sink ^= kf::crc32cByTable(sink, bytes.data(), size);
      const double table = secondsSince(start);
      start = Clock::now();
      for (std::size_t i = 0; i < passes; ++i) sink ^= kf::crc32cByInstruction(sink, bytes.data(), size);
      const double instruction = secondsSince(start);
      ratios.push_back(table / instruction);
      tableGbs.push_back(static_cast<double>(total) / table / 1e9);
      instructionGbs.push_back(static_cast<double>(total) / instruction / 1e9);
    }
    std::printf("  %6zu bytes: table %.2f GB/s, instruction %.2f GB/s; instruction %.2f times as fast [%.2f-%.2f] (checksum %08x)\n",
                size, bench::median(tableGbs), bench::median(instructionGbs), bench::median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), sink);
  }
  return 0;
}

// ---- The node cache ----

constexpr int kCacheFiles = 3;

std::string cacheFile(const std::string& dir, int i) {
  return dir + "/cache-" + std::to_string(i) + ".fle";
}

// In a process of its own: opens the files in `dir`, optionally scans each
// and finds in each, with the cache at `limitMib`, and prints "seconds
// cached-bytes peak-KiB".
int cacheChild(const std::string& dir, long limitMib, bool work) {
  if (limitMib > 0) kf::setCacheLimit(static_cast<std::size_t>(limitMib) * 1024 * 1024);
  kf::KeyedFile files[kCacheFiles];
  for (int f = 0; f < kCacheFiles; ++f) {
    if (files[f].open(cacheFile(dir, f)) != kf::kOk) return 2;
  }
  const auto start = Clock::now();
  std::vector<char> buffer(kf::kMaxDataLength);
  for (int f = 0; work && f < kCacheFiles; ++f) {
    kf::KeyedFile& file = files[f];
    long records = 0;
    for (kf::Status s = file.first(kPrimary, buffer.data(), kf::kMaxDataLength); s == kf::kOk;
         s = file.next(kPrimary, buffer.data(), kf::kMaxDataLength)) {
      ++records;
    }
    if (records != kLargest) return 3;
    std::mt19937 random(11);
    for (int i = 0; i < kFinds; ++i) {
      const Record r = makeRecord(static_cast<std::uint32_t>(random() % kLargest));
      if (file.find(kPrimary, r.key, r.id, buffer.data(), kf::kMaxDataLength) != kf::kOk) return 4;
    }
  }
  bench::reportMeasuredRun(secondsSince(start));
  return 0;
}

bench::MeasuredRun runCacheChild(const std::string& dir, long limitMib, bool work) {
  return bench::runMeasured({"--cache-child", dir, std::to_string(limitMib), work ? "work" : "open"});
}

int benchCache(const fs::path& dir, int rounds) {
  std::printf("== The node cache: peak resident size of a scan and %d finds in each of %d files of %d records ==\n",
              kFinds, kCacheFiles, kLargest);
  const std::string path = dir.string();
  std::uintmax_t bytes = 0;
  for (int f = 0; f < kCacheFiles; ++f) {
    Loaded loaded;
    if (!load(cacheFile(path, f), kLargest, &loaded)) {
      std::fprintf(stderr, "storage_bench: loading a cache file failed\n");
      return 1;
    }
    loaded.file.close();
    kf::closeAllFiles();
    bytes += fs::file_size(cacheFile(path, f));
  }
  std::printf("  the files: %.1f MiB in all; the default limit here: %zu MiB\n",
              static_cast<double>(bytes) / (1024.0 * 1024.0), kf::cacheLimit() / (1024 * 1024));
  // 0: the default limit; 4096 MiB: more than the files, every block stays
  // cached as it would without a limit.
  const long limits[] = {4, 16, 0, 4096};
  std::vector<std::vector<bench::MeasuredRun>> results(std::size(limits));
  std::vector<double> opened;
  for (int round = 0; round < rounds; ++round) {
    bench::MeasuredRun open = runCacheChild(path, 0, false);
    if (!open.ok) return 1;
    opened.push_back(open.peakMib);
    for (std::size_t i = 0; i < std::size(limits); ++i) {
      bench::MeasuredRun r = runCacheChild(path, limits[i], true);
      if (!r.ok) {
        std::fprintf(stderr, "storage_bench: a cache run failed\n");
        return 1;
      }
      results[i].push_back(r);
    }
  }
  std::printf("  opening the files alone: peak %.1f MiB\n", bench::median(opened));
  for (std::size_t i = 0; i < std::size(limits); ++i) {
    std::vector<double> peak, seconds, cached;
    for (const bench::MeasuredRun& r : results[i]) {
      peak.push_back(r.peakMib);
      seconds.push_back(r.seconds);
      cached.push_back(r.cachedMib);
    }
    const std::string name = limits[i] == 0 ? "default" : std::to_string(limits[i]) + " MiB";
    std::printf("  limit %-9s peak %6.1f MiB [%.1f-%.1f], cache at the end %5.1f MiB, %.2f s\n",
                name.c_str(), bench::median(peak), *std::min_element(peak.begin(), peak.end()),
                *std::max_element(peak.begin(), peak.end()), bench::median(cached), bench::median(seconds));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--cache-child") == 0) {
    return cacheChild(argv[2], std::atol(argv[3]), std::strcmp(argv[4], "work") == 0);
  }
  fs::path dir = fs::current_path() / "storage-bench-data";
  int rounds = 7;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--dir=", 0) == 0) {
      dir = arg.substr(6);
    } else if (arg.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(arg.c_str() + 9));
    } else if (arg.rfind("--only=", 0) == 0) {
      only = arg.substr(7);
    } else {
      std::fprintf(stderr, "usage: storage_bench [--dir=PATH] [--rounds=N] [--only=commit|checksum|end|cache]\n");
      return 2;
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!fs::create_directories(dir, ec)) {
    std::fprintf(stderr, "storage_bench: cannot make %s\n", dir.string().c_str());
    return 1;
  }
  double load[3] = {};
  if (::getloadavg(load, 3) > 0) {
    std::printf("load average %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2],
                ::sysconf(_SC_NPROCESSORS_ONLN));
  }
  int status = 0;
  if (status == 0 && (only.empty() || only == "checksum")) status = benchChecksum(rounds);
  if (status == 0 && (only.empty() || only == "commit")) status = benchCommit(dir, rounds);
  if (status == 0 && (only.empty() || only == "end")) status = benchEnd(dir, rounds);
  if (status == 0 && (only.empty() || only == "cache")) status = benchCache(dir, rounds);
  if (::getloadavg(load, 3) > 0) std::printf("load average at the end %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  fs::remove_all(dir, ec);
  return status;
}
