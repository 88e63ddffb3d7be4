// Reading a company description: typed values taken out of the JSON with a
// message for the first thing that is wrong, naming where it is ("group a:
// property MAPLE: tenant 3 (SMITH, JOHN): field "balance": not an amount").
//
// After the first problem every further read returns nothing and records
// nothing, so a caller can read a whole record and look at ok() once.
#ifndef TOOLS_SUITE_DESCRIPTION_READER_H_
#define TOOLS_SUITE_DESCRIPTION_READER_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/numbers.h"

using Json = nlohmann::ordered_json;

// The member that any object of a description may hold for its reader.
inline constexpr std::string_view kCommentName = "comment";

// The largest amount the programs read back exactly (records/numbers.h).
inline constexpr std::int64_t kMaxAmountCents = kMaxCents;

// Two-decimal amount text from a JSON number or a text such as "1,250.00",
// "-275.5" or "$50"; false with the reason in `why` otherwise.
bool amountFromJson(const Json& value, std::string& text, std::string& why);
// MMDDYY from "MM/DD/YY" or "MMDDYY" naming a real calendar date.
bool dateFromJson(const Json& value, std::string& date, std::string& why);

class DescriptionReader {
 public:
  bool ok() const { return problem_.empty(); }
  // The first problem with its place, or empty.
  const std::string& problem() const { return problem_; }

  // Records `what` at the current place, unless a problem came first.
  void fail(std::string_view what);
  // Records `field "name": what` at the current place.
  void failField(std::string_view name, std::string_view what);

  // Places nest: each enter() adds a part to the messages until its leave().
  void enter(std::string place);
  void leave();

  // Member `name` of the object, or nullptr when it is absent or null. A
  // non-object `object` gives nullptr as well.
  static const Json* member(const Json& object, std::string_view name);

  // The typed reads of member `name`: nothing (and no problem) when it is
  // absent; nothing and a problem when it is there but wrong.
  //
  // Text: a JSON string of printable ASCII characters, at most maxLength
  // characters. A number is refused, also a whole one: a zip code or an id
  // written as a number would lose its leading zeros.
  std::optional<std::string> text(const Json& object, std::string_view name, int maxLength);
  // Text that is also used as a key: not empty, no blank at either end.
  std::optional<std::string> keyText(const Json& object, std::string_view name, int maxLength);
  std::optional<std::string> amount(const Json& object, std::string_view name);
  std::optional<std::string> date(const Json& object, std::string_view name);
  // A number of at least 0 as decimal text ("1100", "12.5").
  std::optional<std::string> number(const Json& object, std::string_view name);
  // A whole number within [low, high].
  std::optional<std::int64_t> integer(const Json& object, std::string_view name, std::int64_t low,
                                      std::int64_t high);
  std::optional<bool> flag(const Json& object, std::string_view name);

  // The value converters behind the reads, for values that are not members
  // (list elements, map values). `label` names the value in the message.
  std::optional<std::string> textValue(const Json& value, std::string_view label, int maxLength);
  std::optional<std::string> amountValue(const Json& value, std::string_view label);

  // True when the value is a JSON object; otherwise a problem about `label`.
  bool expectObject(const Json& value, std::string_view label);
  // True when the member is absent or a JSON array; otherwise a problem.
  bool expectArray(const Json& object, std::string_view name);
  // A problem for the first member of the object whose name is not listed
  // (a "comment" member is allowed everywhere and never read).
  void checkKnown(const Json& object, const std::vector<std::string_view>& known);

 private:
  std::vector<std::string> places_;
  std::string problem_;
};

// enter() on construction, leave() on destruction.
class DescriptionPlace {
 public:
  DescriptionPlace(DescriptionReader& reader, std::string place) : reader_(reader) {
    reader_.enter(std::move(place));
  }
  ~DescriptionPlace() { reader_.leave(); }
  DescriptionPlace(const DescriptionPlace&) = delete;
  DescriptionPlace& operator=(const DescriptionPlace&) = delete;

 private:
  DescriptionReader& reader_;
};

// The field label of the messages: field "name".
std::string fieldLabel(std::string_view name);

#endif  // TOOLS_SUITE_DESCRIPTION_READER_H_
