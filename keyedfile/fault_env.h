// FaultEnv: a simulated disk behind the Env interface, for tests.
//
// Files live in memory. Every file keeps what was flushed (durable) apart
// from what was written since (pending), and every directory keeps its
// flushed names apart from names created or removed since, as a real disk
// with a write cache does. A test can make the n-th I/O fail, or cut the
// power at the n-th I/O and then look at a disk as it could be found
// afterwards: per file only what was flushed is certain, while each sector
// written since may hold its old content, the last one written, or any one
// in between, independently of the others.
//
// Counted I/O: every write, truncate, flush, directory flush, creation,
// link, rename and removal of a file. Reads are not counted.
#ifndef KEYEDFILE_FAULT_ENV_H_
#define KEYEDFILE_FAULT_ENV_H_

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "keyedfile/env.h"

namespace kf {

class FaultEnv : public Env {
 public:
  // What a power loss keeps of the writes not yet flushed.
  enum class PowerLoss {
    kDropUnflushed,  // none of them
    kKeepAll,        // all of them, as after a crash of the process alone
    kTear,           // a random mix, sector by sector (seeded)
  };

  FaultEnv();
  ~FaultEnv() override;
  FaultEnv(const FaultEnv&) = delete;
  FaultEnv& operator=(const FaultEnv&) = delete;

  // The n-th counted I/O from now on (1 = the next) fails with `err`. A
  // failed write writes nothing, except with ENOSPC, where it writes the
  // first half of its bytes cut back to a sector boundary of the file (a
  // file system runs out of room a whole block at a time, so a short write
  // never ends inside a sector); a failed flush makes nothing durable.
  void failIoAt(long n, int err);
  // From the n-th counted I/O on (1 = the next), nothing reaches the disk
  // and every call, reads too, fails with EIO.
  void cutPowerAt(long n);
  long ioCount() const { return ioCount_; }
  // Successful flushes of files and of directories so far.
  long fileFlushes() const { return fileFlushes_; }
  long dirFlushes() const { return dirFlushes_; }
  bool powerIsCut() const { return powerCut_; }

  // A new env on a copy of the disk as a power loss now could leave it:
  // its own process id, no locks held, every file flushed.
  std::unique_ptr<FaultEnv> afterPowerLoss(PowerLoss mode, std::uint32_t seed) const;

  // The bytes a reader of `path` would see now; false when there is none.
  bool contents(const std::string& path, std::string* out) const;
  // Puts a file at `path` holding `bytes`, durable at once.
  void setContents(const std::string& path, const std::string& bytes);

  // Env.
  int openFile(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override;
  int removeFile(const std::string& path) override;
  int linkFile(const std::string& from, const std::string& to) override;
  int renameFile(const std::string& from, const std::string& to) override;
  int syncDir(const std::string& dir) override;
  int listDir(const std::string& dir, std::vector<std::string>* names) override;
  int fileIdOf(const std::string& path, FileId* out) override;
  std::uint64_t processId() override { return processId_; }
  void randomBytes(void* buf, std::size_t n) override;

  struct Inode;

 private:
  friend class FaultFile;
  // Counts one I/O and tells whether it may go ahead (0) or fails.
  int beginIo();
  // EIO once the power is cut, else 0.
  int checkPower() const;

  std::uint64_t device_;
  std::uint64_t processId_;
  std::uint64_t nextInode_ = 1;
  std::map<std::string, std::shared_ptr<Inode>> names_;         // as seen now
  std::map<std::string, std::shared_ptr<Inode>> durableNames_;  // as flushed
  long ioCount_ = 0;
  long fileFlushes_ = 0;
  long dirFlushes_ = 0;
  long failAt_ = 0;
  int failErr_ = 0;
  long cutAt_ = 0;
  bool powerCut_ = false;
  std::mt19937 random_;
};

}  // namespace kf

#endif  // KEYEDFILE_FAULT_ENV_H_
