// The main menu's hand-over: written as one unit with one flush, read back
// whole; written unchanged, nothing at all.
#include "tools/suite/launcher_files.h"

#include <gtest/gtest.h>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"

namespace {

TEST(LauncherHandOver, IsWrittenAsOneUnitWithOneFlush) {
  kf::FaultEnv disk;
  kf::ScopedDefaultEnv onDisk(&disk);
  {
    kf::KeyedFile chain;
    ASSERT_EQ(chain.create(kHandOverFile), kf::kOk);
  }
  kf::closeAllFiles();
  const HandOver first{"a", "OAKS", "122126"};
  const HandOver second{"b", "ELMS", "010227"};
  const struct {
    const HandOver* handOver;
    long fileFlushes;
    long directoryFlushes;
  } writes[] = {
      // The log's first group and its name, then chain.fle and the log's
      // removal when the file is closed.
      {&first, 2, 2},
      {&second, 2, 2},
      {&second, 0, 0},  // nothing changes
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.handOver->property + " " + w.handOver->date);
    const long files = disk.fileFlushes();
    const long directories = disk.dirFlushes();
    std::string problem;
    ASSERT_TRUE(writeHandOver(*w.handOver, problem)) << problem;
    EXPECT_EQ(disk.fileFlushes() - files, w.fileFlushes);
    EXPECT_EQ(disk.dirFlushes() - directories, w.directoryFlushes);
    HandOver read;
    ASSERT_TRUE(readHandOver(read, problem)) << problem;
    EXPECT_EQ(read.group, w.handOver->group);
    EXPECT_EQ(read.property, w.handOver->property);
    EXPECT_EQ(read.date, w.handOver->date);
  }
  kf::closeAllFiles();
  kf::dropAllFiles(&disk);
}

}  // namespace
