#include "receipts/dues.h"

#include <algorithm>

#include "records/tenant_layouts.h"

namespace property = layout::property;
namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Wide enough for a rate times a quantity, exactly.
__extension__ typedef __int128 Wide;

// 10 to the power n, for n up to kQuantityScale + 2.
Wide powerOfTen(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The digits of a quantity at `scale` digits after the point (at least
// its own): at most 18 digits.
Wide atScale(const Quantity& q, int scale) { return q.digits * powerOfTen(scale - q.scale); }

// numerator / denominator (above 0), half away from zero. Both stay far
// inside 128 bits: a rate within the largest amount (under 10^15 cents)
// times a quantity of at most 18 digits, over 10^8 or a quantity.
Wide roundedQuotient(Wide numerator, Wide denominator) {
  Wide q = numerator / denominator;
  const Wide r = numerator % denominator;
  if (2 * (r < 0 ? -r : r) >= denominator) q += numerator < 0 ? -1 : 1;
  return q;
}

// The charge in cents, or 0 and the problem when it lies past the largest
// amount.
Cents chargeOf(Wide cents, ExactAmounts& amounts) {
  const Wide pastLargest = kMaxCents + 1;
  return amounts.checked(static_cast<Cents>(std::clamp(cents, -pastLargest, pastLargest)));
}

std::optional<Quantity> quantityOf(std::string_view text, ExactAmounts& amounts) {
  const std::optional<Quantity> q = readQuantity(text);
  if (!q) amounts.keepUnreadable(text);
  return q;
}

// The charge of one item per period, from its charge text: a share of the
// rate (share / basis x rate), a percentage of it, or an amount.
Cents itemCharge(std::string_view charge, std::string_view shareText, Cents rate,
                 const Quantity& basis, ExactAmounts& amounts) {
  if (charge.find('/') != std::string_view::npos) {
    const std::optional<Quantity> share = quantityOf(shareText, amounts);
    if (!share || basis.digits == 0) return 0;
    // Both quantities at the same scale, so that their ratio is that of
    // their digits.
    const int scale = std::max(share->scale, basis.scale);
    const Wide shares = atScale(*share, scale);
    const Wide total = atScale(basis, scale);
    const Wide sign = total < 0 ? -1 : 1;
    return chargeOf(roundedQuotient(sign * rate * shares, sign * total), amounts);
  }
  if (charge.find('%') != std::string_view::npos) {
    const std::optional<Quantity> percent = quantityOf(charge, amounts);
    if (!percent) return 0;
    return chargeOf(roundedQuotient(static_cast<Wide>(rate) * percent->digits,
                                    100 * powerOfTen(percent->scale)),
                    amounts);
  }
  return amounts.read(charge);
}

void setAmount(FieldTable& receipt, int field, Cents amount) {
  receipt.set(field, centsToText(amount));
}

}  // namespace

std::optional<Quantity> readQuantity(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  int sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  Quantity q;
  int integerDigits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (++integerDigits > kQuantityIntegerDigits) return std::nullopt;
    q.digits = q.digits * 10 + (text[i] - '0');
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]) && q.scale < kQuantityScale; ++i, ++q.scale) {
      q.digits = q.digits * 10 + (text[i] - '0');
    }
  }
  q.digits *= sign;
  return q;
}

PropertyRates propertyRates(std::string_view propertyRecord, ExactAmounts& amounts) {
  PropertyRates rates;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    rates.rate[i] = amounts.field(propertyRecord, property::kFirstItemRateField + i);
  }
  rates.shareBasis =
      quantityOf(fieldAt(propertyRecord, property::kShareBasisField), amounts).value_or(Quantity{});
  return rates;
}

ReceiptDues computeDues(std::string_view record, bool itemsInUse, const PropertyRates& rates) {
  ExactAmounts amounts("tenant " + std::string(fieldAt(record, tenant::kNameField)));
  const auto amountAt = [&](int field) { return amounts.field(record, field); };
  ReceiptDues d;
  const Cents base = amountAt(tenant::kBaseRentField);
  const Cents fees = amountAt(tenant::kOtherFeesField);
  d.balance = amountAt(tenant::kBalanceField);
  d.late = amountAt(tenant::kLateFeeDueField);
  d.rentDue = amountAt(tenant::kRentDueField);
  d.feesDue = amountAt(tenant::kOtherFeesDueField);
  if (itemsInUse) {
    const std::string_view share = fieldAt(record, tenant::kShareField);
    for (int i = 0; i < layout::kChargeItemCount; ++i) {
      d.itemDue[i] = amountAt(tenant::kFirstItemDueField + i);
      d.itemCharge[i] = itemCharge(fieldAt(record, tenant::kFirstItemChargeField + i), share,
                                   rates.rate[i], rates.shareBasis, amounts);
      d.itemsTotal += d.itemCharge[i];
    }
  }
  d.itemsTotal = amounts.checked(d.itemsTotal);
  d.itemsTotalText = centsToText(d.itemsTotal);
  // Each figure is a sum of a few amounts within the largest one, far
  // inside 64 bits; a figure past the largest amount is the problem.
  if (fieldAt(record, tenant::kChargesPendingField).starts_with(tenant::kChargesPending)) {
    d.amountDue = amounts.checked(fees + base + d.late + d.balance + d.itemsTotal);
    d.rentDue = amounts.checked(d.rentDue + base);
    d.feesDue = amounts.checked(d.feesDue + fees);
    for (int i = 0; i < layout::kChargeItemCount; ++i) {
      d.itemDue[i] = amounts.checked(d.itemDue[i] + d.itemCharge[i]);
    }
  } else {
    d.amountDue = amounts.checked(d.late + d.balance);
  }
  d.problem = amounts.problem();
  return d;
}

void defaultBreakdown(FieldTable& receipt, const ReceiptDues& dues) {
  Cents amount = lineAmount(receipt, receipt::kCheckAmountField);
  Cents credit = dues.balance < 0 ? -dues.balance : 0;
  const auto spend = [&](Cents due, int field) {
    Cents paid = 0;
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

Cents lineAmount(const FieldTable& receipt, int field) { return textToCents(receipt.text(field)); }

Cents receiptDifference(const FieldTable& receipt) {
  Cents lines = 0;
  for (int field = receipt::kRentField; field <= receipt::kSecurityField; ++field) {
    lines += lineAmount(receipt, field);
  }
  lines += lineAmount(receipt, receipt::kOtherAmountField);
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    lines += lineAmount(receipt, receipt::kFirstItemField + i);
  }
  return lineAmount(receipt, receipt::kCheckAmountField) - lines;
}

Cents paymentShortfall(const ReceiptDues& dues, const FieldTable& receipt) {
  return dues.amountDue - lineAmount(receipt, receipt::kCheckAmountField);
}

std::string amountDueText(const ReceiptDues& dues) {
  return dues.amountDue > 0 ? centsToText(dues.amountDue) : "0.00";
}
