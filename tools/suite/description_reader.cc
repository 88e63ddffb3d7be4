/*
 * Turns the values of a JSON description into checked texts, amounts, dates, numbers and flags,
 * and keeps the first problem found with the place it was found in. The free functions convert one
 * value and give a reason on failure; the DescriptionReader methods look a field up through
 * member(), convert it and pass the reason to fail(). Callers wrap nested parts in enter() and
 * leave() to name the place. After a failure the field readers return nullopt, so ok() can be
 * tested once after a run of reads. An absent field gives nullopt too, but without a problem.
 */
#include "tools/suite/description_reader.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/dates.h"

namespace {

constexpr const char* kNotAnAmount = "not an amount";
constexpr const char* kTooLarge = "too large (at most 9999999999999.99)";
constexpr const char* kTooManyDecimals = "more than two decimals";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of an amount text without its thousands commas; false when a
// comma is out of place (groups of three after the first group of one to
// three digits).
bool stripThousands(std::string_view digits, std::string& plain) {
  if (digits.find(',') == std::string_view::npos) {
    plain = digits;
    return true;
  }
  // `first` is also the length of the leading group. From there each step of four must land on a
  // comma with three more characters behind it: "1,234,567" passes with commas at 1 and 5, while
  // "1,2345" fails because position 5 holds a digit. Characters other than commas are left for the
  // caller to check.
  std::size_t first = digits.find(',');
  if (first == 0 || first > 3) return false;
  for (std::size_t i = first; i < digits.size(); i += 4) {
    if (digits[i] != ',' || i + 4 > digits.size()) return false;
  }
  plain.clear();
  for (char c : digits) {
    if (c != ',') plain.push_back(c);
  }
  return true;
}

// Cents of an amount text: [-][$]digits[,ddd...][.d[d]], or false.
bool centsFromText(std::string_view text, std::int64_t& cents, std::string& why) {
  // Set up front for the plain format failures below; it stays set on success, so `why` means
  // something only when the result is false.
  why = kNotAnAmount;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // The sign comes before the dollar sign: "-$1,234.5" gives 1234 and "5", so -123450 cents. In
  // "$-5" the minus stays in the whole part and fails the digit check.
  if (i < text.size() && text[i] == '$') ++i;
  std::size_t point = text.find('.', i);
  std::string_view whole = text.substr(i, point == std::string_view::npos ? text.npos : point - i);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // "5." is refused, but ".5" is accepted: its empty whole part counts as 0, giving 50 cents.
  if (point != std::string_view::npos && fraction.empty()) return false;
  if (whole.empty() && fraction.empty()) return false;
  std::string digits;
  if (!stripThousands(whole, digits)) return false;
  for (char c : digits) {
    if (!isDigit(c)) return false;
  }
  for (char c : fraction) {
    if (!isDigit(c)) return false;
  }
  if (fraction.size() > 2) {
    why = kTooManyDecimals;
    return false;
  }
  // More digits than the limit has cannot fit; the check keeps the sum
  // below from overflowing.
  if (digits.size() > 13) {
    why = kTooLarge;
    return false;
  }
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  std::int64_t hundredths = 0;
  if (!fraction.empty()) {
    // A single decimal means tenths, so "5" is 50 cents and "05" is 5.
    hundredths = (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
  }
  cents = value * 100 + hundredths;
  if (negative) cents = -cents;
  return true;
}

// Cents of a JSON number, or false. Numbers far beyond the limit are
// refused before they are scaled, so nothing overflows; the limit itself is
// the caller's check.
bool centsFromNumber(const Json& value, std::int64_t& cents, std::string& why) {
  constexpr std::int64_t kFarBeyond = 100'000'000'000'000LL;
  // Tested before the signed case, because is_number_integer() is true for unsigned values as well
  // and a very large one would turn negative when read as int64_t.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(kFarBeyond)) {
      why = kTooLarge;
      return false;
    }
    cents = static_cast<std::int64_t>(value.get<std::uint64_t>()) * 100;
    return true;
  }
  if (value.is_number_integer()) {
    std::int64_t whole = value.get<std::int64_t>();
    if (whole > kFarBeyond || whole < -kFarBeyond) {
      why = kTooLarge;
      return false;
    }
    cents = whole * 100;
    return true;
  }
  double amount = value.get<double>();
  // The isfinite test is needed for NaN, which compares false with the bound and would otherwise
  // reach the cast to an integer.
  if (!std::isfinite(amount) || std::fabs(amount) > static_cast<double>(kFarBeyond)) {
    why = kTooLarge;
    return false;
  }
  // Binary fractions carry noise far below a cent (growing with the
  // amount); more than that is a third decimal.
  double scaled = amount * 100;
  double rounded = std::round(scaled);
  // For 1.1 the scaled value is 110.00000000000001, close enough to 110 to pass; for 1.005 it is
  // about 100.5, far from a whole cent, and is refused. The relative term takes over once the
  // scaled value passes 1e11.
  if (std::fabs(scaled - rounded) > std::max(1e-4, std::fabs(scaled) * 1e-15)) {
    why = kTooManyDecimals;
    return false;
  }
  cents = static_cast<std::int64_t>(rounded);
  return true;
}

