// The issue register: the checks the bank has been or is to be told about
// in a positive-pay file, kept in index 5 of the checks file. A check
// printed while positive pay is in use gets an issue entry; a printed check
// that is deleted afterwards, or printed again under another number, gets a
// void entry for its old number, which keeps what the bank needs to know of
// it once the check itself is gone. A positive-pay file reports the entries
// not yet reported and then dates them.
//
// Index 5 of `checks`:
//   key        the check number zero-filled to 10, then "I" (issued) or
//              "V" (void): 11 characters
//   record id  the check's record id
//   data       fields  1 kind "I" or "V"        2 check number
//                      3 issue date MMDDYY      4 amount (two-decimal)
//                      5 payee name             6 void date MMDDYY (voids)
//                      7 reported date MMDDYY, empty until a positive-pay
//                        file held the entry
//
// Positive pay is in use when the system file holds the bank account
// setting "PPACCOUNT" (index 3) with a value.
#ifndef DISBURSE_ISSUE_REGISTER_H_
#define DISBURSE_ISSUE_REGISTER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

inline constexpr int kIssueRegisterIndex = 5;
inline constexpr char kIssuedEntry = 'I';
inline constexpr char kVoidEntry = 'V';

struct IssueRecord {
  char kind = kIssuedEntry;
  std::string number;
  std::string issueDate;
  std::string amount;
  std::string payee;
  std::string voidDate;
  std::string reported;
  std::int32_t checkId = 0;
};

// The index-5 key of an entry.
std::string issueRegisterKey(std::string_view number, char kind);

std::string packIssueRecord(const IssueRecord& record);
// An entry read back, bounded by its data.
IssueRecord unpackIssueRecord(std::string_view data, std::int32_t checkId);

// Adds or replaces the entry (its key and the check's record id).
MaybeFault tryStoreIssueRecord(kf::KeyedFile& checks, const IssueRecord& record);

// The entry of that number, kind and check into *found, when the register
// has it (else *found empty). A register that cannot be read is handed back
// as a fault ("locating issue record"), never taken for one without the
// entry.
MaybeFault tryFindIssueRecord(kf::KeyedFile& checks, std::string_view number, char kind,
                              std::int32_t checkId, std::optional<IssueRecord>* found);
// The same, ending the run through the fatal report on a fault.
std::optional<IssueRecord> findIssueRecord(kf::KeyedFile& checks, std::string_view number,
                                           char kind, std::int32_t checkId);

// Whether positive pay is in use: "PPACCOUNT" in index 3 of `system` with
// a value. A system file that cannot be read is a fault ("locating system
// setting"): taken for positive pay not in use, it would keep checks from
// the bank. The form without "try" reads gSystemFile and ends the run
// through the fatal report on a fault.
MaybeFault tryPositivePayInUse(kf::KeyedFile& system, bool* inUse);
bool positivePayInUse();

// Is the stored check one the system printed (its print status a date)
// under a number?
bool printedBySystem(std::string_view packedCheck);

// The payee of a stored check: a known vendor's name from the vendor file
// (gVendorFile, when it is open), else the name the check holds. A vendor
// file that cannot be read is handed back as a fault ("locating vendor").
MaybeFault tryPayeeOf(std::string_view storedCheck, std::string* payee);

// The user's delete of the check current in index 1 of the checks file
// (change and delete): deleteCheckRecord (check_record.h), and, when
// positive pay is in use and the check had been printed by the system, its
// void entry dated today, both in one unit of work. The delete routine
// itself stays the one of every other caller, since journal maintenance
// erases finished checks that the bank is to honour and that are no voids.
// A refused write ends the run with nothing of it done.
void deleteIssuedCheck();

// deleteIssuedCheck on the given files, handing a fault back; nothing of it
// is done then.
MaybeFault tryDeleteIssuedCheck(kf::KeyedFile& checks, bool positivePay, std::string_view voidDate);

#endif  // DISBURSE_ISSUE_REGISTER_H_
