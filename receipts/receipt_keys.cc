/*
 * Builds tenant and batch keys by extending one another, name key to tenant key to receipt key,
 * and tests whether a key falls under a property.
 */
#include "receipts/receipt_keys.h"

#include "posting/posting_keys.h"
#include "records/keys.h"

namespace {

constexpr int kPropertyWidth = 10;

}  // namespace

std::string nameKey(std::string_view name) { return tenantNameKey(name); }

std::string tenantKey(std::string_view property, std::string_view name) {
  return padKeyText(property, kPropertyWidth) + nameKey(name);
}

std::string receiptKey(std::string_view property, std::string_view name,
                       std::string_view checkNumber) {
  return tenantKey(property, name) + std::string(checkNumber);
}

bool keyIsOfProperty(std::string_view key, std::string_view property) {
  if (property.size() > kPropertyWidth) property = property.substr(0, kPropertyWidth);
  if (!key.starts_with(property)) return false;
  // MAPLE matches a key starting "MAPLE     ADAMS", where position 5 is blank, but not one
  // starting "MAPLEWOOD", where it is W.
  const size_t end = property.size();
  return end == key.size() || end == kPropertyWidth || key[end] == ' ';
}