// The decimal text of a JSON number of at least 0: whole numbers without a
// point, others in their shortest exact form.
bool numberText(const Json& value, std::string& text) {
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    text = std::to_string(value.get<std::uint64_t>());
    return true;
  }
  if (!value.is_number_float()) return false;
  double number = value.get<double>();
  if (!std::isfinite(number) || number < 0) return false;
  char buffer[64];
  // Fixed format keeps exponents out of the text. A number whose digits do not fit the buffer,
  // such as 1e300, makes to_chars report an error and is refused.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
  if (result.ec != std::errc()) return false;
  text.assign(buffer, result.ptr);
  return true;
}

// True for a text of digits with at most one point among them.
bool isDecimalText(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (isDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is required, so "" and "." are refused while "5." and ".5" pass.
  return digit;
}

}  // namespace

bool amountFromJson(const Json& value, std::string& text, std::string& why) {
  std::int64_t cents = 0;
  if (value.is_number()) {
    if (!centsFromNumber(value, cents, why)) return false;
  } else if (value.is_string()) {
    if (!centsFromText(value.get_ref<const std::string&>(), cents, why)) return false;
  } else {
    why = kNotAnAmount;
    return false;
  }
  // The converters' own guards only prevent overflow; this is the real limit, the same for both
  // signs and for both number and text input.
  if (cents > kMaxAmountCents || cents < -kMaxAmountCents) {
    why = kTooLarge;
    return false;
  }
  text = centsToText(cents);
  return true;
}

bool dateFromJson(const Json& value, std::string& date, std::string& why) {
  why = "not a date (MM/DD/YY or MMDDYY)";
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  std::string digits;
  // Both forms end as six digits: "03/15/24" becomes "031524". Only the slashes and the length are
  // checked here; the rest is left to isValidDate.
  if (text.size() == 8 && text[2] == '/' && text[5] == '/') {
    digits = text.substr(0, 2) + text.substr(3, 2) + text.substr(6, 2);
  } else if (text.size() == 6) {
    digits = text;
  } else {
    return false;
  }
  if (isValidDate(digits) != 1) return false;
  date = digits;
  return true;
}

std::string fieldLabel(std::string_view name) {
  std::string label = "field \"";
  label += name;
  label += '"';
  return label;
}

void DescriptionReader::fail(std::string_view what) {
  // The first problem wins; later calls change nothing, so follow-on errors cannot hide the cause.
  if (!ok()) return;
  // Places are written from the outermost inwards: with "a" and "b" entered, the message reads "a:
  // b: " and then `what`.
  for (const std::string& place : places_) {
    problem_ += place;
    problem_ += ": ";
  }
  problem_ += what;
  if (problem_.empty()) problem_ = "invalid description";
}

void DescriptionReader::failField(std::string_view name, std::string_view what) {
  fail(fieldLabel(name) + ": " + std::string(what));
}

// Each enter() needs a matching leave() on every way out, or later problems would be reported
// under the wrong place.
void DescriptionReader::enter(std::string place) { places_.push_back(std::move(place)); }

void DescriptionReader::leave() {
  if (!places_.empty()) places_.pop_back();
}

