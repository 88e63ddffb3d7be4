/*
 * Converts keyed-file entries to JSON text and back. Writing appends text straight to a string,
 * while reading starts from an object that nlohmann::json has already parsed. Keys pass through a
 * mapping of one byte to one code point, so arbitrary bytes survive the round trip, and data
 * passes through hex. The functions share no state: each reader reports failure by returning false
 * with a message in error, to which the caller may add the member's name. After a failure the
 * output may be partly filled and must not be used.
 */
#include "tools/fle/record_json.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace fle {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Gives 0 to 15 for a digit of either case and -1 for anything else, which fromHex tests before
// combining digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each pair of digits makes one byte, high half first: "4d" gives 4 * 16 + 13 = 77. The even
// length checked first is what keeps hex[i + 1] inside the string. An empty string gives no bytes
// and succeeds.
bool fromHex(const std::string& hex, std::string& bytes, std::string& error) {
  if (hex.size() % 2 != 0) {
    error = "\"data\" must have an even number of hex digits";
    return false;
  }
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = hexValue(hex[i]);
    int low = hexValue(hex[i + 1]);
    if (high < 0 || low < 0) {
      error = "\"data\" holds a character that is no hex digit";
      return false;
    }
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// Reads an integer member into value; false with a message when it is
// missing, not an integer or outside [low, high].
bool readInteger(const nlohmann::json& object, const char* name, std::int64_t low,
                 std::int64_t high, std::int64_t& value, std::string& error) {
  auto it = object.find(name);
  if (it == object.end()) {
    error = std::string("missing \"") + name + "\"";
    return false;
  }
  bool inRange = false;
  // The parser stores non-negative integers as unsigned and negative ones as signed, so both kinds
  // are handled. A number written as 1.0 is neither, and gets the range message.
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    // The comparison is made unsigned, before the cast, so a number above the int64 range cannot
    // wrap to a negative one. This relies on high not being negative.
    value = u <= static_cast<std::uint64_t>(high) ? static_cast<std::int64_t>(u) : high;
    inRange = u <= static_cast<std::uint64_t>(high) && value >= low;
  } else if (it->is_number_integer()) {
    value = it->get<std::int64_t>();
    inRange = value >= low && value <= high;
  }
  if (!inRange) {
    error = std::string("\"") + name + "\" must be an integer from " + std::to_string(low) +
            " to " + std::to_string(high);
  }
  return inRange;
}

}  // namespace

void appendQuotedBytes(std::string& out, std::string_view bytes, std::string_view hexPrefix) {
  out.push_back('"');
  for (char c : bytes) {
    // Plain char may be signed; without the cast a byte such as 0xe9 could be negative, and its
    // shifted value would index outside kHexDigits.
    auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte >= 0x20 && byte < 0x7f) {
      out.push_back(c);
    } else {
      out.append(hexPrefix);
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0xf]);
    }
  }
  out.push_back('"');
}

void appendJsonByteString(std::string& out, std::string_view bytes) {
  appendQuotedBytes(out, bytes, "\\u00");
}

std::string toHex(std::string_view bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    hex.push_back(kHexDigits[byte >> 4]);
    hex.push_back(kHexDigits[byte & 0xf]);
  }
  return hex;
}

void appendEntryJson(std::string& out, const Entry& entry) {
  out.append("{\n\"index\": ").append(std::to_string(entry.index));
  out.append(",\n\"key\": ");
  appendJsonByteString(out, entry.key);
  out.append(",\n\"id\": ").append(std::to_string(entry.id));
  out.append(",\n\"data\": \"").append(toHex(entry.data)).append("\"\n}");
}

bool bytesFromJsonString(const std::string& utf8, std::string& bytes, std::string& error) {
  // The parser has checked the UTF-8; only one- and two-byte sequences can
  // hold code points up to 255.
  bytes.clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes.push_back(static_cast<char>(lead));
    } else if ((lead == 0xc2 || lead == 0xc3) && i + 1 < utf8.size()) {
      auto trail = static_cast<unsigned char>(utf8[++i]);
      // The lead gives the top two bits and the trail the low six: 0xc3 0xa9 gives (3 << 6) | 0x29
      // = 0xe9. Leads 0xc2 and 0xc3 thus cover 128 to 255.
      bytes.push_back(static_cast<char>(((lead & 0x1f) << 6) | (trail & 0x3f)));
    } else {
      error = "a character above U+00FF stands for no byte";
      return false;
    }
  }
  return true;
}

bool entryFromJson(const nlohmann::json& object, Entry& entry, std::string& error) {
  if (!object.is_object()) {
    error = "a record must be a JSON object";
    return false;
  }
  std::int64_t value = 0;
  if (!readInteger(object, "index", 1, 20, value, error)) return false;
  entry.index = static_cast<int>(value);
  // The bounds are those of int32, negative ids included, so the cast below loses nothing.
  if (!readInteger(object, "id", std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), value, error)) return false;
  entry.id = static_cast<std::int32_t>(value);

  auto key = object.find("key");
  if (key == object.end() || !key->is_string()) {
    error = "\"key\" must be a string";
    return false;
  }
  if (!bytesFromJsonString(key->get_ref<const std::string&>(), entry.key, error)) {
    error = "\"key\": " + error;
    return false;
  }

  auto data = object.find("data");
  auto fields = object.find("fields");
  // The two sides are equal when both members are missing or both are present, and either case is
  // refused.
  if ((data == object.end()) == (fields == object.end())) {
    error = "a record needs exactly one of \"data\" and \"fields\"";
    return false;
  }
  if (data != object.end()) {
    if (!data->is_string()) {
      error = "\"data\" must be a string of hex digits";
      return false;
    }
    return fromHex(data->get_ref<const std::string&>(), entry.data, error);
  }
  if (!fields->is_array()) {
    error = "\"fields\" must be an array of strings";
    return false;
  }
  entry.data.clear();
  for (const nlohmann::json& field : *fields) {
    std::string bytes;
    if (!field.is_string()) {
      error = "\"fields\" must be an array of strings";
      return false;
    }
    if (!bytesFromJsonString(field.get_ref<const std::string&>(), bytes, error)) {
      error = "\"fields\": " + error;
      return false;
    }
    // The zero byte follows the last field too: ["a", "b"] gives 61 00 62 00, and an empty array
    // gives empty data.
    entry.data.append(bytes).push_back('\0');
  }
  return true;
}

}  // namespace fle
