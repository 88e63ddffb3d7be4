// The posting engine: how a posting changes the suite's ledger, transaction
// journal and check histories. Callers decide which accounts are debited
// and credited with which amounts; these operations write the result.
//
// Every keyed-file operation that fails here is fatal: it is reported
// through reportFileError, which ends the run, so these functions return
// only on success. A record that needs a second key is taken back when that
// key cannot be added, before the report. Each call reads what it needs
// afresh and writes everything before it returns; nothing is cached.
//
// All texts are stored as they are passed; amounts arrive as two-decimal
// text, and sums are written back as two-decimal text.
#ifndef POSTING_POSTING_H_
#define POSTING_POSTING_H_

#include <cstdint>
#include <string_view>

#include "keyedfile/keyed_file.h"

// What accountClass gives for a character that lies in no class range.
inline constexpr char kNoClass = '\0';

// The class letter 'A', 'L', 'Q', 'I' or 'E' of an account number whose
// first character is `first`, by the ranges of the ledger definition read
// now; kNoClass when it lies in none. Ends the run when the definition is
// missing ("locating ledger definition").
char accountClass(kf::KeyedFile& ledger, char first);

// Posts the amount to the account record of `property` (not necessarily
// the current one): both amounts rise by it for a debit ("D") to an asset
// or expense account and for a credit (any other code) to a liability,
// equity or income account, and fall by it otherwise; field 29 becomes the
// current date. Returns 0, or -1 when the account number lies in no class
// (nothing is written; callers go on). Ends the run when the account record
// or the ledger definition is missing or the record cannot be rewritten.
[[nodiscard]] kf::Status postToAccount(kf::KeyedFile& ledger, std::string_view account,
                                       std::string_view amount, std::string_view property,
                                       std::string_view code);

// The second amount (the balance) of the account record of the current
// property. Ends the run when the record is missing ("locating account
// total").
double accountBalance(kf::KeyedFile& ledger, std::string_view account);

// Appends a transaction with the ten fields in field order: account,
// source ("CD" or "CR"), name of the other party, side ("D" or "C"),
// description, posting date, property id, check number, amount of this
// posting, amount of the whole check or receipt. Returns 0.
[[nodiscard]] kf::Status addTransaction(kf::KeyedFile& trans, std::string_view account,
                                        std::string_view source, std::string_view name,
                                        std::string_view side, std::string_view description,
                                        std::string_view date, std::string_view property,
                                        std::string_view checkNumber, std::string_view amount,
                                        std::string_view checkAmount);

// Adds the history record of a check paid to a vendor, findable by vendor
// and date and by check number. Returns 0.
[[nodiscard]] kf::Status addVendorCheck(kf::KeyedFile& vchecks, std::string_view vendor,
                                        std::string_view date, std::string_view amount,
                                        std::string_view number);

// Adds the history record of a check received from a tenant; receiptId is
// the record id of the receipt entry posted, which is the tenant's record
// id, so two tenants of the same name stay apart. Returns 0.
[[nodiscard]] kf::Status addTenantCheck(kf::KeyedFile& tchecks, std::string_view property,
                                        std::string_view name, std::string_view date,
                                        std::string_view amount, std::string_view number,
                                        std::int32_t receiptId);

#endif  // POSTING_POSTING_H_
