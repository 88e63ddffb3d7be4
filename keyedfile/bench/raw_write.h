// The physical limit of a durable commit, for the benchmarks to measure
// against: writing 1 KiB in place into a preallocated file and calling
// fdatasync.
#ifndef KEYEDFILE_BENCH_RAW_WRITE_H_
#define KEYEDFILE_BENCH_RAW_WRITE_H_

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace bench {

class RawWriter {
 public:
  static constexpr int kBlock = 1024;
  static constexpr int kBlocks = 1024;  // the file: 1 MiB, written round robin

  RawWriter() = default;
  RawWriter(const RawWriter&) = delete;
  RawWriter& operator=(const RawWriter&) = delete;
  ~RawWriter() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Makes the file at `path`, written whole and flushed.
  bool open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd_ < 0) return false;
    std::vector<char> block(kBlock, 'x');
    for (int i = 0; i < kBlocks; ++i) {
      if (::pwrite(fd_, block.data(), kBlock, static_cast<off_t>(i) * kBlock) != kBlock) return false;
    }
    return ::fsync(fd_) == 0;
  }
  // Writes the next block in place and calls fdatasync.
  bool write() {
    const off_t offset = static_cast<off_t>(next_++ % kBlocks) * kBlock;
    return ::pwrite(fd_, block_, kBlock, offset) == kBlock && ::fdatasync(fd_) == 0;
  }

 private:
  int fd_ = -1;
  long next_ = 0;
  char block_[kBlock] = {'r'};
};

}  // namespace bench

#endif  // KEYEDFILE_BENCH_RAW_WRITE_H_
