// The counting environment: the posix one, with each successful flush of a
// file or of a directory counted on the way through.
#include "disburse/bench/counting.h"

#include <utility>

#include "keyedfile/keyed_file.h"

namespace {

class CountingFile : public kf::FileWrapper {
 public:
  CountingFile(std::unique_ptr<kf::File> target, long* flushes)
      : FileWrapper(std::move(target)), flushes_(flushes) {}
  int sync() override {
    const int err = FileWrapper::sync();
    if (err == 0) ++*flushes_;
    return err;
  }

 private:
  long* flushes_;
};

}  // namespace

CountingEnv::CountingEnv() : EnvWrapper(posix()) {}

int CountingEnv::openFile(const std::string& path, kf::OpenMode mode,
                          std::unique_ptr<kf::File>* out) {
  std::unique_ptr<kf::File> file;
  const int err = target()->openFile(path, mode, &file);
  if (err == 0) *out = std::make_unique<CountingFile>(std::move(file), &fileFlushes_);
  return err;
}

int CountingEnv::syncDir(const std::string& dir) {
  const int err = target()->syncDir(dir);
  if (err == 0) ++directoryFlushes_;
  return err;
}

DiskCounts CountingEnv::counts() const {
  return {fileFlushes_, directoryFlushes_, static_cast<long>(kf::changeCount() - changesAtReset_)};
}

void CountingEnv::reset() {
  fileFlushes_ = 0;
  directoryFlushes_ = 0;
  changesAtReset_ = kf::changeCount();
}

CountingEnv& countingEnv() {
  static CountingEnv* env = [] {
    auto* made = new CountingEnv;  // never destroyed: the exit hook may still fold files
    kf::Env::setDefault(made);
    return made;
  }();
  return *env;
}
