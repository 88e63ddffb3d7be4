/*
 * Turns the ledger parts of a group's description into planned entries: the definition, the chart
 * of accounts, the settings, the charge item names and the account records of a property.
 * planChart has to run first, because it fills the LedgerChart whose account list planSettings and
 * planAccountRecords check against. Problems are reported through the reader, and the function
 * then returns false. planChart may have added entries by that time, while the other two add
 * theirs only after their checks have passed. Nothing is written to a file here.
 */
#include "tools/suite/ledger_plan.h"

#include <map>

#include "posting/posting_keys.h"
#include "records/layouts.h"
#include "tools/suite/record_layouts.h"

namespace {

namespace ledger = layout::ledger;

constexpr int kAccountNameLength = 30;   // the name column of a distribution line
constexpr int kItemNameLength = ledger::kItemNameSize - 1;  // read back with the terminator
constexpr int kAccountLength = ledger::kSettingSize - 1;    // read back with the terminator
constexpr int kMaxLedgerDigits = 10;     // the account column of a distribution line

// The description's names of the account classes, in the order of the
// definition record's bounds: assets, liabilities, equity, income, expenses.
constexpr std::string_view kClassNames[ledger::kClassCount] = {"assets", "liabilities", "equity",
                                                               "income", "expenses"};

// Settings both programs read; each names an account of the chart.
const std::vector<std::string_view>& settingNames() {
  // Built once, at the first call. planSettings hands this list to checkKnown, so a new setting
  // must be added here before a description can use it.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list = {ledger::kCashSetting, ledger::kPayablesSetting,
                                          ledger::kOwnerWithdrawalSetting,
                                          ledger::kManagementFeeSetting};
    for (const char* income : ledger::kIncomeSettings) list.push_back(income);
    for (const char* name : {ledger::kRentSetting, ledger::kFeeSetting, ledger::kLateFeeSetting,
                             ledger::kLastMonthSetting, ledger::kCleaningSetting,
                             ledger::kSecuritySetting}) {
      list.push_back(name);
    }
    for (const char* item : ledger::kItemSettings) list.push_back(item);
    return list;
  }();
  return names;
}

// Without these the programs stop at start-up or refuse their receipts.
constexpr std::string_view kRequiredSettings[] = {
    ledger::kCashSetting,     ledger::kPayablesSetting,  ledger::kRentSetting,
    ledger::kFeeSetting,      ledger::kLateFeeSetting,   ledger::kLastMonthSetting,
    ledger::kCleaningSetting, ledger::kSecuritySetting};

// The key of charge item `item` (from 1).
std::string itemKey(int item) { return ledger::kItemSettings[item - 1]; }

// Used for settings and item names, which are stored as one text with its zero and do not go
// through packRecordFields: "1100" becomes five bytes.
std::string withTerminator(std::string_view text) {
  std::string data(text);
  data += '\0';
  return data;
}

// "1" or "5-9": the lower and upper bound characters of a class.
bool readBounds(DescriptionReader& reader, const Json& described, std::string_view name,
                char& low, char& high) {
  std::optional<std::string> text = reader.text(described, name, 3);
  if (!text) {
    // No text can mean an absent member or one already reported. Only the first still needs a
    // message.
    if (reader.ok()) reader.failField(name, "missing");
    return false;
  }
  if (text->size() == 1 && text->front() != ' ') {
    low = high = text->front();
    return true;
  }
  // "5-9" gives the bounds 5 and 9, and "5-5" means the same as "5". "9-5" is refused, because no
  // character could lie in it.
  if (text->size() == 3 && (*text)[1] == '-' && (*text)[0] != ' ' && (*text)[2] != ' ' &&
      (*text)[0] <= (*text)[2]) {
    low = (*text)[0];
    high = (*text)[2];
    return true;
  }
  reader.failField(name, "not a first digit (\"1\") or a range of them (\"5-9\")");
  return false;
}

// Where the bound of definition field n (1 to 10) stands among the ten
// bound characters.
std::size_t boundAt(int n) { return static_cast<std::size_t>(n - 1); }

// The class whose range holds the first character of the account, or empty.
std::string_view classOf(const std::string& bounds, char first) {
  for (int c = 0; c < ledger::kClassCount; ++c) {
    // Compared as unsigned, so characters above ASCII sort after it whether or not char is signed.
    // While the definition is being read, classes not yet reached still have blank bounds, which
    // match only a blank.
    auto low = static_cast<unsigned char>(bounds[boundAt(ledger::lowBoundField(c))]);
    auto high = static_cast<unsigned char>(bounds[boundAt(ledger::highBoundField(c))]);
    auto value = static_cast<unsigned char>(first);
    if (low <= value && value <= high) return kClassNames[c];
  }
  return {};
}

