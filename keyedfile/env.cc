// The operating system's Env: plain POSIX calls, retried on EINTR.
#include "keyedfile/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace kf {

namespace {

// Guarantees that a failed call never returns 0, which callers would take for success.
int errnoOr(int fallback) { return errno != 0 ? errno : fallback; }

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  // A copy would hold the same descriptor, and the second destructor would close a number that may
  // already belong to another file.
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Repeats pread until `n` bytes are in or the file ends. Reading 1024 bytes at offset 2048 of a
  // 2560-byte file gets 512, then 0, and returns success with `*got` = 512.
  int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) override {
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        *got = done;
        return errnoOr(EIO);
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    *got = done;
    return 0;
  }

  int writeAt(std::uint64_t offset, const void* buf, std::size_t n,
              std::size_t* written) override {
    const auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
      ssize_t w = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0 && errno == EINTR) continue;
      // A write that takes nothing without an error is treated as a full disk, since repeating it
      // could loop for ever. `*written` is set on this path too, so the caller knows how much got
      // through.
      if (w <= 0) {
        *written = done;
        return w < 0 ? errnoOr(EIO) : ENOSPC;
      }
      done += static_cast<std::size_t>(w);
    }
    *written = done;
    return 0;
  }

  int size(std::uint64_t* out) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errnoOr(EIO);
    *out = static_cast<std::uint64_t>(st.st_size);
    return 0;
  }

  int truncate(std::uint64_t length) override {
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      if (errno != EINTR) return errnoOr(EIO);
    }
    return 0;
  }

  int sync() override {
    // Only an interrupted call is repeated. Other errors go to the caller at once, because a later
    // fdatasync can succeed although the failed data never reached the disk.
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) return errnoOr(EIO);
    }
    return 0;
  }

  // flock locks belong to the open file description, so unlike fcntl record
  // locks they survive the closing of another descriptor of the same file.
  int lockExclusive() override {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      return errno == EWOULDBLOCK ? EWOULDBLOCK : errnoOr(EIO);
    }
    return 0;
  }

  int identity(FileId* out) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errnoOr(EIO);
    out->device = static_cast<std::uint64_t>(st.st_dev);
    out->inode = static_cast<std::uint64_t>(st.st_ino);
    return 0;
  }

 private:
  int fd_;
};

class PosixEnv : public Env {
 public:
  int openFile(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override {
    // O_CLOEXEC keeps the descriptor out of programs started by exec. An inherited one would share
    // the open file description and hold its flock after this process closed the file.
    int flags = O_RDWR | O_CLOEXEC;
    // With O_EXCL the check for an existing name and the creation are one step, so two processes
    // cannot both create the file.
    if (mode == OpenMode::kCreateNew) flags |= O_CREAT | O_EXCL;
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errnoOr(EIO);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      // The error is saved before close, which may change errno. Until PosixFile takes the
      // descriptor over, each early return has to close it.
      int err = errnoOr(EIO);
      ::close(fd);
      return err;
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    *out = std::make_unique<PosixFile>(fd);
    return 0;
  }

  int removeFile(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errnoOr(EIO);
  }

  int linkFile(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errnoOr(EIO);
  }

  int renameFile(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errnoOr(EIO);
  }

  int syncDir(const std::string& dir) override {
    // A directory can be opened only for reading, which is enough for fsync. O_DIRECTORY refuses a
    // path that names something else.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errnoOr(EIO);
    int err = 0;
    while (::fsync(fd) != 0) {
      if (errno == EINTR) continue;
      err = errnoOr(EIO);
      break;
    }
    ::close(fd);
    return err;
  }

  int listDir(const std::string& dir, std::vector<std::string>* names) override {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return errnoOr(EIO);
    names->clear();
    // readdir returns null both at the end and on an error, and only errno tells them apart. It
    // must therefore be 0 before each call, also after the loop body, which may have changed it.
    errno = 0;
    while (struct dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        names->emplace_back(e->d_name);
      }
      errno = 0;
    }
    // Saved before closedir can overwrite it. On an error `names` holds the entries read up to
    // then.
    int err = errno;
    ::closedir(d);
    return err;
  }

  int fileIdOf(const std::string& path, FileId* out) override {
    struct stat st;
    // stat follows symbolic links as open does, so the result can be compared with the identity of
    // a file opened by the same path.
    if (::stat(path.c_str(), &st) != 0) return errnoOr(EIO);
    out->device = static_cast<std::uint64_t>(st.st_dev);
    out->inode = static_cast<std::uint64_t>(st.st_ino);
    return 0;
  }

  std::uint64_t processId() override { return static_cast<std::uint64_t>(::getpid()); }

  void randomBytes(void* buf, std::size_t n) override {
    std::random_device device;
    auto* p = static_cast<unsigned char*>(buf);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(device());
  }
};

}  // namespace

// Not pure virtual, so an Env without links needs no code of its own, and callers can tell ENOSYS
// from a real failure and take another way.
int Env::linkFile(const std::string&, const std::string&) { return ENOSYS; }

int Env::renameFile(const std::string&, const std::string&) { return ENOSYS; }

Env* Env::posix() {
  static PosixEnv* env = new PosixEnv;  // never destroyed: used from atexit hooks
  return env;
}

namespace {
// Initialized to null before any constructor runs, so code that runs before main can already ask
// for the default.
Env* gDefaultEnv = nullptr;  // null: the operating system's
}  // namespace

Env* Env::defaultEnv() { return gDefaultEnv != nullptr ? gDefaultEnv : posix(); }

void Env::setDefault(Env* env) { gDefaultEnv = env; }

// "a/b.fle" gives "a", "/b.fle" gives "/" and a bare "b.fle" gives ".", so the result can be
// passed to syncDir or listDir in each case.
std::string dirOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  // Leaving out "." means that joining the dirOf and baseOf of a bare name gives that same name
  // again. A directory ending in a slash, such as "/", gets no second one.
  if (dir == ".") return name;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace kf
