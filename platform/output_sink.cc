/*
 * Writes to a descriptor until it has taken every byte, and drops everything from the first
 * lasting failure on.
 */
#include "platform/output_sink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void FdSink::write(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      written_ += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor that is full: wait until it drains.
      pollfd p{fd_, POLLOUT, 0};
      // What poll reports is not examined: after a hang-up the next write fails and marks the sink
      // broken.
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) broken_ = true;
    } else {
      broken_ = true;
    }
  }
}

}  // namespace platform