bool planDefinition(DescriptionReader& reader, const Json& group, LedgerChart& chart,
                    std::vector<PlannedEntry>& entries) {
  const Json* described = DescriptionReader::member(group, "ledger");
  if (described == nullptr) {
    reader.failField("ledger", "missing");
    return false;
  }
  DescriptionPlace place(reader, fieldLabel("ledger"));
  if (!reader.expectObject(*described, "the ledger definition")) return false;
  std::vector<std::string_view> known = {"digits"};
  for (std::string_view name : kClassNames) known.push_back(name);
  reader.checkKnown(*described, known);
  std::optional<std::int64_t> digits = reader.integer(*described, "digits", 1, kMaxLedgerDigits);
  if (!digits) {
    if (reader.ok()) reader.failField("digits", "missing");
    return false;
  }
  chart.digits = static_cast<int>(*digits);
  // One blank for each bound: the last class's upper bound is field 10, at position 9, which makes
  // ten characters. They must exist before classOf is first called below.
  chart.bounds.assign(boundAt(ledger::highBoundField(ledger::kClassCount - 1)) + 1, ' ');
  for (int c = 0; c < ledger::kClassCount; ++c) {
    const std::string_view name = kClassNames[c];
    char low = 0;
    char high = 0;
    if (!readBounds(reader, *described, name, low, high)) return false;
    // A first digit in two classes would always go to the earlier one.
    for (char d = low;; ++d) {
      std::string_view taken = classOf(chart.bounds, d);
      if (!taken.empty()) {
        reader.failField(name, "overlaps " + fieldLabel(taken));
        return false;
      }
      if (d == high) break;
    }
    // Stored only after the whole range has been checked; stored earlier, the class would be found
    // overlapping itself.
    chart.bounds[boundAt(ledger::lowBoundField(c))] = low;
    chart.bounds[boundAt(ledger::highBoundField(c))] = high;
  }
  // Fields are numbered from 1, so one more is allocated and field 0 stays empty.
  RecordFields fields(ledger::kDefinitionFieldCount + 1);
  for (int n = 1; n <= static_cast<int>(chart.bounds.size()); ++n) {
    fields[static_cast<std::size_t>(n)] = std::string(1, chart.bounds[boundAt(n)]);
  }
  fields[ledger::kDigitsField] = std::to_string(chart.digits);
  entries.push_back({ledger::kDefinitionIndex, ledger::kDefinitionKey, ledger::kDefinitionId,
                     packRecordFields(fields)});
  return true;
}

}  // namespace

bool LedgerChart::has(const std::string& number) const {
  // Compares the exact text, so "0100" and "100" are different accounts.
  for (const auto& account : accounts) {
    if (account.first == number) return true;
  }
  return false;
}

