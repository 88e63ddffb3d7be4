// The keys under which the posting engine finds and writes its records.
// Each key is a fixed-width text built from the record's own fields (text
// parts blank-padded or cut, numbers zero-padded, dates in sort form), so
// other programs of the suite that read these files find the same entries.
#ifndef POSTING_POSTING_KEYS_H_
#define POSTING_POSTING_KEYS_H_

#include <cstdint>
#include <string>
#include <string_view>

// Ledger index 2, a property's account record: the property id blank-padded
// or cut to 10 characters, then the account number as it is.
std::string accountKey(std::string_view property, std::string_view account);

// Transaction index 3: the property id (field 7) and the account number
// (field 1), each blank-padded or cut to 10, then the sort form of the
// posting date (field 6); 26 characters for a six-character date.
std::string transactionKey(std::string_view property, std::string_view account,
                           std::string_view date);

// Vendor check index 1: the vendor id blank-padded or cut to 5, then the
// sort form of the date; 11 characters for a six-character date.
std::string vendorCheckKey(std::string_view vendor, std::string_view date);

// Vendor check index 2: the check number right-justified in 10 characters
// with leading zeros ("12" gives "0000000012"). A number longer than 10
// keeps its last 10 characters, as every check number key of the suite.
std::string checkNumberKey(std::string_view number);

// The 9-character name key of a name written "LAST, FIRST": the first 9
// characters of a name without a comma or with its comma at position 9 or
// later, else the text before the comma, blank-filled; then, when at least
// two characters follow the comma, the one two places after it (the first
// letter of the given name) becomes the 9th character.
// "SMITH, JOHN" gives "SMITH   J".
std::string tenantNameKey(std::string_view name);

// Tenant check index 1: the property id blank-padded or cut to 10, the
// tenant name key, the receipt's record id as 10 zero-padded digits, the
// sort form of the date; 35 characters for a six-character date.
std::string tenantCheckKey(std::string_view property, std::string_view name,
                           std::int32_t receiptId, std::string_view date);

#endif  // POSTING_POSTING_KEYS_H_
