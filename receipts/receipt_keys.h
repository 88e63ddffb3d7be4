// The keys of the tenant file and of the receipt batch file.
#ifndef RECEIPTS_RECEIPT_KEYS_H_
#define RECEIPTS_RECEIPT_KEYS_H_

#include <string>
#include <string_view>

// The 9-character name key of a name written "LAST, FIRST", the same as
// the tenant check history uses: "SMITH, JOHN" gives "SMITH   J".
std::string nameKey(std::string_view name);

// Tenant file, index 1: the property id blank-padded or cut to 10
// characters, then the name key; 19 characters.
std::string tenantKey(std::string_view property, std::string_view name);

// Receipt batch file, index 1: tenantKey followed by the check number as
// typed.
std::string receiptKey(std::string_view property, std::string_view name,
                       std::string_view checkNumber);

// Whether a tenant key belongs to the property: the key starts with the
// property id, followed by a blank, the end of the key, or nothing more
// when the id fills the 10 characters.
bool keyIsOfProperty(std::string_view key, std::string_view property);

#endif  // RECEIPTS_RECEIPT_KEYS_H_
