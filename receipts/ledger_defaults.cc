#include "receipts/ledger_defaults.h"

#include <string_view>

#include "records/records.h"
#include "startup/handover.h"

namespace {

constexpr int kAccountSize = 20;
constexpr int kItemNameSize = 27;
constexpr int kAccountRecordSize = 512;
constexpr std::string_view kItemKeys[kItemCount] = {"MULTI1", "MULTI2", "MULTI3", "MULTI4",
                                                    "MULTI5"};

// The data of an entry of the index, at most `size` bytes up to its first
// zero byte; false when the key is not there exactly.
bool readSetting(kf::KeyedFile& ledger, int index, std::string_view key, int size,
                 std::string* text) {
  char data[kItemNameSize] = {};
  if (ledger.find(index, key, 0, data, size) != kf::kOk) return false;
  *text = copiedText(data, ledger.bytesRead());
  return true;
}

}  // namespace

bool readLedgerDefaults(kf::KeyedFile& ledger, LedgerDefaults* d) {
  d->itemsInUse = false;
  for (int i = 0; i < kItemCount; ++i) {
    MultiItem& item = d->items[i];
    item = MultiItem{};
    if (!readSetting(ledger, kLedgerItemNameIndex, kItemKeys[i], kItemNameSize, &item.name)) {
      item.name.clear();
    }
    d->itemsInUse = d->itemsInUse || item.named();
  }

  std::string* const accounts[] = {&d->cash, &d->rent,  &d->fee, &d->late,
                                   &d->last, &d->clean, &d->sec};
  const std::string_view keys[] = {"CASH", "RENT", "FEE", "LATE", "LAST", "CLEAN", "SEC"};
  for (size_t i = 0; i < std::size(keys); ++i) {
    if (!readSetting(ledger, kLedgerSettingsIndex, keys[i], kAccountSize, accounts[i])) {
      return false;
    }
  }
  if (!d->itemsInUse) return true;
  for (int i = 0; i < kItemCount; ++i) {
    MultiItem& item = d->items[i];
    if (!readSetting(ledger, kLedgerSettingsIndex, kItemKeys[i], kAccountSize, &item.account)) {
      return false;
    }
  }
  for (const MultiItem& item : d->items) {
    if (item.named() && item.account.empty()) return false;
  }
  return true;
}

bool findLedgerAccount(kf::KeyedFile& ledger, std::string_view account, std::string* name) {
  char record[kAccountRecordSize];
  if (ledger.find(kLedgerAccountIndex, account, 0, record, sizeof record) != kf::kOk) {
    return false;
  }
  const std::string_view data(record, static_cast<size_t>(ledger.bytesRead()));
  *name = std::string(fieldAt(data, kLedgerAccountName));
  return true;
}
