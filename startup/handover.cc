#include "startup/handover.h"

#include <cstring>
#include <vector>

#include "startup/chain_state.h"

std::string readHandOverEntry(std::string_view key, int size, bool* found) {
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  Status s = gChainFile.find(kHandOverIndex, key, 0, buffer.data(), size);
  *found = s == kfstatus::kOk;
  if (!*found) return "";
  const size_t copied = static_cast<size_t>(gChainFile.bytesRead());
  const void* end = std::memchr(buffer.data(), '\0', copied);
  const size_t length = end == nullptr ? copied : static_cast<size_t>(
                                                      static_cast<const char*>(end) - buffer.data());
  return std::string(buffer.data(), length);
}
