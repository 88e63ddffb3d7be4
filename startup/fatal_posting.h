// The operations of the posting engine (posting/posting.h) with the fatal
// end of a run: a keyed-file operation that fails is reported through
// reportFileError, which ends the run, so these functions return only on
// success. Each operation is atomic (posting/posting.h): the report comes
// once the failed operation, or the unit of work of the caller it joined,
// has been given up, so nothing of it reaches the files.
#ifndef STARTUP_FATAL_POSTING_H_
#define STARTUP_FATAL_POSTING_H_

#include <cstdint>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "posting/posting.h"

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
// property. Ends the run when the record is missing or its amount does not
// read exactly ("locating account total"). The form in cents is the exact
// one, for sums.
double accountBalance(kf::KeyedFile& ledger, std::string_view account);
Cents accountBalanceInCents(kf::KeyedFile& ledger, std::string_view account);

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

#endif  // STARTUP_FATAL_POSTING_H_
