// Env: the one door through which the keyed-file engine reaches the file
// system. The engine never calls the operating system itself, so a test can
// put a simulated disk behind this interface, fail the n-th write or flush,
// or cut the power and look at what a real disk could have kept.
//
// Every call returns an error number: 0 on success, otherwise an errno value
// (EIO, ENOSPC, ENOENT, EEXIST, EWOULDBLOCK, ...). The engine turns these into
// its own statuses; nothing here throws.
#ifndef KEYEDFILE_ENV_H_
#define KEYEDFILE_ENV_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kf {

// What names one file for as long as it exists: the device and inode. Two
// paths (or two opens of one path) name the same file when these agree.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// One open file. Closing (destroying) it releases its lock.
class File {
 public:
  virtual ~File() = default;

  // Reads up to `n` bytes at `offset` into `buf`; `*got` is the number read,
  // less than `n` only at the end of the file.
  virtual int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) = 0;
  // Writes `n` bytes at `offset`. On ENOSPC `*written` tells how many made it.
  virtual int writeAt(std::uint64_t offset, const void* buf, std::size_t n,
                      std::size_t* written) = 0;
  // The current length of the file.
  virtual int size(std::uint64_t* out) = 0;
  // Sets the length of the file (shorter drops the tail, longer adds zeros).
  virtual int truncate(std::uint64_t length) = 0;
  // Makes every write so far and the length durable (fdatasync).
  virtual int sync() = 0;
  // Takes an exclusive lock on the whole file without waiting; EWOULDBLOCK
  // when another open description of the file (any process) holds it. The
  // lock belongs to this File and ends when it is destroyed.
  virtual int lockExclusive() = 0;
  // Device and inode of the open file.
  virtual int identity(FileId* out) = 0;
};

// How openFile treats the path.
enum class OpenMode {
  kExisting,   // the file must exist
  kCreateNew,  // the file must not exist; it is created empty
};

class Env {
 public:
  virtual ~Env() = default;

  // The operating system's file system. Never null, never destroyed.
  static Env* posix();
  // The environment of every KeyedFile made without one of its own: the
  // operating system's, unless setDefault put another in its place. A
  // handle takes the default when it opens or creates a file, so the
  // programs' own handles (made before main) open on whatever a test set.
  static Env* defaultEnv();
  // Makes `env` (not owned; null: the operating system's again) the
  // default. For tests: set it before the files are opened, and put the old
  // one back only once they are closed and dropped.
  static void setDefault(Env* env);

  // Opens `path` for reading and writing.
  virtual int openFile(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) = 0;
  // Removes the name `path`.
  virtual int removeFile(const std::string& path) = 0;
  // Gives the file named `from` the further name `to`, as a hard link does;
  // EEXIST when `to` names a file already. An Env that cannot link names
  // returns ENOSYS (the default).
  virtual int linkFile(const std::string& from, const std::string& to);
  // Gives the file named `from` the name `to` in one step, in place of the
  // file `to` named until then, if any: `to` names the old file or the new
  // one at every instant, never neither, and `from` is gone afterwards. An
  // Env that cannot rename returns ENOSYS (the default).
  virtual int renameFile(const std::string& from, const std::string& to);
  // Makes the creations and removals of names in directory `dir` durable.
  virtual int syncDir(const std::string& dir) = 0;
  // The names (no "." or "..") in directory `dir`.
  virtual int listDir(const std::string& dir, std::vector<std::string>* names) = 0;
  // The identity of the file that `path` names now; ENOENT when none.
  virtual int fileIdOf(const std::string& path, FileId* out) = 0;
  // A number that differs between processes alive at the same time.
  virtual std::uint64_t processId() = 0;
  // Fills `n` bytes with unpredictable data (salts of the commit log).
  virtual void randomBytes(void* buf, std::size_t n) = 0;
};

// A File that hands every call to another one, which it owns. A subclass
// overrides the calls it is about: one that counts flushes, one that leaves
// them out.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> target) : target_(std::move(target)) {}

  int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) override {
    return target_->readAt(offset, buf, n, got);
  }
  int writeAt(std::uint64_t offset, const void* buf, std::size_t n,
              std::size_t* written) override {
    return target_->writeAt(offset, buf, n, written);
  }
  int size(std::uint64_t* out) override { return target_->size(out); }
  int truncate(std::uint64_t length) override { return target_->truncate(length); }
  int sync() override { return target_->sync(); }
  int lockExclusive() override { return target_->lockExclusive(); }
  int identity(FileId* out) override { return target_->identity(out); }

 private:
  std::unique_ptr<File> target_;
};

// An Env that hands every call to another one (not owned), for the same
// use: a subclass overrides what it changes, and wraps the files it opens
// in a FileWrapper of its own when it changes what they do.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}

  Env* target() const { return target_; }

  int openFile(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override {
    return target_->openFile(path, mode, out);
  }
  int removeFile(const std::string& path) override { return target_->removeFile(path); }
  int linkFile(const std::string& from, const std::string& to) override {
    return target_->linkFile(from, to);
  }
  int syncDir(const std::string& dir) override { return target_->syncDir(dir); }
  int listDir(const std::string& dir, std::vector<std::string>* names) override {
    return target_->listDir(dir, names);
  }
  int fileIdOf(const std::string& path, FileId* out) override {
    return target_->fileIdOf(path, out);
  }
  std::uint64_t processId() override { return target_->processId(); }
  void randomBytes(void* buf, std::size_t n) override { target_->randomBytes(buf, n); }

 private:
  Env* target_;
};

// Puts an environment in place of the default for as long as it lives.
class ScopedDefaultEnv {
 public:
  explicit ScopedDefaultEnv(Env* env) : previous_(Env::defaultEnv()) { Env::setDefault(env); }
  ~ScopedDefaultEnv() { Env::setDefault(previous_); }
  ScopedDefaultEnv(const ScopedDefaultEnv&) = delete;
  ScopedDefaultEnv& operator=(const ScopedDefaultEnv&) = delete;

 private:
  Env* previous_;
};

// The directory part of `path` ("." for a bare name) and the last part.
std::string dirOf(const std::string& path);
std::string baseOf(const std::string& path);
// `dir` joined with `name` ("x" for dir "." and name "x").
std::string joinPath(const std::string& dir, const std::string& name);

}  // namespace kf

#endif  // KEYEDFILE_ENV_H_
