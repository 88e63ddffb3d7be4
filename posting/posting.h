// The posting engine: how a posting changes the suite's ledger, transaction
// journal and check histories. Callers decide which accounts are debited
// and credited with which amounts; these operations write the result.
//
// No operation ends the run: a keyed-file operation that fails is handed
// back as a FileFault in the words of the fatal report. The layer that owns
// the screen decides what a fault does (startup/fatal_posting.h reports it
// and ends the run); a test can look at what the failure left.
//
// Each operation is atomic. One that writes several entries (a transaction
// and its key, a check history record and its number key, with the record
// id each takes) is one unit of work (keyedfile/unit_of_work.h): on its
// own it is on disk whole when it returns, and after a fault, or a crash
// at any instant, the files hold what they held before the call. Called
// inside a caller's unit (a document posted as several calls) it joins
// that unit: it reaches the disk with the caller's commit, and a fault
// gives the caller's whole unit up, so the caller hands the fault on.
//
// Each call reads what it needs afresh (inside a unit, with the unit's
// changes so far): nothing about a file is remembered between calls. All texts are
// stored as they are passed; amounts arrive as two-decimal text, are added
// exactly in cents (records/numbers.h), and sums are written back as
// two-decimal text. An amount text that holds more than an amount may, or
// a sum that would pass the largest amount, is a fault (kAmountOutOfRange)
// that names the amount in its detail; nothing is written then.
//
// Every fault names the file it concerns (FileFault::file).
#ifndef POSTING_POSTING_H_
#define POSTING_POSTING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"
#include "records/numbers.h"

// What accountClass gives for a character that lies in no class range.
inline constexpr char kNoClass = '\0';

// The class of an account number whose first character is `first`: 'A',
// 'L', 'Q', 'I' or 'E' by the ranges of the ledger definition (ledger index
// 10, empty key, record id 1), or kNoClass when it lies in none of them.
// The definition is read at every call. Fault: "locating ledger definition".
MaybeFault tryAccountClass(kf::KeyedFile& ledger, char first, char* accountClassOut);

// Adds the amount (two-decimal text), signed by the account's class and by
// the code ("D" debit, anything else credit), to the first and the second
// amount of the property's account record (ledger index 2) and dates it
// with the current date in field 29; the record is extended to 29 fields
// when it has fewer. *result is 0, or -1 when the account has no class, in
// which case nothing is written. Faults: "finding account record to post
// to" (with the property in its detail), "locating ledger definition",
// "updating account" (also for an amount out of range).
MaybeFault tryPostToAccount(kf::KeyedFile& ledger, std::string_view account,
                            std::string_view amount, std::string_view property,
                            std::string_view code, kf::Status* result);

// The second amount of the account record of the current property.
// Fault: "locating account total" (also for an amount out of range).
MaybeFault tryAccountBalance(kf::KeyedFile& ledger, std::string_view account, Cents* balance);
// The first amount of the account record of the current property, on
// which the management fee is charged, read exactly. Fault: as above.
MaybeFault tryAccountFirstAmount(kf::KeyedFile& ledger, std::string_view account, Cents* amount);

// The ten fields of a transaction record, in field order.
struct TransactionFields {
  std::string_view account;      // 1
  std::string_view source;       // 2 "CD" or "CR"
  std::string_view name;         // 3 the other party
  std::string_view side;         // 4 "D" or "C"
  std::string_view description;  // 5
  std::string_view date;         // 6 MMDDYY
  std::string_view property;     // 7
  std::string_view checkNumber;  // 8
  std::string_view amount;       // 9 this posting
  std::string_view checkAmount;  // 10 the whole check or receipt
};

// Appends a transaction under a new record id: the record in index 1
// (empty key), its key in index 3 (transactionKey, no data), one unit of
// work. Faults: "adding transaction record" (also for a refused commit),
// "adding transaction key".
MaybeFault tryAddTransaction(kf::KeyedFile& trans, const TransactionFields& fields);

// Adds a vendor check record (vendor id, date, amount, check number, "N")
// under a new record id: index 1 under vendorCheckKey, index 2 under
// checkNumberKey with the index-1 key and its terminator as data, one unit
// of work. Faults: "adding vendor check" (also for a refused commit),
// "adding vendor check key".
MaybeFault tryAddVendorCheck(kf::KeyedFile& vchecks, std::string_view vendor, std::string_view date,
                             std::string_view amount, std::string_view number);

// Adds a tenant check record (property id, tenant name, date, amount, check
// number, an empty sixth field) under a new record id in index 1, keyed by
// tenantCheckKey with the receipt's record id; the id and the record are
// one unit of work. Fault: "adding tenant check".
MaybeFault tryAddTenantCheck(kf::KeyedFile& tchecks, std::string_view property,
                             std::string_view name, std::string_view date, std::string_view amount,
                             std::string_view number, std::int32_t receiptId);

#endif  // POSTING_POSTING_H_
