#include "receipts/dues.h"

#include <algorithm>

#include "records/numbers.h"
#include "records/tenant_layouts.h"

namespace property = layout::property;
namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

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
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    rates.rate[i] = amountAt(propertyRecord, property::kFirstItemRateField + i);
  }
  rates.shareBasis = amountAt(propertyRecord, property::kShareBasisField);
  return rates;
}

ReceiptDues computeDues(std::string_view tenant, bool itemsInUse, const PropertyRates& rates) {
  ReceiptDues d;
  const double base = amountAt(tenant, tenant::kBaseRentField);
  const double fees = amountAt(tenant, tenant::kOtherFeesField);
  d.balance = amountAt(tenant, tenant::kBalanceField);
  d.late = amountAt(tenant, tenant::kLateFeeDueField);
  d.rentDue = amountAt(tenant, tenant::kRentDueField);
  d.feesDue = amountAt(tenant, tenant::kOtherFeesDueField);
  if (itemsInUse) {
    const double share = amountAt(tenant, tenant::kShareField);
    for (int i = 0; i < layout::kChargeItemCount; ++i) {
      d.itemDue[i] = amountAt(tenant, tenant::kFirstItemDueField + i);
      d.itemCharge[i] = itemCharge(fieldAt(tenant, tenant::kFirstItemChargeField + i), share,
                                   rates.rate[i], rates.shareBasis);
      d.itemsTotal += d.itemCharge[i];
    }
  }
  d.itemsTotalText = amountToText(d.itemsTotal, 2);
  if (fieldAt(tenant, tenant::kChargesPendingField).starts_with(tenant::kChargesPending)) {
    d.amountDue = fees + base + d.late + d.balance + d.itemsTotal;
    d.rentDue += base;
    d.feesDue += fees;
    for (int i = 0; i < layout::kChargeItemCount; ++i) d.itemDue[i] += d.itemCharge[i];
  } else {
    d.amountDue = d.late + d.balance;
  }
  return d;
}

double zeroWithinCent(double amount) {
  return amount > -kCentThreshold && amount < kCentThreshold ? 0 : amount;
}

void defaultBreakdown(FieldTable& receipt, const ReceiptDues& dues) {
  double amount = lineAmount(receipt, receipt::kCheckAmountField);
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
  spend(dues.rentDue, receipt::kRentField);
  spend(dues.feesDue, receipt::kOtherFeesField);
  // Without items in use every item due is 0, so the item lines get 0.00.
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    spend(dues.itemDue[i], receipt::kFirstItemField + i);
  }
  setAmount(receipt, receipt::kLateFeeField,
            dues.late > credit ? std::min(dues.late - credit, amount) : 0);
  for (int field = receipt::kAdvanceRentField; field <= receipt::kOtherAmountField; ++field) {
    receipt.set(field, "");
  }
}

double lineAmount(const FieldTable& receipt, int field) {
  return textToAmount(receipt.text(field));
}

double receiptDifference(const FieldTable& receipt) {
  double lines = 0;
  for (int field = receipt::kRentField; field <= receipt::kSecurityField; ++field) {
    lines += lineAmount(receipt, field);
  }
  lines += lineAmount(receipt, receipt::kOtherAmountField);
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    lines += lineAmount(receipt, receipt::kFirstItemField + i);
  }
  return zeroWithinCent(lineAmount(receipt, receipt::kCheckAmountField) - lines);
}

double paymentShortfall(const ReceiptDues& dues, const FieldTable& receipt) {
  return zeroWithinCent(dues.amountDue - lineAmount(receipt, receipt::kCheckAmountField));
}

std::string amountDueText(const ReceiptDues& dues) {
  return dues.amountDue > 0 ? amountToText(dues.amountDue, 2) : "0.00";
}
