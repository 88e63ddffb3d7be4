// A keyed file held open by another process, for the tests of what must
// refuse a file in use.
#ifndef KEYEDFILE_HELD_FILE_TEST_SUPPORT_H_
#define KEYEDFILE_HELD_FILE_TEST_SUPPORT_H_

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "keyedfile/keyed_file.h"

namespace kf::testing {

// Forks a child that opens the file and keeps it open until the object
// goes; the constructor returns once the child has it open (held()) or
// has failed to.
class HeldByAnotherProcess {
 public:
  explicit HeldByAnotherProcess(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      KeyedFile file;
      const char opened = file.open(path) == kOk ? 'y' : 'n';
      char go = 0;
      if (::write(ready[1], &opened, 1) != 1 || ::read(release_[0], &go, 1) != 1) _exit(1);
      _exit(0);  // without folding or closing anything of the parent's
    }
    char opened = 0;
    held_ = child_ > 0 && ::read(ready[0], &opened, 1) == 1 && opened == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~HeldByAnotherProcess() {
    if (child_ <= 0) return;
    if (::write(release_[1], "x", 1) != 1) return;
    int status = 0;
    ::waitpid(child_, &status, 0);
    ::close(release_[0]);
    ::close(release_[1]);
  }
  HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
  HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

  bool held() const { return held_; }

 private:
  int release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool held_ = false;
};

}  // namespace kf::testing

#endif  // KEYEDFILE_HELD_FILE_TEST_SUPPORT_H_
