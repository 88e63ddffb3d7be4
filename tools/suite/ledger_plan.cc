#include "tools/suite/ledger_plan.h"

#include <map>

#include "posting/posting_keys.h"
#include "tools/suite/record_layouts.h"

namespace {

constexpr int kAccountNameLength = 30;   // the name column of a distribution line
constexpr int kItemNameLength = 26;      // read back into 27 bytes with the terminator
constexpr int kMaxLedgerDigits = 10;     // the account column of a distribution line
constexpr int kItemCount = 5;
constexpr int kAccountRecordFields = 29;
constexpr int kPostingDateField = 29;

struct AccountClass {
  std::string_view name;
  int boundField;  // field of the lower bound; the upper bound follows it
};

// In the order of the definition record: assets, liabilities, equity,
// income, expenses.
constexpr AccountClass kClasses[] = {
    {"assets", 1}, {"liabilities", 3}, {"equity", 5}, {"income", 7}, {"expenses", 9},
};

// Settings both programs read; each names an account of the chart.
const std::vector<std::string_view>& settingNames() {
  static const std::vector<std::string_view> names = {
      "CASH", "ACTP", "OWNW", "MFEE", "PM1",    "PM2",    "PM3",    "PM4",    "PM5",
      "PM6",  "PM7",  "PM8",  "PM9",  "RENT",   "FEE",    "LATE",   "LAST",   "CLEAN",
      "SEC",  "MULTI1", "MULTI2", "MULTI3", "MULTI4", "MULTI5",
  };
  return names;
}

// Without these the programs stop at start-up or refuse their receipts.
constexpr std::string_view kRequiredSettings[] = {"CASH", "ACTP", "RENT", "FEE",
                                                  "LATE", "LAST", "CLEAN", "SEC"};

std::string itemKey(int item) { return "MULTI" + std::to_string(item); }

std::string withTerminator(std::string_view text) {
  std::string data(text);
  data += '\0';
  return data;
}

// "1" or "5-9": the lower and upper bound characters of a class.
bool readBounds(DescriptionReader& reader, const Json& ledger, std::string_view name, char& low,
                char& high) {
  std::optional<std::string> text = reader.text(ledger, name, 3);
  if (!text) {
    if (reader.ok()) reader.failField(name, "missing");
    return false;
  }
  if (text->size() == 1 && text->front() != ' ') {
    low = high = text->front();
    return true;
  }
  if (text->size() == 3 && (*text)[1] == '-' && (*text)[0] != ' ' && (*text)[2] != ' ' &&
      (*text)[0] <= (*text)[2]) {
    low = (*text)[0];
    high = (*text)[2];
    return true;
  }
  reader.failField(name, "not a first digit (\"1\") or a range of them (\"5-9\")");
  return false;
}

// The class whose range holds the first character of the account, or empty.
std::string_view classOf(const std::string& bounds, char first) {
  for (const AccountClass& c : kClasses) {
    auto low = static_cast<unsigned char>(bounds[static_cast<std::size_t>(c.boundField - 1)]);
    auto high = static_cast<unsigned char>(bounds[static_cast<std::size_t>(c.boundField)]);
    auto value = static_cast<unsigned char>(first);
    if (low <= value && value <= high) return c.name;
  }
  return {};
}

bool planDefinition(DescriptionReader& reader, const Json& group, LedgerChart& chart,
                    std::vector<PlannedEntry>& entries) {
  const Json* ledger = DescriptionReader::member(group, "ledger");
  if (ledger == nullptr) {
    reader.failField("ledger", "missing");
    return false;
  }
  DescriptionPlace place(reader, fieldLabel("ledger"));
  if (!reader.expectObject(*ledger, "the ledger definition")) return false;
  std::vector<std::string_view> known = {"digits"};
  for (const AccountClass& c : kClasses) known.push_back(c.name);
  reader.checkKnown(*ledger, known);
  std::optional<std::int64_t> digits = reader.integer(*ledger, "digits", 1, kMaxLedgerDigits);
  if (!digits) {
    if (reader.ok()) reader.failField("digits", "missing");
    return false;
  }
  chart.digits = static_cast<int>(*digits);
  chart.bounds.assign(10, ' ');
  for (const AccountClass& c : kClasses) {
    char low = 0;
    char high = 0;
    if (!readBounds(reader, *ledger, c.name, low, high)) return false;
    // A first digit in two classes would always go to the earlier one.
    for (char d = low;; ++d) {
      std::string_view taken = classOf(chart.bounds, d);
      if (!taken.empty()) {
        reader.failField(c.name, "overlaps " + fieldLabel(taken));
        return false;
      }
      if (d == high) break;
    }
    chart.bounds[static_cast<std::size_t>(c.boundField - 1)] = low;
    chart.bounds[static_cast<std::size_t>(c.boundField)] = high;
  }
  RecordFields fields(1);
  for (char bound : chart.bounds) fields.emplace_back(1, bound);
  fields.push_back(std::to_string(chart.digits));
  entries.push_back({kDefinitionIndex, "", 1, packRecordFields(fields)});
  return true;
}

}  // namespace

bool LedgerChart::has(const std::string& number) const {
  for (const auto& account : accounts) {
    if (account.first == number) return true;
  }
  return false;
}

