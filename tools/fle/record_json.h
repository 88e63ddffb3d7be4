// The JSON form of keyed-file entries, as `fle dump --json` writes it and
// `fle load` reads it:
//
//   [
//   {
//   "index": 1,
//   "key": "CURPROP",
//   "id": 0,
//   "data": "4d41504c4500"
//   },
//   ...
//   ]
//
// The key string holds one character per key byte, each the code point of
// the byte's value (so bytes 128 to 255 stand for U+0080 to U+00FF); data is
// the record's bytes in lower-case hex. For loading, an object may give
// "fields": ["a", "b"] instead of "data": each field's characters (code
// points 0 to 255, as for the key) followed by one zero byte.
#ifndef TOOLS_FLE_RECORD_JSON_H_
#define TOOLS_FLE_RECORD_JSON_H_

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace fle {

// One entry of a keyed file: what a walk reads and what a load adds.
struct Entry {
  int index = 0;
  std::string key;  // bytes
  std::int32_t id = 0;
  std::string data;  // bytes
};

// Writes the bytes in double quotes: '"' and '\' escaped with a backslash,
// printable ASCII as it is, every other byte as hexPrefix and two lower-case
// hex digits.
void appendQuotedBytes(std::string& out, std::string_view bytes, std::string_view hexPrefix);
// The JSON string literal whose characters are the code points of the
// bytes: appendQuotedBytes with the prefix \u00.
void appendJsonByteString(std::string& out, std::string_view bytes);
// The object of one entry in the dump form, without a separator after it.
void appendEntryJson(std::string& out, const Entry& entry);
// Lower-case hex of the bytes.
std::string toHex(std::string_view bytes);

// The bytes of a string read from JSON (UTF-8) whose code points are 0 to
// 255. False, with a message in error, for a larger code point.
bool bytesFromJsonString(const std::string& utf8, std::string& bytes, std::string& error);

// The entry that an object of the load form describes. False, with a
// message in error, when the object is not of that form: index, key and id
// are required; exactly one of "data" (even-length hex) and "fields" (an
// array of strings). Limits of the keyed file are left to the file.
bool entryFromJson(const nlohmann::json& object, Entry& entry, std::string& error);

}  // namespace fle

#endif  // TOOLS_FLE_RECORD_JSON_H_
