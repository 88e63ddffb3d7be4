/*
 * Joins fields into index keys, most significant part first, so entries sort by property or vendor
 * before account, name or date. Nothing is refused: ids that differ only past the cut share a key.
 */
#include "posting/posting_keys.h"

#include "records/dates.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"

std::string accountKey(std::string_view property, std::string_view account) {
  std::string key = padKeyText(property, layout::kPropertyKeyWidth);
  // Left unpadded as the last part, so a search must pass the account exactly as stored.
  key.append(account);
  return key;
}

std::string transactionKey(std::string_view property, std::string_view account,
                           std::string_view date) {
  return padKeyText(property, layout::kPropertyKeyWidth) +
         padKeyText(account, layout::trans::kKeyAccountWidth) + dateSortForm(date);
}

std::string vendorCheckKey(std::string_view vendor, std::string_view date) {
  // Two checks to one vendor on one day get equal keys; their record ids tell them apart.
  return padKeyText(vendor, layout::vchecks::kKeyVendorWidth) + dateSortForm(date);
}

std::string checkNumberKey(std::string_view number) {
  return zeroPadNumber(number, layout::vchecks::kNumberKeyWidth);
}

std::string tenantNameKey(std::string_view name) {
  constexpr int kWidth = layout::kNameKeyWidth;
  const std::size_t comma = name.find(',');
  std::string_view surname = name;
  if (comma != std::string_view::npos && comma < kWidth) surname = name.substr(0, comma);
  std::string key = padKeyText(surname, kWidth);
  if (comma != std::string_view::npos && name.size() > comma + 2) {
    // Overwrites the ninth character, blank or surname letter: "ABCDEFGHI, JO" has its comma at 9,
    // so J replaces I.
    key[kWidth - 1] = name[comma + 2];
  }
  return key;
}

std::string tenantCheckKey(std::string_view property, std::string_view name,
                           std::int32_t receiptId, std::string_view date) {
  return padKeyText(property, layout::kPropertyKeyWidth) + tenantNameKey(name) +
         zeroPadNumber(receiptId, layout::tchecks::kRecordIdWidth) + dateSortForm(date);
}
