#include "platform/console_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/console_output.h"
#include "platform/key_decoder.h"
#include "platform/terminal_session.h"

namespace platform {
namespace {

// The descriptor named by the environment for the reports (see
// console_input.h), or -1.
int reportDescriptorFromEnvironment() {
  const char* value = std::getenv(kKeyWaitReportVariable);
  if (value == nullptr || *value == '\0') return -1;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  if (*end != '\0' || n < 0 || n > INT_MAX) return -1;
  return ::fcntl(static_cast<int>(n), F_GETFD) < 0 ? -1 : static_cast<int>(n);
}

std::uint64_t gBytesRead = 0;

void report(char kind) {
  static int fd = reportDescriptorFromEnvironment();
  if (fd < 0) return;
  char message[96];
  const int length = std::snprintf(message, sizeof message, "%c %ld %llu %llu", kind,
                                   static_cast<long>(::getpid()),
                                   static_cast<unsigned long long>(gBytesRead),
                                   static_cast<unsigned long long>(terminalBytesWritten()));
  ssize_t sent;
  do {
    sent = ::send(fd, message, static_cast<size_t>(length), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent != length) fd = -1;  // the harness has gone, or this is no socket
}

// The input descriptor, read in small chunks; the wake-up descriptor of the
// termination signals is watched beside it.
class FdByteSource : public ByteSource {
 public:
  explicit FdByteSource(int fd) : fd_(fd) {}

  int readByte(int timeoutMs) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (terminationRequested()) return kInterrupted;
      if (next_ < filled_) return static_cast<unsigned char>(chunk_[next_++]);
      if (ended_) return kEndOfInput;
      int wait = -1;
      if (timeoutMs >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
      } else {
        report(kKeyWaitReport);  // the caller has flushed what it wrote
      }
      int ready = waitReadable(wait);
      if (ready < 0) continue;  // interrupted: look at the flags again
      if (ready == 0) {
        if (timeoutMs >= 0 && Clock::now() >= deadline) return kTimeout;
        continue;
      }
      fill();
    }
  }

  bool byteReady() override {
    if (terminationRequested() || next_ < filled_ || ended_) return true;
    return waitReadable(0) > 0;
  }

 private:
  // 1 when the input can be read (or has ended), 0 when the time ran out,
  // -1 when a signal or a wake-up came first.
  int waitReadable(int timeoutMs) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    int n = ::poll(fds, count, timeoutMs);
    if (n < 0) {
      if (errno == EINTR) return -1;
      ended_ = true;  // the input cannot be watched: treat it as gone
      return 1;
    }
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
      drainWakeFd();
      return -1;
    }
    if (n == 0) return 0;
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 ? 1 : 0;
  }

  void fill() {
    ssize_t n = ::read(fd_, chunk_, sizeof chunk_);
    if (n > 0) {
      next_ = 0;
      filled_ = static_cast<int>(n);
      gBytesRead += static_cast<std::uint64_t>(n);
      report(kReadReport);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      ended_ = true;  // end of file, or EIO: the terminal is gone
    }
  }

  int fd_;
  char chunk_[256];
  int next_ = 0;
  int filled_ = 0;
  bool ended_ = false;
};

struct InputState {
  explicit InputState(int fd) : source(fd), decoder(source) {}
  FdByteSource source;
  KeyDecoder decoder;
};

std::unique_ptr<InputState>& input() {
  static std::unique_ptr<InputState>* s = new std::unique_ptr<InputState>(
      std::make_unique<InputState>(STDIN_FILENO));
  return *s;
}

void (*gEndOfRunHandler)() = nullptr;
bool gEnding = false;

}  // namespace

void setEndOfRunHandler(void (*handler)()) { gEndOfRunHandler = handler; }

void setInputFd(int fd) { input() = std::make_unique<InputState>(fd); }

void endRunForLostInput() {
  flushOutput();
  if (!gEnding && gEndOfRunHandler != nullptr) {
    gEnding = true;  // a handler that asks for a key again ends below
    gEndOfRunHandler();
  }
  restoreConsole();
  std::exit(1);
}

int readKey() {
  flushOutput();
  int k = input()->decoder.nextKey();
  if (k < 0) endRunForLostInput();
  return k;
}

int keyWaiting() {
  flushOutput();
  if (terminationRequested()) endRunForLostInput();
  return input()->decoder.keyReady() ? 1 : 0;
}

}  // namespace platform
