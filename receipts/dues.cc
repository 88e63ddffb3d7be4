#include "receipts/dues.h"

#include <algorithm>

#include "records/numbers.h"

namespace {

double amountAt(std::string_view record, int field) { return textToAmount(fieldAt(record, field)); }

// The charge of one item per period, from its charge text.
double itemCharge(std::string_view charge, double share, double rate, double shareBasis) {
  if (charge.find('/') != std::string_view::npos) {
    return shareBasis == 0 ? 0 : share / shareBasis * rate;
  }
  if (charge.find('%') != std::string_view::npos) return textToAmount(charge) / 100 * rate;
  return textToAmount(charge);
}

void setAmount(FieldTable& receipt, int field, double amount) {
  receipt.set(field, amountToText(amount, 2));
}

}  // namespace

PropertyRates propertyRates(std::string_view propertyRecord) {
  PropertyRates rates;
  for (int i = 0; i < kItemCount; ++i) {
    rates.rate[i] = amountAt(propertyRecord, kPropertyFirstItemRate + i);
  }
  rates.shareBasis = amountAt(propertyRecord, kPropertyShareBasis);
  return rates;
}

ReceiptDues computeDues(std::string_view tenant, bool itemsInUse, const PropertyRates& rates) {
  ReceiptDues d;
  const double base = amountAt(tenant, kTenantBaseRent);
  const double fees = amountAt(tenant, kTenantOtherFees);
  d.balance = amountAt(tenant, kTenantBalance);
  d.late = amountAt(tenant, kTenantLateFee);
  d.rentDue = amountAt(tenant, kTenantRentDue);
  d.feesDue = amountAt(tenant, kTenantFeesDue);
  if (itemsInUse) {
    const double share = amountAt(tenant, kTenantShare);
    for (int i = 0; i < kItemCount; ++i) {
      d.itemDue[i] = amountAt(tenant, kTenantFirstItemDue + i);
      d.itemCharge[i] = itemCharge(fieldAt(tenant, kTenantFirstItemCharge + i), share,
                                   rates.rate[i], rates.shareBasis);
      d.itemsTotal += d.itemCharge[i];
    }
  }
  d.itemsTotalText = amountToText(d.itemsTotal, 2);
  if (fieldAt(tenant, kTenantChargesPending).starts_with('N')) {
    d.amountDue = fees + base + d.late + d.balance + d.itemsTotal;
    d.rentDue += base;
    d.feesDue += fees;
    for (int i = 0; i < kItemCount; ++i) d.itemDue[i] += d.itemCharge[i];
  } else {
    d.amountDue = d.late + d.balance;
  }
  return d;
}

double zeroWithinCent(double amount) {
  return amount > -kCentThreshold && amount < kCentThreshold ? 0 : amount;
}

void defaultBreakdown(FieldTable& receipt, const ReceiptDues& dues) {
  double amount = lineAmount(receipt, kReceiptCheckAmount);
  double credit = dues.balance < 0 ? -dues.balance : 0;
  const auto spend = [&](double due, int field) {
    double paid = 0;
    if (due > credit) {
      due -= credit;
      credit = 0;
      paid = std::min(due, amount);
      amount -= paid;
    } else {
      credit -= due;
    }
    setAmount(receipt, field, paid);
  };
  spend(dues.rentDue, kReceiptRent);
  spend(dues.feesDue, kReceiptOtherFees);
  // Without items in use every item due is 0, so the item lines get 0.00.
  for (int i = 0; i < kItemCount; ++i) spend(dues.itemDue[i], kReceiptFirstItem + i);
  setAmount(receipt, kReceiptLateFee,
            dues.late > credit ? std::min(dues.late - credit, amount) : 0);
  for (int field = kReceiptAdvanceRent; field <= kReceiptOtherAmount; ++field) {
    receipt.set(field, "");
  }
}

double lineAmount(const FieldTable& receipt, int field) {
  return textToAmount(receipt.text(field));
}

double receiptDifference(const FieldTable& receipt) {
  double lines = 0;
  for (int field = kReceiptRent; field <= kReceiptSecurity; ++field) {
    lines += lineAmount(receipt, field);
  }
  lines += lineAmount(receipt, kReceiptOtherAmount);
  for (int i = 0; i < kItemCount; ++i) lines += lineAmount(receipt, kReceiptFirstItem + i);
  return zeroWithinCent(lineAmount(receipt, kReceiptCheckAmount) - lines);
}

double paymentShortfall(const ReceiptDues& dues, const FieldTable& receipt) {
  return zeroWithinCent(dues.amountDue - lineAmount(receipt, kReceiptCheckAmount));
}

std::string amountDueText(const ReceiptDues& dues) {
  return dues.amountDue > 0 ? amountToText(dues.amountDue, 2) : "0.00";
}
