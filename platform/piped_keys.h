// Test support: console input that comes from a pipe holding a fixed run
// of keys, so a routine that waits for keys can run without a terminal.
// Once the keys are used up the console sees the end of its input.

#ifndef PLATFORM_PIPED_KEYS_H_
#define PLATFORM_PIPED_KEYS_H_

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/console_input.h"

namespace platform {

// Makes the console read `keys` and then the end of input. Returns the
// descriptor it reads from, which the caller may close when done. Ends the
// process if the pipe cannot be made: the callers are test processes that
// cannot go on without it.
inline int feedKeysFromPipe(std::string_view keys) {
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  const auto size = static_cast<ssize_t>(keys.size());
  if (::write(ends[1], keys.data(), keys.size()) != size) std::abort();
  ::close(ends[1]);
  setInputFd(ends[0]);
  return ends[0];
}

}  // namespace platform

#endif  // PLATFORM_PIPED_KEYS_H_
