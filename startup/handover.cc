#include "startup/handover.h"

#include <cstring>
#include <vector>

#include "records/run_state.h"

std::string copiedText(const char* buffer, int copied) {
  const size_t size = copied > 0 ? static_cast<size_t>(copied) : 0;
  const void* end = std::memchr(buffer, '\0', size);
  return std::string(buffer, end == nullptr ? size
                                            : static_cast<size_t>(static_cast<const char*>(end) -
                                                                  buffer));
}

std::string readHandOverEntry(std::string_view key, int size, bool* found) {
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  *found = gChainFile.find(kHandOverIndex, key, 0, buffer.data(), size) == kf::kOk;
  return *found ? copiedText(buffer.data(), gChainFile.bytesRead()) : std::string();
}
