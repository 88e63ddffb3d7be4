// The PC character set of the programs' texts and data files, and how its
// upper half is shown on a terminal whose locale is UTF-8.
#ifndef PLATFORM_CODEPAGE_H_
#define PLATFORM_CODEPAGE_H_

#include <string_view>

namespace platform {

// The UTF-8 form of a PC character set byte 128 to 255 (0xC4 is U+2500, the
// horizontal box line). The table is built once, through iconv; a byte that
// cannot be converted is shown as "?". Any other byte gives "?".
std::string_view pcByteAsUtf8(unsigned char byte);

}  // namespace platform

#endif  // PLATFORM_CODEPAGE_H_
