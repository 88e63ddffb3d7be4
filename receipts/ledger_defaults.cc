/*
 * Looks up default accounts, charge item names and chart accounts in the ledger file. Each lookup
 * first passes its status to endIfUnreadable and only then takes anything but kOk for a missing
 * key. The item names are read before the accounts, because whether one of them is set decides if
 * the items' accounts are needed.
 */
#include "receipts/ledger_defaults.h"

#include <string_view>
#include <vector>

#include "receipts/read_faults.h"
#include "records/layouts.h"
#include "records/records.h"
#include "startup/handover.h"

namespace ledger = layout::ledger;

namespace {

// The data of an entry of the index, at most `size` bytes up to its first
// zero byte; false when the key is not there exactly. A ledger that cannot
// be read ends the run (`step`, the key named as `keyName`).
bool readSetting(kf::KeyedFile& file, int index, std::string_view key, int size,
                 std::string* text, std::string_view step, std::string_view keyName) {
  char data[ledger::kItemNameSize] = {};
  static_assert(ledger::kSettingSize <= ledger::kItemNameSize);
  const kf::Status s = file.find(index, key, 0, data, size);
  // Must come before the test below, which would otherwise report an unreadable ledger as a
  // missing key.
  endIfUnreadable(s, step, keyName, key, file);
  if (s != kf::kOk) return false;
  *text = copiedText(data, file.bytesRead());
  return true;
}

bool readItemName(kf::KeyedFile& file, std::string_view key, std::string* name) {
  return readSetting(file, ledger::kItemNameIndex, key, ledger::kItemNameSize, name,
                     "locating item name", "Item");
}

bool readAccountSetting(kf::KeyedFile& file, std::string_view key, std::string* account) {
  return readSetting(file, ledger::kSettingIndex, key, ledger::kSettingSize, account,
                     "locating account setting", "Setting");
}

}  // namespace

bool readLedgerDefaults(kf::KeyedFile& file, LedgerDefaults* d) {
  d->itemsInUse = false;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    MultiItem& item = d->items[i];
    // Starts from an empty item, so that no account from an earlier read stays behind when the
    // item accounts are not read.
    item = MultiItem{};
    // The same key serves twice: in this index it finds the item's name, in the settings index
    // below its account.
    if (!readItemName(file, ledger::kItemSettings[i], &item.name)) item.name.clear();
    d->itemsInUse = d->itemsInUse || item.named();
  }

  std::string* const accounts[] = {&d->cash, &d->rent,  &d->fee, &d->late,
                                   &d->last, &d->clean, &d->sec};
  // Paired with accounts by position: keys[3], the late fee setting, fills accounts[3], which is
  // d->late. A new default needs its place in both lists.
  const std::string_view keys[] = {ledger::kCashSetting,      ledger::kRentSetting,
                                   ledger::kFeeSetting,       ledger::kLateFeeSetting,
                                   ledger::kLastMonthSetting, ledger::kCleaningSetting,
                                   ledger::kSecuritySetting};
  for (size_t i = 0; i < std::size(keys); ++i) {
    // Stops at the first missing setting, leaving the later accounts as the caller had them.
    if (!readAccountSetting(file, keys[i], accounts[i])) return false;
  }
  if (!d->itemsInUse) return true;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    MultiItem& item = d->items[i];
    // The setting must exist for unnamed items too, once one item has a name.
    if (!readAccountSetting(file, ledger::kItemSettings[i], &item.account)) return false;
  }
  for (const MultiItem& item : d->items) {
    // With only item 2 named, an empty account for item 2 fails, while one for item 4 passes.
    if (item.named() && item.account.empty()) return false;
  }
  return true;
}

bool readCashDefault(kf::KeyedFile& file, std::string* cash) {
  return readAccountSetting(file, ledger::kCashSetting, cash);
}

bool findLedgerAccount(kf::KeyedFile& file, std::string_view account, std::string* name) {
  std::vector<char> record(kf::kMaxDataLength);
  const kf::Status s =
      file.find(ledger::kChartIndex, account, 0, record.data(), static_cast<int>(record.size()));
  endIfUnreadable(s, "locating account", "Account", account, file);
  if (s != kf::kOk) return false;
  // Only the bytes read belong to the record; the rest of the buffer is filler.
  const std::string_view data(record.data(), static_cast<size_t>(file.bytesRead()));
  *name = std::string(fieldAt(data, ledger::kChartNameField));
  return true;
}
