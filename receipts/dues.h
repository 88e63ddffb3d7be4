// What a tenant owes now and how a check is spread over it.
//
// computeDues reads the tenant record: its balance, late fee and dues, and,
// when the period's charges are still pending (field 41 starting with "N"),
// the base rent, other fees and item charges on top of them. The default
// breakdown then spends the check on the rent, the other fees, the items
// and the late fee in that order, after using up a credit balance first.
#ifndef RECEIPTS_DUES_H_
#define RECEIPTS_DUES_H_

#include <string>
#include <string_view>

#include "receipts/file_layouts.h"
#include "records/records.h"

// The item rates of a property (fields 33 to 37) and its total share basis
// (field 19), which items charged as a rate or a share are computed from.
struct PropertyRates {
  double rate[kItemCount] = {};
  double shareBasis = 0;
};

// Reads the rates from a property record.
PropertyRates propertyRates(std::string_view propertyRecord);

struct ReceiptDues {
  double amountDue = 0;
  double rentDue = 0;
  double feesDue = 0;
  double itemDue[kItemCount] = {};
  double late = 0;
  double balance = 0;
  double itemsTotal = 0;       // the period's item charges, shown on the screen
  std::string itemsTotalText;  // itemsTotal as two-decimal text
  double itemCharge[kItemCount] = {};
};

// The dues of a tenant record. Items count only when itemsInUse; their
// charges are computed from the rates of the tenant's property: a charge
// text with a slash is the tenant's share basis (field 57) over the
// property's, times the rate; one with a percent sign that percentage of
// the rate; any other the amount it reads as. A share of a property whose
// share basis is 0 charges nothing.
ReceiptDues computeDues(std::string_view tenantRecord, bool itemsInUse, const PropertyRates& rates);

// The amount, or 0 when it lies strictly between minus and plus the double
// just below 0.01, so that a sum of two-decimal amounts that should be 0 is
// 0 while a true cent stays a cent.
double zeroWithinCent(double amount);
// The threshold itself: a shortfall above it is an underpayment.
inline constexpr double kCentThreshold = 0.009999999999999998;

// Fills lines C, D, E and K to O of the receipt (entries 4 to 6 and 15 to
// 19) with two-decimal text from its check amount (entry 3), and empties
// lines F to J (entries 7 to 12). A credit balance pays the dues first, in the order
// rent, fees, items, late fee; the check pays what is left of each in that
// order as far as it goes. Whatever the check exceeds the dues by stays on
// no line.
void defaultBreakdown(FieldTable& receipt, const ReceiptDues& dues);

// The check amount less every breakdown amount (C to I, the J amount, K to
// O), after zeroWithinCent: 0 when the receipt balances.
double receiptDifference(const FieldTable& receipt);

// The amount due less the check amount, after zeroWithinCent: above 0 an
// underpayment, below 0 an overpayment.
double paymentShortfall(const ReceiptDues& dues, const FieldTable& receipt);

// The amount due as two-decimal text when it is above 0, else "0.00": the
// amount offered in brackets for the check and printed in the journal.
std::string amountDueText(const ReceiptDues& dues);

// The amount of an entry of the receipt (empty reads as 0).
double lineAmount(const FieldTable& receipt, int field);

#endif  // RECEIPTS_DUES_H_
