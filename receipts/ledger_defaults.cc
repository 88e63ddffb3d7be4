#include "receipts/ledger_defaults.h"

#include <string_view>
#include <vector>

#include "records/layouts.h"
#include "records/records.h"
#include "startup/handover.h"

namespace ledger = layout::ledger;

namespace {

// The data of an entry of the index, at most `size` bytes up to its first
// zero byte; false when the key is not there exactly.
bool readSetting(kf::KeyedFile& file, int index, std::string_view key, int size,
                 std::string* text) {
  char data[ledger::kItemNameSize] = {};
  static_assert(ledger::kSettingSize <= ledger::kItemNameSize);
  if (file.find(index, key, 0, data, size) != kf::kOk) return false;
  *text = copiedText(data, file.bytesRead());
  return true;
}

}  // namespace

bool readLedgerDefaults(kf::KeyedFile& file, LedgerDefaults* d) {
  d->itemsInUse = false;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    MultiItem& item = d->items[i];
    item = MultiItem{};
    if (!readSetting(file, ledger::kItemNameIndex, ledger::kItemSettings[i], ledger::kItemNameSize,
                     &item.name)) {
      item.name.clear();
    }
    d->itemsInUse = d->itemsInUse || item.named();
  }

  std::string* const accounts[] = {&d->cash, &d->rent,  &d->fee, &d->late,
                                   &d->last, &d->clean, &d->sec};
  const std::string_view keys[] = {ledger::kCashSetting,      ledger::kRentSetting,
                                   ledger::kFeeSetting,       ledger::kLateFeeSetting,
                                   ledger::kLastMonthSetting, ledger::kCleaningSetting,
                                   ledger::kSecuritySetting};
  for (size_t i = 0; i < std::size(keys); ++i) {
    if (!readSetting(file, ledger::kSettingIndex, keys[i], ledger::kSettingSize, accounts[i])) {
      return false;
    }
  }
  if (!d->itemsInUse) return true;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    MultiItem& item = d->items[i];
    if (!readSetting(file, ledger::kSettingIndex, ledger::kItemSettings[i], ledger::kSettingSize,
                     &item.account)) {
      return false;
    }
  }
  for (const MultiItem& item : d->items) {
    if (item.named() && item.account.empty()) return false;
  }
  return true;
}

bool readCashDefault(kf::KeyedFile& file, std::string* cash) {
  return readSetting(file, ledger::kSettingIndex, ledger::kCashSetting, ledger::kSettingSize, cash);
}

bool findLedgerAccount(kf::KeyedFile& file, std::string_view account, std::string* name) {
  std::vector<char> record(kf::kMaxDataLength);
  if (file.find(ledger::kChartIndex, account, 0, record.data(), static_cast<int>(record.size())) !=
      kf::kOk) {
    return false;
  }
  const std::string_view data(record.data(), static_cast<size_t>(file.bytesRead()));
  *name = std::string(fieldAt(data, ledger::kChartNameField));
  return true;
}
