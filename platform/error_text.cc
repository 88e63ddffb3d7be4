/*
 * Lowers only a leading ASCII capital of the strerror text; an empty text passes unchanged.
 */
#include "platform/error_text.h"

#include <cstring>

namespace platform {

std::string errorText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

}  // namespace platform
