// The record layouts of the receipts module's shared files: tenants and the
// tenant check history. The conventions of every layout (fields, key
// parts, record ids, read sizes) are those of layouts.h.
#ifndef RECORDS_TENANT_LAYOUTS_H_
#define RECORDS_TENANT_LAYOUTS_H_

#include "records/layouts.h"

namespace layout {

// "tenant", the tenant file (members of a condominium), maintained by the
// suite's other programs; the receipts bring dues and balances up to date.
// Index 1: key = the property id padded to 10 followed by the name key of
// the tenant's name (19 characters). Every tenant has a record id of its
// own, which its receipts and its check history carry, so two tenants with
// the same key stay apart. Read 640; a receipt rewrites the record whole.
//
//   field    content
//   1        unit number
//   2        name, last name first ("SMITH, JOHN")
//   20       number of returned (NSF) checks
//   22       security deposit held (amount)
//   23       date of the last security deposit MMDDYY
//   24       last month's rent held
//   25       cleaning deposit held
//   26       base rent (base fee): the periodic charge
//   27       other fees: the periodic charge
//   30       rent, fees and items received to date
//   31       current balance; negative: the tenant has a credit
//   41       charges pending: a first character "N" means the charges of
//            fields 26, 27 and the items are not yet in the balance and the
//            dues; receipt posting makes it "Y"
//   43       late fee due
//   44       total received to date
//   45       rent due
//   46       other fees due
//   47-51    the dues of charge items 1 to 5
//   52-56    the charges of items 1 to 5 per period, as text: an amount, a
//            percentage (a number and "%") of the property's item rate, or
//            any text with a "/" for the tenant's share of that rate
//   57       the tenant's share basis (its area or units, for example)
//
// Fields 29 and 32 to 40 are amounts that the suite's other programs keep
// (the suite's own tenant files hold 0.00 or an amount there).
namespace tenant {
inline constexpr const char* kBaseName = "tenant";
inline constexpr int kIndex = 1;
inline constexpr int kKeyLength = kPropertyKeyWidth + kNameKeyWidth;
static_assert(kKeyLength == 19);
inline constexpr int kRecordSize = 640;

inline constexpr int kUnitField = 1;
inline constexpr int kNameField = 2;
inline constexpr int kReturnedChecksField = 20;
inline constexpr int kSecurityDepositField = 22;
inline constexpr int kSecurityDepositDateField = 23;
inline constexpr int kLastMonthRentField = 24;
inline constexpr int kCleaningDepositField = 25;
inline constexpr int kBaseRentField = 26;
inline constexpr int kOtherFeesField = 27;
inline constexpr int kReceivedToDateField = 30;
inline constexpr int kBalanceField = 31;
inline constexpr int kChargesPendingField = 41;
inline constexpr int kLateFeeDueField = 43;
inline constexpr int kTotalReceivedField = 44;
inline constexpr int kRentDueField = 45;
inline constexpr int kOtherFeesDueField = 46;
inline constexpr int kFirstItemDueField = 47;     // item i (from 1): field 46 + i
inline constexpr int kFirstItemChargeField = 52;  // item i (from 1): field 51 + i
inline constexpr int kShareField = 57;
inline constexpr int kFieldCount = kShareField;
static_assert(kFirstItemChargeField == kFirstItemDueField + kChargeItemCount);
static_assert(kShareField == kFirstItemChargeField + kChargeItemCount);

inline constexpr int kOtherAmountFields[] = {29, 32, 33, 34, 35, 36, 37, 38, 39, 40};

inline constexpr char kChargesPending = 'N';
inline constexpr char kChargesPosted = 'Y';
}  // namespace tenant

// "tchecks", the tenant check history: one record per tenant check posted,
// written by the posting engine (addTenantCheck). Index 1 only: key = the
// property id padded to 10, the name key of the tenant's name, the tenant's
// record id as 10 zero-padded digits and the sort form of the date (35
// characters), under a new record id.
//
//   field  content
//   1      property id
//   2      tenant name, as the tenant record holds it
//   3      date MMDDYY
//   4      amount (negative for a returned check)
//   5      check number
//   6      empty when written
namespace tchecks {
inline constexpr const char* kBaseName = "tchecks";
inline constexpr int kIndex = 1;
inline constexpr int kRecordIdWidth = 10;
inline constexpr int kKeyLength =
    kPropertyKeyWidth + kNameKeyWidth + kRecordIdWidth + kDateKeyWidth;
static_assert(kKeyLength == 35);

inline constexpr int kPropertyField = 1;
inline constexpr int kNameField = 2;
inline constexpr int kDateField = 3;
inline constexpr int kAmountField = 4;
inline constexpr int kCheckNumberField = 5;
inline constexpr int kSpareField = 6;
inline constexpr int kFieldCount = 6;
}  // namespace tchecks

// "receipt", the batch of tenant receipts or of returned (NSF) tenant checks
// being made; the suite's other programs write it too, and keep every entry
// in it after posting. Base name in layouts.h.
//
//   index  key                        record id      data
//   1      receipt key: the tenant    the tenant's   the entry, below; read
//          key (19) followed by the   record id      kRecordSize, 80 bytes
//          check number as typed                     for each field
//   20     "BATCH"                    0              the batch mark: "RECEIPTS"
//                                                    or "NSF" and its
//                                                    terminator; read kMarkSize
//
//   field  line  content
//   1      -     tenant name as the tenant record holds it
//   2      A     check number, up to 10 characters
//   3      B     check amount
//   4      C     rent (base fee)
//   5      D     other fees
//   6      E     late fee
//   7      F     advance rent (advance fees)
//   8      G     last month's rent (fees)
//   9      H     cleaning deposit
//   10     I     security deposit
//   11     J     other: account number
//   12     J     other: amount
//   13     -     property id
//   14     -     unused, stored empty
//   15-19  K-O   the amounts of charge items 1 to 5
//
// Amounts are two-decimal text or empty, which counts as 0.
//
// The batch mark (in "journal" too) is written only by these programs. A batch file with it
// holds nothing but entries still to post (each receipt's entry goes in the
// unit of work that posts it), and says whether they are receipts or
// returned checks, which must never be taken for each other. A file without
// it was left by a program that keeps posted entries, so its entries are
// never posted again.
namespace receipt {
inline constexpr int kIndex = 1;
inline constexpr int kFieldCount = 19;
inline constexpr int kRecordSize = kFieldCount * 80;

inline constexpr int kNameField = 1;
inline constexpr int kCheckNumberField = 2;    // line A
inline constexpr int kCheckAmountField = 3;    // line B
inline constexpr int kRentField = 4;           // line C
inline constexpr int kOtherFeesField = 5;      // line D
inline constexpr int kLateFeeField = 6;        // line E
inline constexpr int kAdvanceRentField = 7;    // line F
inline constexpr int kLastMonthField = 8;      // line G
inline constexpr int kCleaningField = 9;       // line H
inline constexpr int kSecurityField = 10;      // line I
inline constexpr int kOtherAccountField = 11;  // line J, the account
inline constexpr int kOtherAmountField = 12;   // line J, the amount
inline constexpr int kPropertyField = 13;
inline constexpr int kUnusedField = 14;
inline constexpr int kFirstItemField = 15;  // lines K to O: item i (from 1) is field 14 + i
static_assert(kFirstItemField + kChargeItemCount - 1 == kFieldCount);

inline constexpr int kMarkIndex = 20;
inline constexpr const char* kMarkKey = "BATCH";
inline constexpr const char* kReceiptsMark = "RECEIPTS";
inline constexpr const char* kNsfMark = "NSF";
inline constexpr int kMarkSize = 16;
}  // namespace receipt

// "journal", the batch of miscellaneous receipts (or of such checks
// returned unpaid) being made; base name in layouts.h. Entries carry no
// key: each is found by its entry number, the record id the file's counter
// gave it, so index 1 holds them in the order they were entered.
//
//   index  key          record id          data
//   1      "" (empty)   the entry number   the entry, below; read kRecordSize
//   20     "BATCH"      0                  the batch mark, as in "receipt"
//
//   field  line  content
//   1      -     the entry number as decimal text
//   2      A     the account credited (debited for a returned check)
//   3      B     check number, up to 10 characters
//   4      C     amount
//   5      D     from: the payer, up to 30 characters
//   6      E     description, up to 30 characters
//   7      F     property id
namespace journal {
inline constexpr int kIndex = 1;
inline constexpr const char* kEntryKey = "";
inline constexpr int kFieldCount = 7;
inline constexpr int kRecordSize = kFieldCount * 80;

inline constexpr int kEntryNumberField = 1;
inline constexpr int kAccountField = 2;      // line A
inline constexpr int kCheckNumberField = 3;  // line B
inline constexpr int kAmountField = 4;       // line C
inline constexpr int kFromField = 5;         // line D
inline constexpr int kDescriptionField = 6;  // line E
inline constexpr int kPropertyField = 7;     // line F

inline constexpr int kMarkIndex = receipt::kMarkIndex;
}  // namespace journal

}  // namespace layout

#endif  // RECORDS_TENANT_LAYOUTS_H_
