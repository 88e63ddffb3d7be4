/*
 * Builds fixed-width key parts: text keeps its beginning and gets blanks behind it, digits keep
 * their end and get zeros in front.
 */
#include "records/keys.h"

std::string padKeyText(std::string_view text, int width) {
  if (width <= 0) return {};
  std::string part(text.substr(0, static_cast<std::size_t>(width)));
  part.resize(static_cast<std::size_t>(width), ' ');
  return part;
}

std::string zeroPadNumber(std::string_view digits, int width) {
  if (width <= 0) return {};
  auto w = static_cast<std::size_t>(width);
  if (digits.size() >= w) return std::string(digits.substr(digits.size() - w));
  std::string part(w - digits.size(), '0');
  part.append(digits);
  return part;
}

std::string zeroPadNumber(std::int32_t value, int width) {
  if (value >= 0) return zeroPadNumber(std::to_string(value), width);
  // The magnitude of INT32_MIN does not fit 32 bits; widen first.
  std::string magnitude = std::to_string(-static_cast<std::int64_t>(value));
  // The sign takes one character of the width, so -42 in 6 becomes "-" followed by 00042.
  return "-" + zeroPadNumber(magnitude, width - 1);
}