const Json* DescriptionReader::member(const Json& object, std::string_view name) {
  // A null field counts as absent, and so does a field of something that is not an object;
  // expectObject() is what reports the latter. The pointer returned points into `object` and must
  // not outlive it.
  if (!object.is_object()) return nullptr;
  auto found = object.find(std::string(name));
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> DescriptionReader::textValue(const Json& value, std::string_view label,
                                                        int maxLength) {
  if (!ok()) return std::nullopt;
  if (!value.is_string()) {
    fail(std::string(label) + ": not a text" +
         (value.is_number() ? " (write it in quotes: \"" + value.dump() + "\")" : ""));
    return std::nullopt;
  }
  std::string text = value.get<std::string>();
  for (char c : text) {
    // Bytes of non-ASCII text fail whether char is signed (they are negative) or unsigned (they
    // are above '~'). What remains has one byte per character, so the size below is the length in
    // characters.
    if (c < ' ' || c > '~') {
      fail(std::string(label) + ": only printable ASCII characters are allowed");
      return std::nullopt;
    }
  }
  if (static_cast<int>(text.size()) > maxLength) {
    fail(std::string(label) + ": longer than " + std::to_string(maxLength) + " characters");
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> DescriptionReader::amountValue(const Json& value,
                                                          std::string_view label) {
  if (!ok()) return std::nullopt;
  std::string text;
  std::string why;
  if (!amountFromJson(value, text, why)) {
    fail(std::string(label) + ": " + why);
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> DescriptionReader::text(const Json& object, std::string_view name,
                                                   int maxLength) {
  const Json* value = member(object, name);
  if (value == nullptr) return std::nullopt;
  return textValue(*value, fieldLabel(name), maxLength);
}

std::optional<std::string> DescriptionReader::keyText(const Json& object, std::string_view name,
                                                      int maxLength) {
  std::optional<std::string> value = text(object, name, maxLength);
  if (!value) return value;
  // Must come before the blank test, since front() and back() are undefined on an empty string.
  // Blanks inside the text are allowed.
  if (value->empty()) {
    failField(name, "must not be empty");
    return std::nullopt;
  }
  if (value->front() == ' ' || value->back() == ' ') {
    failField(name, "must not begin or end with a blank");
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> DescriptionReader::amount(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  if (value == nullptr) return std::nullopt;
  return amountValue(*value, fieldLabel(name));
}

std::optional<std::string> DescriptionReader::date(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  if (value == nullptr || !ok()) return std::nullopt;
  std::string date;
  std::string why;
  if (!dateFromJson(*value, date, why)) {
    failField(name, why);
    return std::nullopt;
  }
  return date;
}

std::optional<std::string> DescriptionReader::number(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  if (value == nullptr || !ok()) return std::nullopt;
  std::string text;
  // A decimal text is kept exactly as written, so "007.50" keeps its zeros. Any other text falls
  // through to numberText, which refuses it as not a number.
  if (value->is_string() && isDecimalText(value->get_ref<const std::string&>())) {
    text = value->get<std::string>();
  } else if (!numberText(*value, text)) {
    failField(name, "not a number of at least 0");
    return std::nullopt;
  }
  // The point counts towards the 20 characters. The largest unsigned 64-bit integer has 20 digits,
  // so whole JSON numbers fit.
  if (text.size() > 20) {
    failField(name, "longer than 20 digits");
    return std::nullopt;
  }
  return text;
}

std::optional<std::int64_t> DescriptionReader::integer(const Json& object, std::string_view name,
                                                       std::int64_t low, std::int64_t high) {
  const Json* value = member(object, name);
  if (value == nullptr || !ok()) return std::nullopt;
  // Values above the signed range must be stopped before the int64_t read, where they could wrap
  // to a number inside the limits. Fractional types are refused even when whole, such as 3.0.
  bool fits = value->is_number_integer() && !(value->is_number_unsigned() &&
                                              value->get<std::uint64_t>() > 9000000000000000000ULL);
  if (fits) {
    std::int64_t number = value->get<std::int64_t>();
    if (number >= low && number <= high) return number;
  }
  failField(name, "not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return std::nullopt;
}

std::optional<bool> DescriptionReader::flag(const Json& object, std::string_view name) {
  const Json* value = member(object, name);
  if (value == nullptr || !ok()) return std::nullopt;
  // 0, 1 and "true" are refused. The result has three states: test the optional for presence
  // before reading its value, as a present false is not an absent flag.
  if (!value->is_boolean()) {
    failField(name, "not true or false");
    return std::nullopt;
  }
  return value->get<bool>();
}

bool DescriptionReader::expectObject(const Json& value, std::string_view label) {
  if (!ok()) return false;
  if (value.is_object()) return true;
  fail(std::string(label) + ": not an object ({...})");
  return false;
}

bool DescriptionReader::expectArray(const Json& object, std::string_view name) {
  if (!ok()) return false;
  const Json* value = member(object, name);
  // An absent list is acceptable, so true does not mean the list exists; callers still need to
  // check member() before going through it.
  if (value == nullptr || value->is_array()) return true;
  failField(name, "not a list ([...])");
  return false;
}

void DescriptionReader::checkKnown(const Json& object, const std::vector<std::string_view>& known) {
  // Without this check a misspelt optional field would pass unnoticed, because member() treats it
  // as absent. A value that is not an object is passed over here.
  if (!ok() || !object.is_object()) return;
  for (auto it = object.begin(); it != object.end(); ++it) {
    // The comment field is accepted in any object without being listed by the caller.
    bool listed = it.key() == kCommentName;
    for (std::string_view name : known) listed = listed || it.key() == name;
    if (!listed) {
      fail("unknown " + fieldLabel(it.key()));
      return;
    }
  }
}
