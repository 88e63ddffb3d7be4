// The record layouts of the data files that the suite's programs share:
// the hand-over file, the system file, the property, ledger and transaction
// files. The files are written and read by the suite's other programs too,
// so every index, key and field number here is binding. The module files
// follow in vendor_layouts.h (vendors, owners, vendor check history) and
// tenant_layouts.h (tenants, tenant check history, the receipt batches);
// the checks file is described with its record in disburse/check_record.h.
//
// Records, keys and entries, for every file:
//   - A record is a row of text fields, each followed by a zero byte,
//     numbered from 1 (records.h). Amounts are two-decimal text ("1000.00"),
//     dates six digits MMDDYY, flags single letters.
//   - A key is fixed-width text built from parts (keys.h): text parts are
//     left-justified and blank-padded to their width, or cut to it; number
//     parts are right-justified and zero-padded; a date part is the sort
//     form YYMMDD of the date.
//   - An entry carries record id 0 unless its table says otherwise. Where a
//     record has further indexes, all its entries carry one record id and
//     the further entries carry the index-1 key (or nothing) as their data.
//   - "read" is the buffer the programs read an entry's data into; a record
//     longer than that is seen cut. "whole" means all of the data
//     (kf::kMaxDataLength), for records that are rewritten after a change,
//     so that no field the suite's other programs keep is lost.
//   - Fields not listed belong to the suite's other programs; these programs
//     carry them unchanged whenever they rewrite a record.
//
// File names. chain.fle and system.fle are opened by these names in the
// current directory; every other file is dataFilePath(data drive, base
// name, group letter), for example "proprtya.fle":
//
//   base name  content                                   layout
//   "proprty"  properties                                property, below
//   "ledger"   accounts, account records, definition,    ledger, below
//              settings, charge item names
//   "trans"    transactions (the general-ledger journal)  trans, below
//   "checks"   the disbursement journal                  disburse/check_record.h
//   "vchecks"  vendor check history                      vendor_layouts.h
//   "vendor"   vendors                                   vendor_layouts.h
//   "owner"    owners                                    vendor_layouts.h
//   "tenant"   tenants (members of a condominium)        tenant_layouts.h
//   "tchecks"  tenant check history                      tenant_layouts.h
//   "receipt"  the batch of tenant receipts or returned  tenant_layouts.h
//              checks being made
//   "journal"  the batch of miscellaneous receipts or    tenant_layouts.h
//              returned checks being made
#ifndef RECORDS_LAYOUTS_H_
#define RECORDS_LAYOUTS_H_

