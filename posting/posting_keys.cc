#include "posting/posting_keys.h"

#include "records/dates.h"
#include "records/keys.h"

namespace {

constexpr int kPropertyWidth = 10;
constexpr int kAccountWidth = 10;
constexpr int kVendorWidth = 5;
constexpr int kCheckNumberWidth = 10;
constexpr int kNameKeyWidth = 9;
constexpr int kRecordIdWidth = 10;

}  // namespace

std::string accountKey(std::string_view property, std::string_view account) {
  std::string key = padKeyText(property, kPropertyWidth);
  key.append(account);
  return key;
}

std::string transactionKey(std::string_view property, std::string_view account,
                           std::string_view date) {
  return padKeyText(property, kPropertyWidth) + padKeyText(account, kAccountWidth) +
         dateSortForm(date);
}

std::string vendorCheckKey(std::string_view vendor, std::string_view date) {
  return padKeyText(vendor, kVendorWidth) + dateSortForm(date);
}

std::string checkNumberKey(std::string_view number) {
  return zeroPadNumber(number, kCheckNumberWidth);
}

std::string tenantNameKey(std::string_view name) {
  const std::size_t comma = name.find(',');
  std::string_view surname = name;
  if (comma != std::string_view::npos && comma < kNameKeyWidth) surname = name.substr(0, comma);
  std::string key = padKeyText(surname, kNameKeyWidth);
  if (comma != std::string_view::npos && name.size() > comma + 2) {
    key[kNameKeyWidth - 1] = name[comma + 2];
  }
  return key;
}

std::string tenantCheckKey(std::string_view property, std::string_view name,
                           std::int32_t receiptId, std::string_view date) {
  return padKeyText(property, kPropertyWidth) + tenantNameKey(name) +
         zeroPadNumber(receiptId, kRecordIdWidth) + dateSortForm(date);
}