bool planChart(DescriptionReader& reader, const Json& group, LedgerChart& chart,
               std::vector<PlannedEntry>& entries) {
  if (!planDefinition(reader, group, chart, entries)) return false;
  const Json* accounts = DescriptionReader::member(group, "accounts");
  if (accounts == nullptr || !accounts->is_object() || accounts->empty()) {
    reader.failField("accounts", "missing (an object of account numbers and names)");
    return false;
  }
  for (auto it = accounts->begin(); it != accounts->end(); ++it) {
    const std::string& number = it.key();
    if (number == kCommentName) continue;
    DescriptionPlace place(reader, "account \"" + number + "\"");
    bool plain = !number.empty();
    for (char c : number) plain = plain && c > ' ' && c <= '~';
    if (!plain || static_cast<int>(number.size()) > chart.digits) {
      reader.fail("an account number is 1 to " + std::to_string(chart.digits) +
                  " characters without blanks (ledger digits)");
      return false;
    }
    if (classOf(chart.bounds, number.front()).empty()) {
      reader.fail("its first digit lies in no class of the ledger definition");
      return false;
    }
    std::optional<std::string> name = reader.textValue(it.value(), "the name", kAccountNameLength);
    if (!name) return false;
    chart.accounts.emplace_back(number, *name);
    entries.push_back({kChartIndex, number, 0, packRecordFields({"", number, *name})});
  }
  return true;
}

bool planSettings(DescriptionReader& reader, const Json& group, const LedgerChart& chart,
                  std::vector<PlannedEntry>& entries) {
  const Json* settings = DescriptionReader::member(group, "settings");
  if (settings == nullptr || !settings->is_object()) {
    reader.failField("settings", "missing (an object of setting names and accounts)");
    return false;
  }
  std::map<std::string, std::string> given;
  {
    DescriptionPlace place(reader, fieldLabel("settings"));
    reader.checkKnown(*settings, settingNames());
    for (auto it = settings->begin(); it != settings->end() && reader.ok(); ++it) {
      if (it.key() == kCommentName) continue;
      std::optional<std::string> account = reader.textValue(it.value(), fieldLabel(it.key()), 19);
      if (!account) return false;
      bool item = it.key().rfind("MULTI", 0) == 0;
      if (!(item && account->empty()) && !chart.has(*account)) {
        reader.failField(it.key(), "account \"" + *account + "\" is not in \"accounts\"");
        return false;
      }
      given[it.key()] = *account;
    }
    for (std::string_view name : kRequiredSettings) {
      if (given.count(std::string(name)) == 0) {
        reader.failField(name, "missing (both programs need it)");
        return false;
      }
    }
  }

  if (!reader.expectArray(group, "items")) return false;
  const Json* items = DescriptionReader::member(group, "items");
  std::vector<std::string> names;
  if (items != nullptr) {
    if (static_cast<int>(items->size()) > kItemCount) {
      reader.failField("items", "more than 5 charge items");
      return false;
    }
    for (std::size_t i = 0; i < items->size(); ++i) {
      std::string label = fieldLabel("items") + ": item " + std::to_string(i + 1);
      const Json& element = (*items)[i];
      std::optional<std::string> name =
          element.is_null() ? std::optional<std::string>("")
                            : reader.textValue(element, label, kItemNameLength);
      if (!name) return false;
      std::string key = itemKey(static_cast<int>(i) + 1);
      auto account = given.find(key);
      if (!name->empty() && (account == given.end() || account->second.empty())) {
        reader.fail(label + " (\"" + *name + "\") needs an account under \"" + key +
                    "\" in \"settings\"");
        return false;
      }
      names.push_back(*name);
    }
  }

  // With any item named, the receipts read all five item accounts; an item
  // without a name keeps an empty one.
  bool itemsInUse = false;
  for (const std::string& name : names) itemsInUse = itemsInUse || !name.empty();
  for (int i = 1; itemsInUse && i <= kItemCount; ++i) given.try_emplace(itemKey(i), "");
  for (const auto& [name, account] : given) {
    entries.push_back({kSettingIndex, name, 0, withTerminator(account)});
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    entries.push_back(
        {kItemNameIndex, itemKey(static_cast<int>(i) + 1), 0, withTerminator(names[i])});
  }
  return true;
}

bool planAccountRecords(DescriptionReader& reader, const Json& property,
                        const std::string& propertyId, const LedgerChart& chart,
                        const std::string& date, std::vector<PlannedEntry>& entries) {
  // Amounts by account: the first (this period's) and the second (the balance).
  std::map<std::string, std::pair<std::string, std::string>> amounts;
  const Json* balances = DescriptionReader::member(property, "balances");
  if (balances != nullptr) {
    DescriptionPlace place(reader, fieldLabel("balances"));
    if (!reader.expectObject(*balances, "the balances")) return false;
    for (auto it = balances->begin(); it != balances->end(); ++it) {
      if (it.key() == kCommentName) continue;
      std::string label = "account \"" + it.key() + "\"";
      if (!chart.has(it.key())) {
        reader.fail(label + ": not in \"accounts\"");
        return false;
      }
      std::optional<std::string> balance;
      std::optional<std::string> period;
      if (it.value().is_object()) {
        DescriptionPlace inner(reader, label);
        reader.checkKnown(it.value(), {"period", "balance"});
        balance = reader.amount(it.value(), "balance");
        period = reader.amount(it.value(), "period");
        if (!reader.ok()) return false;
        if (!balance) balance = "0.00";
      } else {
        balance = reader.amountValue(it.value(), label);
        if (!balance) return false;
      }
      amounts[it.key()] = {period ? *period : *balance, *balance};
    }
  }
  for (const auto& [number, name] : chart.accounts) {
    RecordFields fields(kAccountRecordFields + 1, "0.00");
    fields[0].clear();
    auto found = amounts.find(number);
    if (found != amounts.end()) {
      fields[1] = found->second.first;
      fields[2] = found->second.second;
    }
    fields[kPostingDateField] = date;
    entries.push_back({kAccountRecordIndex, accountKey(propertyId, number), 0,
                       packRecordFields(fields)});
  }
  return true;
}