namespace layout {

// A property id where it is part of another file's key: blank-padded or cut
// to 10 characters.
inline constexpr int kPropertyKeyWidth = 10;

// The name key of a person's name written "LAST, FIRST": 9 characters, the
// surname blank-padded (the first 9 characters when the name has no comma
// among them) with the first letter of the given name as the 9th. Part of
// the owner, tenant and tenant check keys (tenantNameKey,
// posting/posting_keys.h).
inline constexpr int kNameKeyWidth = 9;

// The charge items of the receipts: the ledger settings and item names
// "MULTI1" to "MULTI5", the property's item rates, the tenant's item dues
// and charges.
inline constexpr int kChargeItemCount = 5;

// The sort form YYMMDD of a date in a key.
inline constexpr int kDateKeyWidth = 6;

// chain.fle, the hand-over file: the current group, property and date that
// the suite's main menu passes to a module and each module passes on to the
// next. Index 1, three entries:
//
//   key        data                                             read
//   "GROUP"    the group letter and its terminator (2 bytes)     2
//   "CURPROP"  the current property id and its terminator        20
//   "DATE"     the current date MMDDYY and its terminator (7)    7
namespace chain {
inline constexpr const char* kFileName = "chain.fle";
inline constexpr int kIndex = 1;
inline constexpr const char* kGroupKey = "GROUP";
inline constexpr const char* kPropertyKey = "CURPROP";
inline constexpr const char* kDateKey = "DATE";
inline constexpr int kGroupSize = 2;
inline constexpr int kPropertySize = 20;
inline constexpr int kDateSize = 7;
}  // namespace chain

// system.fle, the system file; never group-specific.
//
//   index  key             record id  data                             read
//   2      terminal item   0          control string (at most 9        10
//                                     characters) and its terminator
//   2      terminal item   the value  none: a number is the low 16     -
//                                     bits of the record id
//   3      setting name    0          value text and its terminator    below
//   4      group code      0          group record                     50
//          (one letter)
//
// The terminal items, in the order they are loaded: the control strings
// "clear" (clear the screen), "cel" (clear to the end of the line),
// "leadin" (starts every cursor positioning), "bell", "normal", "brite",
// "reverse", "curfor", "curbak", "cursave", "restore"; the numbers
// "tertype" (cursor-addressing method 1 to 3), "curint" and "curend" (the
// characters sent between row and column and after the column, method 3),
// "offcol" and "offrow" (added to column and row, methods 1 and 2).
//
// Settings (index 3):
//   "DRIVE"      the data drive or directory, read 20
//   "CHECKTYPE"  the check form type ("9020" and so on), read 10
//   "SCRTYPE"    "COLOR" selects colour mode, read 10
//
// Group record (index 4): field 1 the group's name; field 2 begins with the
// property type letter: "R" Residential, "C" Condominium, "M"
// Mini-Storage, any other letter Commercial.
namespace system {
inline constexpr const char* kFileName = "system.fle";
inline constexpr int kTerminalIndex = 2;
inline constexpr int kSettingIndex = 3;
inline constexpr int kGroupIndex = 4;

inline constexpr int kControlStringSize = 10;
inline constexpr const char* kClear = "clear";
inline constexpr const char* kClearToEndOfLine = "cel";
inline constexpr const char* kLeadIn = "leadin";
inline constexpr const char* kBell = "bell";
inline constexpr const char* kNormal = "normal";
inline constexpr const char* kBright = "brite";
inline constexpr const char* kReverse = "reverse";
inline constexpr const char* kCursorForward = "curfor";
inline constexpr const char* kCursorBack = "curbak";
inline constexpr const char* kCursorSave = "cursave";
inline constexpr const char* kCursorRestore = "restore";
inline constexpr const char* kAddressingMethod = "tertype";
inline constexpr const char* kBetweenRowAndColumn = "curint";
inline constexpr const char* kAfterColumn = "curend";
inline constexpr const char* kColumnOffset = "offcol";
inline constexpr const char* kRowOffset = "offrow";

inline constexpr const char* kDriveSetting = "DRIVE";
inline constexpr const char* kCheckTypeSetting = "CHECKTYPE";
inline constexpr const char* kScreenTypeSetting = "SCRTYPE";
inline constexpr const char* kColorScreenType = "COLOR";
inline constexpr int kDriveSize = 20;
inline constexpr int kCheckTypeSize = 10;
inline constexpr int kScreenTypeSize = 10;

inline constexpr int kGroupRecordSize = 50;
inline constexpr int kGroupNameField = 1;
inline constexpr int kGroupTypeField = 2;
inline constexpr char kResidential = 'R';
inline constexpr char kCondominium = 'C';
inline constexpr char kMiniStorage = 'M';
}  // namespace system

// "proprty", the property file. Index 1: one record per property, key =
// the property id (up to 10 characters). Read 500 (selection and lookups);
// the report header reads 256.
//
//   field    content
//   1        property id
//   2        property name
//   3        address
//   5, 6     city and state, zip code: the second address line of the
//            report header, joined by one blank
//   9        reserve kept back from owner withdrawals (amount)
//   19       the property's total share basis (for items charged as a share)
//   26-29    management company: payee name, address, city and state, zip
//   31       management fee terms: a percentage ("6%"), a fixed amount
//            ("$50.00") or both ("5% + $25")
//   33-37    the rates of charge items 1 to 5 (amounts)
namespace property {
inline constexpr const char* kBaseName = "proprty";
inline constexpr int kIndex = 1;
inline constexpr int kIdWidth = 10;
inline constexpr int kRecordSize = 500;
inline constexpr int kHeaderRecordSize = 256;

inline constexpr int kIdField = 1;
inline constexpr int kNameField = 2;
inline constexpr int kAddressField = 3;
inline constexpr int kCityStateField = 5;
inline constexpr int kZipField = 6;
inline constexpr int kReserveField = 9;
inline constexpr int kShareBasisField = 19;
inline constexpr int kManagerNameField = 26;
inline constexpr int kManagerAddressField = 27;
inline constexpr int kManagerCityStateField = 28;
inline constexpr int kManagerZipField = 29;
inline constexpr int kFeeTermsField = 31;
inline constexpr int kFirstItemRateField = 33;  // item i (from 1): field 32 + i
// Fields up to the last one these programs use: a record made for them
// (suite init) has this many.
inline constexpr int kFieldCount = kFirstItemRateField + kChargeItemCount - 1;
}  // namespace property

// "ledger", the ledger file.
//
//   index  key                          record id  data                read
//   1      account number               0          chart record        whole
//   2      property id (padded to 10)   0          account record      whole
//          + account number
//   10     "" (empty)                   1          ledger definition   30, 50
//   11     setting name                 0          account number and  20
//                                                  its terminator
//   12     "MULTI1" to "MULTI5"         0          charge item name    27
//                                                  and its terminator
//
// Chart record (index 1): field 1 the account number, field 2 its name.
//
// Account record (index 2), one per property and account: field 1 the
// first amount, field 2 the second amount, read as the account's balance;
// every posting moves both. Field 29 the date of the last posting. Fields 3
// to 28 belong to the suite's other programs. Read whole, because a posting
// rewrites the record.
//
// Ledger definition (index 10), read 30 at start-up and 50 by the posting
// engine: fields 1 to 10 are five pairs of one-character bounds on the
// first character of an account number, one pair per account class, in
// the order assets "A" (fields 1-2), liabilities "L" (3-4), equity "Q"
// (5-6), income "I" (7-8), expenses "E" (9-10); field 11 the number of
// ledger digits as decimal text.
//
// Account settings (index 11), each an account number; a setting counts
// only when its key is there exactly:
//   "CASH" common cash account       "ACTP" accounts payable
//   "OWNW" owner withdrawal          "MFEE" management fee
//   "PM1" to "PM9" income accounts the management fee is charged on
//   "RENT" rent   "FEE" other fees   "LATE" late fee
//   "LAST" last month's rent   "CLEAN" cleaning deposit   "SEC" security deposit
//   "MULTI1" to "MULTI5" the accounts of the charge items
// Charge item names (index 12): keys "MULTI1" to "MULTI5", the name of the
// item whose account is the setting of the same key.
namespace ledger {
inline constexpr const char* kBaseName = "ledger";

inline constexpr int kChartIndex = 1;
inline constexpr int kChartAccountField = 1;
inline constexpr int kChartNameField = 2;

inline constexpr int kAccountIndex = 2;
inline constexpr int kFirstAmountField = 1;
inline constexpr int kBalanceField = 2;
inline constexpr int kLastPostingField = 29;
inline constexpr int kAccountFieldCount = kLastPostingField;

inline constexpr int kDefinitionIndex = 10;
inline constexpr const char* kDefinitionKey = "";
inline constexpr int kDefinitionId = 1;
inline constexpr int kStartUpDefinitionSize = 30;
inline constexpr int kDefinitionSize = 50;
// The class letters in the order of their bounds.
inline constexpr char kClassLetters[] = {'A', 'L', 'Q', 'I', 'E'};
inline constexpr int kClassCount = sizeof kClassLetters;
inline constexpr int kIncomeClass = 3;  // position of "I" in kClassLetters
// Class c (0 to 4) covers the first characters from the first character of
// field lowBoundField(c) to that of highBoundField(c).
constexpr int lowBoundField(int c) { return 2 * c + 1; }
constexpr int highBoundField(int c) { return 2 * c + 2; }
inline constexpr int kDigitsField = 11;
inline constexpr int kDefinitionFieldCount = kDigitsField;
static_assert(kClassLetters[kIncomeClass] == 'I');
static_assert(highBoundField(kClassCount - 1) + 1 == kDigitsField);

inline constexpr int kSettingIndex = 11;
inline constexpr int kSettingSize = 20;
inline constexpr const char* kCashSetting = "CASH";
inline constexpr const char* kPayablesSetting = "ACTP";
inline constexpr const char* kOwnerWithdrawalSetting = "OWNW";
inline constexpr const char* kManagementFeeSetting = "MFEE";
inline constexpr const char* kIncomeSettings[] = {"PM1", "PM2", "PM3", "PM4", "PM5",
                                                  "PM6", "PM7", "PM8", "PM9"};
inline constexpr const char* kRentSetting = "RENT";
inline constexpr const char* kFeeSetting = "FEE";
inline constexpr const char* kLateFeeSetting = "LATE";
inline constexpr const char* kLastMonthSetting = "LAST";
inline constexpr const char* kCleaningSetting = "CLEAN";
inline constexpr const char* kSecuritySetting = "SEC";
// Item i (from 1) is kItemSettings[i - 1], in index 11 and in index 12.
inline constexpr const char* kItemSettings[kChargeItemCount] = {"MULTI1", "MULTI2", "MULTI3",
                                                                "MULTI4", "MULTI5"};

inline constexpr int kItemNameIndex = 12;
inline constexpr int kItemNameSize = 27;
}  // namespace ledger

// "trans", the transaction file (the general-ledger journal), written by the
// posting engine and read by the suite's other programs.
//
//   index  key                                   record id      data
//   1      "" (empty)                            a new one per  the record
//                                                record
//   3      field 7 padded to 10, field 1 padded  the record's   none
//          to 10, sort form of field 6 (26)
// Index 2 is not written by these programs.
//
//   field  content
//   1      account number posted to
//   2      source: "CD" cash disbursements, "CR" cash receipts
//   3      name of the other party (payee or tenant)
//   4      "D" debit or "C" credit
//   5      description
//   6      posting date MMDDYY
//   7      property id
//   8      check number
//   9      amount of this posting
//   10     amount of the whole check or receipt
namespace trans {
inline constexpr const char* kBaseName = "trans";
inline constexpr int kRecordIndex = 1;
inline constexpr int kKeyIndex = 3;
inline constexpr int kKeyAccountWidth = 10;
inline constexpr int kKeyLength = kPropertyKeyWidth + kKeyAccountWidth + kDateKeyWidth;
static_assert(kKeyLength == 26);

inline constexpr int kAccountField = 1;
inline constexpr int kSourceField = 2;
inline constexpr int kNameField = 3;
inline constexpr int kSideField = 4;
inline constexpr int kDescriptionField = 5;
inline constexpr int kDateField = 6;
inline constexpr int kPropertyField = 7;
inline constexpr int kCheckNumberField = 8;
inline constexpr int kAmountField = 9;
inline constexpr int kCheckAmountField = 10;
inline constexpr int kFieldCount = 10;

inline constexpr const char* kDisbursementsSource = "CD";
inline constexpr const char* kReceiptsSource = "CR";
inline constexpr const char* kDebit = "D";
inline constexpr const char* kCredit = "C";
}  // namespace trans

// Base names of the other group files, whose records are described with
// their modules (see the table at the top).
namespace checks {
inline constexpr const char* kBaseName = "checks";
}  // namespace checks
namespace receipt {
inline constexpr const char* kBaseName = "receipt";
}  // namespace receipt
namespace journal {
inline constexpr const char* kBaseName = "journal";
}  // namespace journal

}  // namespace layout

#endif  // RECORDS_LAYOUTS_H_
