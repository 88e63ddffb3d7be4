// What a tenant owes now and how a check is spread over it.
//
// computeDues reads the tenant record: its balance, late fee and dues, and,
// when the period's charges are still pending (field 41 starting with "N"),
// the base rent, other fees and item charges on top of them. The default
// breakdown then spends the check on the rent, the other fees, the items
// and the late fee in that order, after using up a credit balance first.
//
// Every amount is read exactly and added in whole cents
// (records/numbers.h), so a receipt balances to the cent and an amount
// due is exactly what its lines add up to. An item charged as a share or a
// percentage of the property's rate is rounded to the cent (half a cent
// away from zero) when it is computed, since only whole cents are charged.
#ifndef RECEIPTS_DUES_H_
#define RECEIPTS_DUES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "receipts/exact_amounts.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"

// A number that is no amount, read exactly: a share basis, a tenant's
// share, a percentage. Its digits as one integer, and how many of them
// stand after the point.
struct Quantity {
  std::int64_t digits = 0;
  int scale = 0;
};
// The most digits after the point a quantity keeps (later ones are passed
// over), and the most before it (a text with more does not read).
inline constexpr int kQuantityScale = 6;
inline constexpr int kQuantityIntegerDigits = 12;

// Reads a quantity as the amount reader reads an amount (leading blanks,
// tabs and line feeds, an optional sign, digits, a point, digits, up to the
// first other character); "12.5%" gives 12.5. Empty when its integer part
// has more digits than kQuantityIntegerDigits.
std::optional<Quantity> readQuantity(std::string_view text);

// The item rates of a property (fields 33 to 37) and its total share basis
// (field 19), which items charged as a rate or a share are computed from.
struct PropertyRates {
  Cents rate[layout::kChargeItemCount] = {};
  Quantity shareBasis;
};

// Reads the rates from a property record; a rate or share basis that does
// not read exactly becomes the problem of `amounts` (and reads as 0).
PropertyRates propertyRates(std::string_view propertyRecord, ExactAmounts& amounts);

struct ReceiptDues {
  Cents amountDue = 0;
  Cents rentDue = 0;
  Cents feesDue = 0;
  Cents itemDue[layout::kChargeItemCount] = {};
  Cents late = 0;
  Cents balance = 0;
  Cents itemsTotal = 0;        // the period's item charges, shown on the screen
  std::string itemsTotalText;  // itemsTotal as two-decimal text
  Cents itemCharge[layout::kChargeItemCount] = {};
  // An amount of the record that does not read exactly, or a due or total
  // past the largest amount, in the words of a fault's detail. With one,
  // the figures above are not to be used: the caller reports it.
  std::optional<std::string> problem;
};

// The dues of a tenant record. Items count only when itemsInUse; their
// charges are computed from the rates of the tenant's property: a charge
// text with a slash is the tenant's share basis (field 57) over the
// property's, times the rate; one with a percent sign that percentage of
// the rate; any other the amount it reads as. A share of a property whose
// share basis is 0 charges nothing.
ReceiptDues computeDues(std::string_view tenantRecord, bool itemsInUse, const PropertyRates& rates);

// Fills lines C, D, E and K to O of the receipt (entries 4 to 6 and 15 to
// 19) with two-decimal text from its check amount (entry 3), and empties
// lines F to J (entries 7 to 12). A credit balance pays the dues first, in
// the order rent, fees, items, late fee; the check pays what is left of
// each in that order as far as it goes. Whatever the check exceeds the dues
// by stays on no line.
void defaultBreakdown(FieldTable& receipt, const ReceiptDues& dues);

// The check amount less every breakdown amount (C to I, the J amount, K to
// O): 0 when the receipt balances.
Cents receiptDifference(const FieldTable& receipt);

// The amount due less the check amount: above 0 an underpayment, below 0
// an overpayment.
Cents paymentShortfall(const ReceiptDues& dues, const FieldTable& receipt);

// The amount due as two-decimal text when it is above 0, else "0.00": the
// amount offered in brackets for the check and printed in the journal.
std::string amountDueText(const ReceiptDues& dues);

// The amount of an entry of the receipt (empty reads as 0). The receipt's
// amounts are typed into fields too narrow for an amount out of range.
Cents lineAmount(const FieldTable& receipt, int field);

#endif  // RECEIPTS_DUES_H_
