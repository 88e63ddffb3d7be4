/*
 * Turns bytes from 128 up into UTF-8 through a table that the first call fills with iconv. The
 * returned view points into that static table, not into a temporary.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <array>
#include <string>

namespace platform {
namespace {

constexpr int kUpperHalf = 128;

std::array<std::string, kUpperHalf> buildTable() {
  std::array<std::string, kUpperHalf> table;
  // Filled first, so a failed open or a byte that does not convert keeps its question mark.
  table.fill("?");
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int i = 0; i < kUpperHalf; ++i) {
    char in = static_cast<char>(kUpperHalf + i);
    char out[8];
    char* inPtr = &in;
    size_t inLeft = 1;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
      table[i].assign(out, static_cast<size_t>(outPtr - out));
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  }
  iconv_close(cd);
  return table;
}

}  // namespace

std::string_view pcByteAsUtf8(unsigned char byte) {
  static const std::array<std::string, kUpperHalf> table = buildTable();
  if (byte < kUpperHalf) return "?";
  // 0xC4 is 196, so it reads entry 68.
  return table[byte - kUpperHalf];
}

}  // namespace platform
