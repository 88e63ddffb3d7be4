#include "receipts/receipt_posting.h"

#include <algorithm>
#include <string>

#include "posting/posting.h"
#include "receipts/posting_steps.h"
#include "receipts/property_rates.h"
#include "receipts/run_state.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

constexpr std::string_view kUpdatingTenant = "updating tenant record";
constexpr std::string_view kTenantKeyName = "Tenant";

// The lines that move the tenant's dues and balance: rent, other fees,
// advance rent and the items.
constexpr int kPaymentLines[] = {receipt::kRentField,          receipt::kOtherFeesField,
                                 receipt::kAdvanceRentField,   receipt::kFirstItemField,
                                 receipt::kFirstItemField + 1, receipt::kFirstItemField + 2,
                                 receipt::kFirstItemField + 3, receipt::kFirstItemField + 4};

bool present(const FieldTable& receipt, int field) { return !receipt.text(field).empty(); }

// The steps of one receipt, in their order; the caller's unit of work
// takes them back on a fault.
MaybeFault postReceiptSteps(const FieldTable& receipt, std::int32_t recordId) {
  std::string tenant;
  if (MaybeFault fault = tryReadEntryTenant(receipt, recordId, &tenant)) return fault;
  const std::string_view property = receipt.text(receipt::kPropertyField);
  const std::string_view name = receipt.text(receipt::kNameField);
  const ReceiptDues dues =
      computeDues(tenant, gLedgerDefaults.itemsInUse, ratesOfProperty(property));

  const std::string_view checkAmount = receipt.text(receipt::kCheckAmountField);
  const std::string_view checkNumber = receipt.text(receipt::kCheckNumberField);
  const ReceiptTransaction transaction{name, name, property, checkNumber, checkAmount};
  if (MaybeFault fault = tryPostWithTransaction(transaction, receiptCashAccount, checkAmount,
                                                layout::trans::kDebit)) {
    return fault;
  }
  if (MaybeFault fault =
          tryAddTenantCheck(gReceiptFiles.tchecks, property, name, gChain.currentDate, checkAmount,
                            checkNumber, recordId)) {
    return fault;
  }

  tenant = tenantAfterReceipt(std::move(tenant), receipt, dues, gChain.currentDate);
  if (MaybeFault fault = tryRewriteTenant(receipt, tenant)) return fault;

  for (const BreakdownAccount& line : breakdownAccounts(receipt)) {
    if (!linePosts(receipt, line)) continue;
    if (MaybeFault fault = tryPostWithTransaction(
            transaction, line.account, receipt.text(line.field), layout::trans::kCredit)) {
      return fault;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string tenantAfterReceipt(std::string tenant, const FieldTable& receipt,
                               const ReceiptDues& dues, std::string_view date) {
  const auto line = [&](int field) { return textToAmount(receipt.text(field)); };
  if (present(receipt, receipt::kSecurityField)) {
    addToAmountField(tenant, tenant::kSecurityDepositField, line(receipt::kSecurityField));
    replaceField(tenant, tenant::kSecurityDepositDateField, date);
  }
  if (present(receipt, receipt::kLastMonthField)) {
    addToAmountField(tenant, tenant::kLastMonthRentField, line(receipt::kLastMonthField));
  }
  if (present(receipt, receipt::kLateFeeField))
    addToAmountField(tenant, tenant::kLateFeeDueField, -line(receipt::kLateFeeField));
  if (present(receipt, receipt::kCheckAmountField)) {
    addToAmountField(tenant, tenant::kTotalReceivedField, line(receipt::kCheckAmountField));
  }
  if (present(receipt, receipt::kCleaningField)) {
    addToAmountField(tenant, tenant::kCleaningDepositField, line(receipt::kCleaningField));
  }

  const bool payment = std::any_of(std::begin(kPaymentLines), std::end(kPaymentLines),
                                   [&](int field) { return present(receipt, field); });
  if (!payment) return tenant;
  const std::string_view flag = fieldAt(tenant, tenant::kChargesPendingField);
  replaceField(
      tenant, tenant::kChargesPendingField,
      std::string(1, tenant::kChargesPosted) + std::string(flag.substr(flag.empty() ? 0 : 1)));
  setAmountField(tenant, tenant::kRentDueField,
                 std::max(0.0, dues.rentDue - line(receipt::kRentField)));
  setAmountField(tenant, tenant::kOtherFeesDueField,
                 std::max(0.0, dues.feesDue - line(receipt::kOtherFeesField)));
  double items = 0;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    const double paid = line(receipt::kFirstItemField + i);
    items += paid;
    setAmountField(tenant, tenant::kFirstItemDueField + i, std::max(0.0, dues.itemDue[i] - paid));
  }
  const double rentAndFees = line(receipt::kRentField) + line(receipt::kOtherFeesField);
  setAmountField(tenant, tenant::kBalanceField,
                 zeroWithinCent(dues.amountDue - dues.late -
                                (rentAndFees + line(receipt::kAdvanceRentField) + items)));
  addToAmountField(tenant, tenant::kReceivedToDateField, rentAndFees + items);
  return tenant;
}

MaybeFault tryPostReceipt(const FieldTable& entry, std::string_view key, std::int32_t recordId) {
  return tryPostEntryAsUnit(
      gReceiptFiles.batch, key, recordId, [&] { return postReceiptSteps(entry, recordId); },
      FileFault{kUpdatingTenant, kTenantKeyName, std::string(entry.text(receipt::kNameField)),
                kf::kOk, fileNameOf(gReceiptFiles.tenant)});
}

MaybeFault tryPostReceiptBatch() {
  return tryPostEveryEntry(gReceiptFiles.batch, receipt::kFieldCount, tryPostReceipt);
}

void postReceiptBatch() {
  if (MaybeFault fault = tryPostReceiptBatch()) reportFault(*fault);
}
