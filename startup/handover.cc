/*
 * Reads single text entries of the hand-over file through gChainFile: the find fills a zeroed
 * buffer, its status is screened, and only an exact match is turned into a string.
 */
#include "startup/handover.h"

#include <cstring>
#include <vector>

#include "records/run_state.h"
#include "startup/run_end.h"

// A zero or negative count gives an empty string; five bytes holding OAKS and its terminator give
// the four letters.
std::string copiedText(const char* buffer, int copied) {
  const size_t size = copied > 0 ? static_cast<size_t>(copied) : 0;
  const void* end = std::memchr(buffer, '\0', size);
  return std::string(buffer, end == nullptr ? size
                                            : static_cast<size_t>(static_cast<const char*>(end) -
                                                                  buffer));
}

std::string readHandOverEntry(std::string_view key, int size, bool* found) {
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  const kf::Status s = gChainFile.find(kHandOverIndex, key, 0, buffer.data(), size);
  endRunUnlessFoundOrAbsent(s, "locating hand-over entry", "Entry", key, kChainFileName);
  *found = s == kf::kOk;
  return *found ? copiedText(buffer.data(), gChainFile.bytesRead()) : std::string();
}

// Statuses are compared as numbers: -1 and above return, -3 returns by name, and any other
// negative value is reported.
void endRunUnlessFoundOrAbsent(kf::Status status, std::string_view step, std::string_view keyName,
                               std::string_view key, std::string_view file) {
  // Found (0), another key or id (1, 2), not there (-1), or a file that did
  // not open (-3), which the start-up takes for a file without entries.
  if (status >= kf::kNotFound || status == kf::kNotOpen) return;
  reportFileError(step, keyName, key, status, file);
}
