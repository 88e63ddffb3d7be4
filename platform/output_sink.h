// Where the console's bytes finally go. The console layer collects what it
// writes and hands it to one sink at the points where the user must see it;
// tests put a recording sink in place of the terminal to check the exact
// bytes sent.
#ifndef PLATFORM_OUTPUT_SINK_H_
#define PLATFORM_OUTPUT_SINK_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Takes the bytes in order. Never fails: a sink that can no longer
  // deliver drops what it gets.
  virtual void write(std::string_view bytes) = 0;
};

// Writes to a file descriptor, retrying interrupted and partial writes.
// Once the descriptor refuses bytes (the terminal went away) everything
// further is dropped; the next read of the input then ends the run.
class FdSink : public OutputSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;
  // True once a write has failed for a reason other than an interruption.
  bool broken() const { return broken_; }
  // The bytes the descriptor has taken so far.
  std::uint64_t bytesWritten() const { return written_; }

 private:
  int fd_;
  bool broken_ = false;
  std::uint64_t written_ = 0;
};

// Keeps every byte it is given, for byte-level tests.
class RecordingSink : public OutputSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

}  // namespace platform

#endif  // PLATFORM_OUTPUT_SINK_H_
