// The parts that every key of the suite is built from. Keys are fixed-width
// texts compared byte by byte, so each part has its width: text parts are
// left-justified and blank-padded (a longer text is cut), number parts are
// right-justified and zero-padded, date parts are sort forms YYMMDD
// (dateSortForm in startup/dates.h).
#ifndef RECORDS_KEYS_H_
#define RECORDS_KEYS_H_

#include <cstdint>
#include <string>
#include <string_view>

// The first `width` characters of text, blank-padded to exactly `width`.
std::string padKeyText(std::string_view text, int width);

// A digit text right-justified in `width` characters with leading zeros
// ("1001", 10 gives "0000001001"). A longer text keeps its last `width`
// characters, so the part never grows past its width.
std::string zeroPadNumber(std::string_view digits, int width);
// The decimal text of a number, zero-padded the same way; a negative number
// keeps its "-" in front of the zeros.
std::string zeroPadNumber(std::int32_t value, int width);

#endif  // RECORDS_KEYS_H_
