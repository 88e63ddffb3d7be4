// Counts of what a piece of the program costs the disk: the flushes the
// keyed-file engine asks of the operating system (of a file, of a
// directory), seen by an environment put under the program's files as the
// default one, and the changing keyed-file operations that succeeded, which
// the engine counts itself (kf::changeCount).
#ifndef DISBURSE_BENCH_COUNTING_H_
#define DISBURSE_BENCH_COUNTING_H_

#include <cstdint>
#include <memory>
#include <string>

#include "keyedfile/env.h"

struct DiskCounts {
  long fileFlushes = 0;       // File::sync
  long directoryFlushes = 0;  // Env::syncDir
  long changes = 0;           // add, store, replace, updateCurrent, deleteCurrent,
                              // deleteEntry, newRecordId, setNextRecordId with status 0
};

// The operating system's files, with their flushes counted.
class CountingEnv : public kf::EnvWrapper {
 public:
  CountingEnv();

  int openFile(const std::string& path, kf::OpenMode mode,
               std::unique_ptr<kf::File>* out) override;
  int syncDir(const std::string& dir) override;

  // The counts since the last reset.
  DiskCounts counts() const;
  void reset();

 private:
  long fileFlushes_ = 0;
  long directoryFlushes_ = 0;
  std::uint64_t changesAtReset_ = 0;
};

// The counting environment of the benchmark, made the default one by the
// first call, before any file is opened, and left in place to the end of
// the process (files may be folded on the way out).
CountingEnv& countingEnv();

#endif  // DISBURSE_BENCH_COUNTING_H_
