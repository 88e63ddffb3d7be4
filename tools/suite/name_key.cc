/*
 * Builds a fixed nine-character key from the surname part of a name and one letter after the
 * comma.
 */
#include "tools/suite/name_key.h"

#include <algorithm>

namespace {

constexpr std::size_t kNameKeyWidth = 9;

}  // namespace

std::string nameKey(std::string_view name) {
  std::string key(kNameKeyWidth, ' ');
  std::size_t comma = name.find(',');
  std::size_t copied = comma < kNameKeyWidth ? comma : std::min(name.size(), kNameKeyWidth);
  key.replace(0, copied, name.substr(0, copied));
  // "LEE,J" has nothing two places after its comma, so its key stays "LEE" and six blanks.
  if (comma != std::string_view::npos && name.size() > comma + 2) {
    key[kNameKeyWidth - 1] = name[comma + 2];
  }
  return key;
}
