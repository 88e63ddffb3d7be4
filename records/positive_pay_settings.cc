/*
 * Turns named text settings into a checked PositivePaySettings, or gives one reason why they will
 * not do. positivePaySettingsFrom asks a lookup function for each value; readPositivePaySettings
 * supplies a lookup that reads the system file, and keeps a failed read apart from a bad value.
 * Checking stops at the first bad value. The date form has to be settled before the column list,
 * because the default width of DATE follows from it.
 */
#include "records/positive_pay_settings.h"

#include <algorithm>
#include <utility>

#include "records/system_settings.h"

namespace {

constexpr int kValueSize = 256;
// The digit check in parseColumns lets two digits through and its message says 99, so a change
// here has to be made there too.
constexpr int kMaxWidth = 99;

struct ColumnName {
  std::string_view name;
  PayColumn column;
  int width;  // the default in FIXED; the date's depends on its form
};
// The 0 for DATE never reaches a result: parseColumns puts 8 or 6 in its place.
constexpr ColumnName kColumns[] = {
    {"ACCOUNT", PayColumn::kAccount, 15}, {"NUMBER", PayColumn::kNumber, 10},
    {"DATE", PayColumn::kDate, 0},        {"AMOUNT", PayColumn::kAmount, 12},
    {"PAYEE", PayColumn::kPayee, 40},     {"CODE", PayColumn::kCode, 1},
};
constexpr std::string_view kDefaultColumns = "ACCOUNT,NUMBER,DATE,AMOUNT,PAYEE,CODE";

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// One of two words, or the default when not set.
bool choice(const std::optional<std::string>& value, std::string_view name, std::string_view no,
            std::string_view yes, bool* out, std::string* problem) {
  if (!value || value->empty()) return true;
  const std::string v = upper(trimmed(*value));
  if (v == yes || v == no) {
    *out = v == yes;
    return true;
  }
  *problem = std::string(name) + ": " + *value + " is neither " + std::string(no) + " nor " +
             std::string(yes);
  return false;
}

// Uses s->fullYear, which must be set by then. After a failure s->columns still holds the items
// before the bad one.
bool parseColumns(std::string_view list, PositivePaySettings* s, std::string* problem) {
  s->columns.clear();
  std::size_t start = 0;
  // With <= a list ending in a comma gets one more pass: "DATE," has length 5, start becomes 5,
  // and the empty item found there is refused.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = upper(trimmed(list.substr(start, comma - start)));
    start = comma + 1;
    const std::size_t colon = item.find(':');
    const std::string name = trimmed(item.substr(0, colon));
    const ColumnName* known = nullptr;
    for (const ColumnName& c : kColumns) {
      if (c.name == name) known = &c;
    }
    if (known == nullptr) {
      *problem = "PPCOLUMNS: " + (name.empty() ? std::string("an empty column") : name) +
                 " is not one of ACCOUNT, NUMBER, DATE, AMOUNT, PAYEE, CODE";
      return false;
    }
    int width = known->column == PayColumn::kDate ? (s->fullYear ? 8 : 6) : known->width;
    if (colon != std::string::npos) {
      const std::string digits = trimmed(item.substr(colon + 1));
      // Anything but one or two digits becomes 0, so the range check below refuses it with the
      // same message: "100" and "x" give 0, "05" gives 5. The length bound also keeps stoi within
      // int.
      const bool number = !digits.empty() && digits.size() <= 2 &&
                          digits.find_first_not_of("0123456789") == std::string::npos;
      width = number ? std::stoi(digits) : 0;
      if (width < 1 || width > kMaxWidth) {
        *problem = "PPCOLUMNS: the width of " + name + " is not a number from 1 to 99";
        return false;
      }
    }
    s->columns.push_back({known->column, width});
    if (comma == list.size()) break;
  }
  return true;
}

}  // namespace

const std::vector<std::string_view> kPositivePaySettingNames = {
    "PPACCOUNT", "PPDIR",    "PPFORMAT",  "PPCOLUMNS", "PPDATE",
    "PPAMOUNT",  "PPHEADER", "PPTRAILER", "PPISSUE",   "PPVOID"};

bool positivePaySettingsFrom(
    const std::function<std::optional<std::string>(std::string_view)>& value,
    PositivePaySettings* s, std::string* problem) {
  *s = PositivePaySettings{};
  s->account = trimmed(value("PPACCOUNT").value_or(""));
  if (s->account.empty()) {
    *problem = "PPACCOUNT: the bank account number is not set";
    return false;
  }
  if (std::optional<std::string> dir = value("PPDIR"); dir && !trimmed(*dir).empty()) {
    s->directory = trimmed(*dir);
  }
  if (!choice(value("PPFORMAT"), "PPFORMAT", "CSV", "FIXED", &s->fixed, problem) ||
      !choice(value("PPDATE"), "PPDATE", "MMDDYY", "YYYYMMDD", &s->fullYear, problem) ||
      !choice(value("PPAMOUNT"), "PPAMOUNT", "POINT", "CENTS", &s->cents, problem) ||
      !choice(value("PPHEADER"), "PPHEADER", "N", "Y", &s->header, problem) ||
      !choice(value("PPTRAILER"), "PPTRAILER", "N", "Y", &s->trailer, problem)) {
    return false;
  }
  // A blank list counts as not set. The string made by the conditional lives until parseColumns
  // returns, so the view passed to it stays valid during the call.
  const std::optional<std::string> columns = value("PPCOLUMNS");
  if (!parseColumns(columns && !trimmed(*columns).empty() ? *columns : std::string(kDefaultColumns),
                    s, problem)) {
    return false;
  }
  for (auto [name, code] :
       {std::pair{"PPISSUE", &s->issueCode}, std::pair{"PPVOID", &s->voidCode}}) {
    if (std::optional<std::string> v = value(name); v && !trimmed(*v).empty()) *code = trimmed(*v);
  }
  return true;
}

MaybeFault readPositivePaySettings(kf::KeyedFile& system, PositivePaySettings* settings,
                                   std::string* problem) {
  problem->clear();
  MaybeFault fault;
  // Settings that will not do put their reason in *problem.
  positivePaySettingsFrom(
      [&](std::string_view name) -> std::optional<std::string> {
        std::optional<std::string> v;
        // After the first fault the file is not read again, and the remaining names look unset.
        if (!fault) fault = readSystemSetting(system, name, kValueSize, &v);
        return v;
      },
      settings, problem);
  // A failed read can pass for a missing value and leave a reason such as PPACCOUNT not being set,
  // so that text is dropped in favour of the fault.
  if (fault) {
    problem->clear();
    return fault;
  }
  return std::nullopt;
}
