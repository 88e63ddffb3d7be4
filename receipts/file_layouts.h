// The field and index numbers of the records that the receipts functions
// read and write, in one place: the tenant record, the property and ledger
// entries that receipts read, and the receipt batch record with the mark
// that tells a batch of this program from one left by another.
//
// Tenant file, index 1: key = property id blank-padded to 10, then the
// 9-character name key (tenantKey); one record per tenant under its own
// record id. Only the fields below are read or written here; every other
// field goes back unchanged when the record is rewritten.
//
//   field  content
//   1      unit number
//   2      name, "LAST, FIRST"
//   20     number of returned (NSF) checks
//   22     security deposit held          23  date of the last deposit, MMDDYY
//   24     last month's rent held         25  cleaning deposit held
//   26     base rent (base fee)           27  other fees, per period
//   30     rent, fees and items received to date
//   31     current balance; below 0 a credit
//   41     charges pending: "N" first means the period's charges are not
//          yet in the balance and the dues
//   43     late fee due                   44  total received to date
//   45     rent due                       46  other fees due
//   47-51  due of charge items 1 to 5
//   52-56  charge of items 1 to 5: an amount, a percentage ("12.5%") or, with
//          a slash anywhere, a share of the property's rate
//   57     the tenant's share basis
//
// Receipt batch file ("receipt"), index 1: key = receiptKey (tenantKey and
// the check number as typed), record id = the tenant's record id, data =
// 19 fields:
//
//   field  line  content
//   1      -     tenant name as the tenant record stores it
//   2      A     check number, up to 10 characters
//   3      B     check amount
//   4-10   C-I   rent, other fees, late fee, advance rent, last month's
//                rent, cleaning deposit, security deposit
//   11     J     other: account number
//   12     J     other: amount
//   13     -     property id
//   14     -     unused, stored empty
//   15-19  K-O   charge items 1 to 5
//
// Amounts are two-decimal text or empty (counting as 0).
//
// Index 20 of the batch file holds one entry, the batch mark: key "BATCH",
// record id 0, data = the kind of batch ("RECEIPTS" or "NSF") and its
// terminator. A batch file with the mark is one of this program: each
// receipt's entry is removed in the same unit of work that posts it, so
// every entry of index 1 is a receipt not yet posted. A file without the
// mark was left by a program that keeps posted entries in the file and
// starts every batch afresh; its entries are never taken for receipts to
// post.
#ifndef RECEIPTS_FILE_LAYOUTS_H_
#define RECEIPTS_FILE_LAYOUTS_H_

// Tenant file.
inline constexpr int kTenantIndex = 1;
inline constexpr int kTenantUnit = 1;
inline constexpr int kTenantName = 2;
inline constexpr int kTenantNsfChecks = 20;
inline constexpr int kTenantSecurityDeposit = 22;
inline constexpr int kTenantSecurityDate = 23;
inline constexpr int kTenantLastMonthHeld = 24;
inline constexpr int kTenantCleaningDeposit = 25;
inline constexpr int kTenantBaseRent = 26;
inline constexpr int kTenantOtherFees = 27;
inline constexpr int kTenantReceived = 30;
inline constexpr int kTenantBalance = 31;
inline constexpr int kTenantChargesPending = 41;
inline constexpr int kTenantLateFee = 43;
inline constexpr int kTenantTotalReceived = 44;
inline constexpr int kTenantRentDue = 45;
inline constexpr int kTenantFeesDue = 46;
inline constexpr int kTenantFirstItemDue = 47;     // item i: 46 + i
inline constexpr int kTenantFirstItemCharge = 52;  // item i: 51 + i
inline constexpr int kTenantShare = 57;

// Property file, index 1 (the property id).
inline constexpr int kPropertyIndex = 1;
inline constexpr int kPropertyShareBasis = 19;
inline constexpr int kPropertyFirstItemRate = 33;  // item i: 32 + i

// Ledger file.
inline constexpr int kLedgerAccountIndex = 1;  // key: account number
inline constexpr int kLedgerAccountName = 2;
inline constexpr int kLedgerSettingsIndex = 11;  // key: setting name, data: account
inline constexpr int kLedgerItemNameIndex = 12;  // key: "MULTI1".."MULTI5", data: name

// Charge items.
inline constexpr int kItemCount = 5;

// Receipt batch file.
inline constexpr int kReceiptIndex = 1;
inline constexpr int kReceiptFieldCount = 19;
inline constexpr int kReceiptName = 1;
inline constexpr int kReceiptCheckNumber = 2;    // line A
inline constexpr int kReceiptCheckAmount = 3;    // line B
inline constexpr int kReceiptRent = 4;           // line C
inline constexpr int kReceiptOtherFees = 5;      // line D
inline constexpr int kReceiptLateFee = 6;        // line E
inline constexpr int kReceiptAdvanceRent = 7;    // line F
inline constexpr int kReceiptLastMonth = 8;      // line G
inline constexpr int kReceiptCleaning = 9;       // line H
inline constexpr int kReceiptSecurity = 10;      // line I
inline constexpr int kReceiptOtherAccount = 11;  // line J, account
inline constexpr int kReceiptOtherAmount = 12;   // line J, amount
inline constexpr int kReceiptProperty = 13;
inline constexpr int kReceiptUnused = 14;
inline constexpr int kReceiptFirstItem = 15;  // lines K to O: item i is 14 + i

inline constexpr int kBatchMarkIndex = 20;
inline constexpr char kBatchMarkKey[] = "BATCH";

#endif  // RECEIPTS_FILE_LAYOUTS_H_
