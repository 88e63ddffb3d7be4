// The disbursement journal's check record and its four index entries.
//
// The check being entered, changed, shown, listed, posted or printed lives
// in the field table (entries 1 to 15, startup/records.h) and the line table
// below; these routines move it between that working copy and the `checks`
// file, and every other disbursement screen goes through them.
//
// CheckRecord fields (all text):
//   1 check number (empty until numbered; "A..." shows as "Auto")
//   2 type "O" one time, "P" permanent        3 amount (two-decimal money)
//   4 entry date MMDDYY                        5 last update date MMDDYY
//   6 print status "Y", "N" or the print date  7 post status "Y", "N",
//                                                "A" + MMDDYY, or the post date
//   8 vendor id (empty: payee not in vendor)   9-12 payee name, address,
//                                                city and state, zip code
//  13 due date MMDDYY                         14 vendor's payments to date
//  15 cleared "Y"
// then one byte whose value is the line count (0 to 9, not a digit), then
// per line four terminated texts: account, amount, description, property.
// A packed check never exceeds 1024 bytes.
//
// Indexes of `checks` (one record id for all entries of a check; the data
// of every secondary entry is the primary key and its terminator, 17 bytes):
//   1  checkPrimaryKey: payee part (10) + YYMMDD of the entry date; data =
//      the packed record
//   2  YYMMDD of the entry date          3  YYMMDD of the due date
//   4  the check number zero-filled to 10, only when field 1 is not empty
#ifndef DISBURSE_CHECK_RECORD_H_
#define DISBURSE_CHECK_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "posting/posting.h"
#include "records/numbers.h"

inline constexpr int kCheckFieldCount = 15;
inline constexpr int kMaxPackedCheck = 1024;
inline constexpr int kMaxCheckLines = 9;

// Check record field numbers.
inline constexpr int kCheckNumber = 1;
inline constexpr int kCheckType = 2;
inline constexpr int kCheckAmount = 3;
inline constexpr int kCheckEntryDate = 4;
inline constexpr int kCheckLastUpdate = 5;
inline constexpr int kCheckPrintStatus = 6;
inline constexpr int kCheckPostStatus = 7;
inline constexpr int kCheckVendorId = 8;
inline constexpr int kCheckPayeeName = 9;
inline constexpr int kCheckPayeeAddress = 10;
inline constexpr int kCheckCityState = 11;
inline constexpr int kCheckZip = 12;
inline constexpr int kCheckDueDate = 13;
inline constexpr int kCheckVendorPayments = 14;
inline constexpr int kCheckCleared = 15;

// Index numbers of the `checks` file.
inline constexpr int kCheckPrimaryIndex = 1;
inline constexpr int kCheckEntryIndex = 2;
inline constexpr int kCheckDueIndex = 3;
inline constexpr int kCheckNumberIndex = 4;
inline constexpr int kCheckControlIndex = 10;  // "NEXT", the check-number counter

// One distribution line of the check being worked on. The texts are held
// within the capacities of the line table (account 10, name 30, amount 17,
// description 30, property 10 characters); the account name is shown only,
// never stored.
struct DistributionLine {
  std::string account;
  std::string accountName;
  std::string amount;
  std::string description;
  std::string property;
};

struct LineTable {
  DistributionLine line[kMaxCheckLines + 1];  // lines 1 to 9; entry 0 unused
  int count = 0;
};

// The lines of the check being entered, changed, shown, posted or printed
// are gLines, paydesk's run state (run_state.h).

// The payee part (vendor id padded to 10, or a blank and the first nine
// characters of the payee name padded to 10) and the YYMMDD entry date.
std::string checkPrimaryKey(std::string_view vendorId, std::string_view payeeName,
                            std::string_view entryDate);

// The working copy packed: fields 1 to 15 of the field table, the line
// count byte and the first `lineCount` lines. Sets *key to the primary key.
std::string packCheckRecord(std::string* key, int lineCount);

// Loads a packed check into the working copy: fields 1 to 15; for a known
// vendor (field 8 not empty) fields 9 to 12 and 14 again from the vendor
// file (vendor fields 2, 3, 4, 5, 8); the line count and the lines, each
// line's account name looked up in the ledger's chart of accounts (empty
// when the account is no longer there). Bounded by the record's length: a
// short or damaged record gives empty fields and no more lines than it holds.
void unpackCheckRecord(std::string_view packed);

