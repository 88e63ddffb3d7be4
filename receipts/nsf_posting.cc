#include "receipts/nsf_posting.h"

#include "posting/posting.h"
#include "receipts/dues.h"
#include "receipts/posting_steps.h"
#include "receipts/run_state.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

constexpr std::string_view kDescription = "NSF CHECK";
constexpr std::string_view kUpdatingTenant = "updating tenant record";
constexpr std::string_view kTenantKeyName = "Tenant";

// The steps of one returned check, in their order; the caller's unit of
// work takes them back on a fault.
MaybeFault postNsfSteps(const FieldTable& check, std::int32_t recordId) {
  std::string record;
  if (MaybeFault fault = tryReadEntryTenant(check, recordId, &record)) return fault;
  const std::string_view property = check.text(receipt::kPropertyField);
  const std::string_view name = check.text(receipt::kNameField);
  const std::string_view checkAmount = check.text(receipt::kCheckAmountField);
  const std::string_view checkNumber = check.text(receipt::kCheckNumberField);
  const ReceiptTransaction transaction{name, kDescription, property, checkNumber, checkAmount};

  if (MaybeFault fault = tryPostWithTransaction(transaction, receiptCashAccount, checkAmount,
                                                layout::trans::kCredit)) {
    return fault;
  }
  for (const BreakdownAccount& line : breakdownAccounts(check)) {
    if (!linePosts(check, line)) continue;
    if (MaybeFault fault = tryPostWithTransaction(transaction, line.account, check.text(line.field),
                                                  layout::trans::kDebit)) {
      return fault;
    }
  }

  record = tenantAfterNsf(std::move(record), check, gChain.currentDate);
  if (MaybeFault fault = tryRewriteTenant(check, record)) return fault;

  // The history keeps the check as a negative amount, so the receipt and
  // its reversal net to nothing.
  const std::string returned = checkAmount.empty() ? "" : "-" + std::string(checkAmount);
  return tryAddTenantCheck(gReceiptFiles.tchecks, property, name, gChain.currentDate, returned,
                           checkNumber, recordId);
}

}  // namespace

std::string tenantAfterNsf(std::string t, const FieldTable& check, std::string_view date) {
  const auto present = [&](int field) { return !check.text(field).empty(); };
  const auto line = [&](int field) { return textToAmount(check.text(field)); };
  double items = 0;
  for (int i = 0; i < layout::kChargeItemCount; ++i) items += line(receipt::kFirstItemField + i);
  const double rentAndFees = line(receipt::kRentField) + line(receipt::kOtherFeesField);

  const double balance = amountField(t, tenant::kBalanceField) + rentAndFees + items +
                         line(receipt::kAdvanceRentField);
  const std::int32_t returned = textToLong(fieldAt(t, tenant::kReturnedChecksField));
  replaceField(t, tenant::kReturnedChecksField, longToText(returned + 1));
  setAmountField(t, tenant::kBalanceField, zeroWithinCent(balance));

  if (present(receipt::kSecurityField)) {
    addToAmountField(t, tenant::kSecurityDepositField, -line(receipt::kSecurityField));
    replaceField(t, tenant::kSecurityDepositDateField, date);
  }
  if (present(receipt::kLastMonthField)) {
    addToAmountField(t, tenant::kLastMonthRentField, -line(receipt::kLastMonthField));
  }
  if (present(receipt::kLateFeeField)) {
    addToAmountField(t, tenant::kLateFeeDueField, line(receipt::kLateFeeField));
  }
  if (present(receipt::kCheckAmountField)) {
    addToAmountField(t, tenant::kTotalReceivedField, -line(receipt::kCheckAmountField));
  }
  if (present(receipt::kCleaningField)) {
    addToAmountField(t, tenant::kCleaningDepositField, -line(receipt::kCleaningField));
  }
  if (present(receipt::kRentField)) {
    addToAmountField(t, tenant::kRentDueField, line(receipt::kRentField));
  }
  if (present(receipt::kOtherFeesField)) {
    addToAmountField(t, tenant::kOtherFeesDueField, line(receipt::kOtherFeesField));
  }
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    if (present(receipt::kFirstItemField + i)) {
      addToAmountField(t, tenant::kFirstItemDueField + i, line(receipt::kFirstItemField + i));
    }
  }
  addToAmountField(t, tenant::kReceivedToDateField, -(rentAndFees + items));
  return t;
}

MaybeFault tryPostNsfCheck(const FieldTable& entry, std::string_view key, std::int32_t recordId) {
  return tryPostEntryAsUnit(
      gReceiptFiles.batch, key, recordId, [&] { return postNsfSteps(entry, recordId); },
      FileFault{kUpdatingTenant, kTenantKeyName, std::string(entry.text(receipt::kNameField))});
}

MaybeFault tryPostNsfBatch() {
  return tryPostEveryEntry(gReceiptFiles.batch, receipt::kFieldCount, tryPostNsfCheck);
}

void postNsfBatch() {
  if (MaybeFault fault = tryPostNsfBatch()) reportFault(*fault);
}
