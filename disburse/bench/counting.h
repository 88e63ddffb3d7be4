// Counts of what a piece of the program costs the disk: the flushes the
// keyed-file engine asks of the operating system (fdatasync of a file,
// fsync of a directory) and the KeyedFile operations that change a file
// and succeed. The counts come from link-time wrappers around those calls
// (see CMakeLists.txt), so they see every call the program's own code
// makes without a hook in the engine.
#ifndef DISBURSE_BENCH_COUNTING_H_
#define DISBURSE_BENCH_COUNTING_H_

struct DiskCounts {
  long fileFlushes = 0;       // fdatasync
  long directoryFlushes = 0;  // fsync
  long changes = 0;           // add, store, replace, updateCurrent, deleteCurrent,
                              // deleteEntry, newRecordId, setNextRecordId with status 0
};

// The counts since the last reset.
DiskCounts diskCounts();
void resetDiskCounts();

#endif  // DISBURSE_BENCH_COUNTING_H_