// Add, delete and rewrite are each one unit of work
// (keyedfile/unit_of_work.h) over the record id they take and every index
// entry they write or remove: on their own they are on disk whole when
// they return, and after a refused write, a refused commit or a crash at
// any instant the file holds the check as it was before the call, with all
// its index entries. Called inside a caller's unit they join it, and a
// fault gives that whole unit up. The forms without "try" end the run
// through the fatal report once the unit is given up; the try forms below
// hand the fault back.

// Writes the working copy as a new check: record id `recordId` or a new
// one; fields 9 to 12 and 14 emptied first for a known vendor; index 1,
// then 2, 3 and (numbered checks) 4. Faults: the words of the index table
// for a refused write, "adding check record" for a refused commit.
void addCheckRecord(int lineCount, std::optional<std::int32_t> recordId = std::nullopt);

// Removes the check that is current in index 1 of `checks` with all its
// index entries, built from the stored copy (not the working copy).
// Faults: "regetting data", the delete words of the index table, and
// "deleting primary data" for a refused commit.
void deleteCheckRecord();
// (The user's delete in change and delete goes through deleteIssuedCheck,
// issue_register.h, which also keeps the void of a printed check for the
// bank's positive-pay file in the same unit of work; every other delete,
// such as erasing finished checks, stays this one.)

// Replaces the check current in index 1 by the working copy under the same
// record id, with field 5 set to the current date: old keys that changed
// are removed, new ones added, and index 1 is left on the check. Faults as
// for delete and add, and "updating check record" for a refused commit.
void rewriteCheckRecord(int lineCount);

// The cash account's balance for the current property minus the amount of
// every check (all properties) whose post status begins with "Y" or "A",
// exactly. A checks file that cannot be read to its end ends the run
// through the fatal report ("locating disbursement").
Cents cashInBank();

// The amount that counts against cash in bank: field 3 when the post status
// begins with "Y" or "A", else 0 (checkAmountCents).
Cents countedAmount(std::string_view postStatus, std::string_view amount);

// An amount stored in the check of the working copy (its amount or a
// line's), exactly. A text that holds more than an amount may is reported,
// never guessed at: fault "reading check amount", "Check" = the check's
// number, or its payee when it has none, with the text in the detail. The
// form without "try" ends the run through the fatal report.
MaybeFault tryCheckAmountCents(std::string_view amount, Cents* cents);
Cents checkAmountCents(std::string_view amount);

// The capacities of the line table's texts, terminator not counted.
inline constexpr int kLineAccountSize = 10;
inline constexpr int kLineNameSize = 30;
inline constexpr int kLineAmountSize = 17;
inline constexpr int kLineDescriptionSize = 30;
inline constexpr int kLinePropertySize = 10;

// The record of the vendor with exactly this id (vendor index 1, record id
// 0); false, with *record empty, when there is none. Only "not there" is
// false: a vendor file that cannot be read ends the run through the fatal
// report ("locating vendor", "Vendor"), or, from the try form, is handed
// back with *found false.
bool findVendor(std::string_view vendorId, std::string* record);
MaybeFault tryFindVendor(std::string_view vendorId, std::string* record, bool* found);

// Copies the vendor record's name, address, city and state, zip code and
// payments to date (vendor fields 2, 3, 4, 5, 8) into fields 9 to 12 and 14.
void copyVendorFields(std::string_view vendorRecord);

// The name (field 2) of the account in the chart of accounts (ledger index
// 1, exact key), cut to the line table's capacity; false, with *name empty,
// when the account is not there. A ledger that cannot be read ends the run
// through the fatal report ("locating account", "Account").
bool findAccountName(std::string_view account, std::string* name);

// Has the property a record of the account (ledger index 2), to post the
// account's lines to? A ledger that cannot be read ends the run through
// the fatal report ("locating account", "Account").
bool propertyHasAccount(std::string_view property, std::string_view account);

// The sum of the amounts of the first `lineCount` lines as two-decimal
// text, added exactly (checkAmountCents); a sum past the largest amount
// ends the run through the fatal report.
std::string lineTotal(int lineCount);

// The forms of add, delete and rewrite that hand a fault back in the words
// of the fatal report instead of ending the run, on the given checks file;
// the routines above are these with the report.
MaybeFault tryAddCheckRecord(kf::KeyedFile& checks, int lineCount,
                             std::optional<std::int32_t> recordId = std::nullopt);
MaybeFault tryDeleteCheckRecord(kf::KeyedFile& checks);
MaybeFault tryRewriteCheckRecord(kf::KeyedFile& checks, int lineCount);

#endif  // DISBURSE_CHECK_RECORD_H_