bool planChart(DescriptionReader& reader, const Json& group, LedgerChart& chart,
               std::vector<PlannedEntry>& entries) {
  // Comes first because the checks below need chart.digits and chart.bounds.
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
    // Accepts printable ASCII without the blank. Bytes above it fail with either kind of char: a
    // negative value fails the first comparison, a large one the second.
    for (char c : number) plain = plain && c > ' ' && c <= '~';
    // With 4 digits "1100" passes and "11000" does not. An empty number is turned away here too,
    // so front() below always has a character to read.
    if (!plain || static_cast<int>(number.size()) > chart.digits) {
      reader.fail("an account number is 1 to " + std::to_string(chart.digits) +
                  " characters without blanks (ledger digits)");
      return false;
    }
    // Without a class the account would be neither asset nor liability, equity, income or expense.
    // With assets "1" and the other classes on 2 to 9, "0100" is refused.
    if (classOf(chart.bounds, number.front()).empty()) {
      reader.fail("its first digit lies in no class of the ledger definition");
      return false;
    }
    std::optional<std::string> name = reader.textValue(it.value(), "the name", kAccountNameLength);
    if (!name) return false;
    // Remembered in the chart as well as planned as an entry; the later functions look accounts up
    // here.
    chart.accounts.emplace_back(number, *name);
    RecordFields fields(ledger::kChartNameField + 1);
    fields[ledger::kChartAccountField] = number;
    fields[ledger::kChartNameField] = *name;
    entries.push_back({ledger::kChartIndex, number, 0, packRecordFields(fields)});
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
  // Collected first and turned into entries at the very end, since the items below can still fail
  // or add accounts. The map also puts the entries in key order.
  std::map<std::string, std::string> given;
  {
    DescriptionPlace place(reader, fieldLabel("settings"));
    reader.checkKnown(*settings, settingNames());
    for (auto it = settings->begin(); it != settings->end() && reader.ok(); ++it) {
      if (it.key() == kCommentName) continue;
      std::optional<std::string> account =
          reader.textValue(it.value(), fieldLabel(it.key()), kAccountLength);
      if (!account) return false;
      bool item = false;
      for (const char* key : ledger::kItemSettings) item = item || it.key() == key;
      // Only a charge item may have an empty account. For any other setting an empty text fails,
      // because planChart lets no empty number into the chart.
      if (!(item && account->empty()) && !chart.has(*account)) {
        reader.failField(it.key(), "account \"" + *account + "\" is not in \"accounts\"");
        return false;
      }
      given[it.key()] = *account;
    }
    for (std::string_view name : kRequiredSettings) {
      // Being present is enough here: the loop above has already looked the account up in the
      // chart.
      if (given.count(std::string(name)) == 0) {
        reader.failField(name, "missing (both programs need it)");
        return false;
      }
    }
  }

  if (!reader.expectArray(group, "items")) return false;
  const Json* items = DescriptionReader::member(group, "items");
  std::vector<std::string> names;
  // The list may be left out; then names stays empty and no item is planned.
  if (items != nullptr) {
    if (static_cast<int>(items->size()) > layout::kChargeItemCount) {
      reader.failField("items", "more than 5 charge items");
      return false;
    }
    for (std::size_t i = 0; i < items->size(); ++i) {
      std::string label = fieldLabel("items") + ": item " + std::to_string(i + 1);
      const Json& element = (*items)[i];
      // A null keeps its place without naming an item: in a list of a name, null and a name, the
      // second name is still item 3 and uses the third key.
      std::optional<std::string> name =
          element.is_null() ? std::optional<std::string>("")
                            : reader.textValue(element, label, kItemNameLength);
      if (!name) return false;
      std::string key = itemKey(static_cast<int>(i) + 1);
      auto account = given.find(key);
      // A named item needs an account, but an account may be given for an item without a name.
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
  for (int i = 1; itemsInUse && i <= layout::kChargeItemCount; ++i) {
    // try_emplace leaves an account already given alone. With only item 1 named and only its
    // account set, items 2 to 5 get empty settings; with no item named, nothing is added.
    given.try_emplace(itemKey(i), "");
  }
  for (const auto& [name, account] : given) {
    entries.push_back({ledger::kSettingIndex, name, 0, withTerminator(account)});
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Skipping does not shift the rest, because the key comes from the position i and not from a
    // count of the names written.
    if (names[i].empty()) continue;
    entries.push_back(
        {ledger::kItemNameIndex, itemKey(static_cast<int>(i) + 1), 0, withTerminator(names[i])});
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
      // An account takes either a plain amount or an object with "period" and "balance".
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
      // A missing period takes the balance. A plain 250.00 gives 250.00 twice, a period of 50.00
      // alone gives 50.00 and 0.00, and an empty object gives 0.00 twice.
      amounts[it.key()] = {period ? *period : *balance, *balance};
    }
  }
  // Goes through the chart and not through the balances, so an account without a balance gets a
  // record too, with zero amounts.
  for (const auto& [number, name] : chart.accounts) {
    RecordFields fields(ledger::kAccountFieldCount + 1, "0.00");
    // Field 0 lies before the first numbered field and must not carry the 0.00 that fills the
    // others.
    fields[0].clear();
    auto found = amounts.find(number);
    if (found != amounts.end()) {
      fields[ledger::kFirstAmountField] = found->second.first;
      fields[ledger::kBalanceField] = found->second.second;
    }
    // Replaces the 0.00 this field was filled with by the date passed in, whether or not the
    // account has a balance.
    fields[ledger::kLastPostingField] = date;
    // The key joins property and account number, so the same account can have one record for each
    // property.
    entries.push_back({ledger::kAccountIndex, accountKey(propertyId, number), 0,
                       packRecordFields(fields)});
  }
  return true;
}
