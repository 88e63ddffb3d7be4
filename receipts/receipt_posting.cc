/*
 * Posts batch receipts to the ledger, the transactions, the check history and the tenant record.
 * tryPostReceiptBatch hands each entry to tryPostReceipt, which runs postReceiptSteps as one unit
 * of work. The steps read the tenant, compute the dues, debit cash, write the history, rewrite the
 * tenant and credit the breakdown accounts. A fault at any step is returned up the chain, and
 * postReceiptBatch is where it gets reported.
 */
#include "receipts/receipt_posting.h"

#include <algorithm>
#include <string>

#include "posting/posting.h"
#include "receipts/exact_amounts.h"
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

// An amount of 0.00 counts as present; only empty text does not. A deposit receipt with 0.00 on
// its rent line therefore still goes through the payment branch of tryTenantAfterReceipt.
bool present(const FieldTable& receipt, int field) { return !receipt.text(field).empty(); }

// The steps of one receipt, in their order; the caller's unit of work
// takes them back on a fault.
MaybeFault postReceiptSteps(const FieldTable& receipt, std::int32_t recordId) {
  std::string tenant;
  // The record id is needed beside the key because tenants can share one: ADAMS, AMY and ADAMS,
  // ANN both have the name key "ADAMS   A".
  if (MaybeFault fault = tryReadEntryTenant(receipt, recordId, &tenant)) return fault;
  const std::string_view property = receipt.text(receipt::kPropertyField);
  const std::string_view name = receipt.text(receipt::kNameField);
  PropertyRates rates;
  if (gLedgerDefaults.itemsInUse) {
    if (MaybeFault fault = tryRatesOfProperty(property, &rates)) return fault;
  }
  // The dues come from the record as read just now, so a second receipt of the same tenant starts
  // from what the first one left. A problem with them is returned before anything is posted.
  const ReceiptDues dues = computeDues(tenant, gLedgerDefaults.itemsInUse, rates);
  if (dues.problem) {
    return FileFault{kUpdatingTenant,   kTenantKeyName, std::string(name),
                     kAmountOutOfRange, fileNameOf(gReceiptFiles.tenant), *dues.problem};
  }

  const std::string_view checkAmount = receipt.text(receipt::kCheckAmountField);
  const std::string_view checkNumber = receipt.text(receipt::kCheckNumberField);
  // Every posting of the receipt shares this transaction, which carries the full check amount
  // beside the posting's own. A rent credit of 200.00 from a check of 285.00 records both figures.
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

  std::string after;
  if (MaybeFault fault = tryTenantAfterReceipt(tenant, receipt, dues, gChain.currentDate, &after)) {
    return fault;
  }
  if (MaybeFault fault = tryRewriteTenant(receipt, after)) return fault;

  // Nothing here compares the credits with the cash debit above; the entry loop is what holds a
  // receipt back until its lines equal the check amount.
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

MaybeFault tryTenantAfterReceipt(const std::string& tenant, const FieldTable& receipt,
                                 const ReceiptDues& dues, std::string_view date,
                                 std::string* after) {
  const std::string_view name = receipt.text(receipt::kNameField);
  // Reading and adding go on after an amount fails; the trouble is collected here and asked for
  // once, near the end, before the result is handed over.
  ExactAmounts amounts("tenant " + std::string(name));
  const auto line = [&](int field) { return amounts.read(receipt.text(field)); };
  std::string t = tenant;
  if (present(receipt, receipt::kSecurityField)) {
    amounts.addToField(t, tenant::kSecurityDepositField, line(receipt::kSecurityField));
    replaceField(t, tenant::kSecurityDepositDateField, date);
  }
  if (present(receipt, receipt::kLastMonthField)) {
    amounts.addToField(t, tenant::kLastMonthRentField, line(receipt::kLastMonthField));
  }
  if (present(receipt, receipt::kLateFeeField)) {
    amounts.addToField(t, tenant::kLateFeeDueField, -line(receipt::kLateFeeField));
  }
  if (present(receipt, receipt::kCheckAmountField)) {
    amounts.addToField(t, tenant::kTotalReceivedField, line(receipt::kCheckAmountField));
  }
  if (present(receipt, receipt::kCleaningField)) {
    amounts.addToField(t, tenant::kCleaningDepositField, line(receipt::kCleaningField));
  }

  const bool payment = std::any_of(std::begin(kPaymentLines), std::end(kPaymentLines),
                                   [&](int field) { return present(receipt, field); });
  if (payment) {
    const std::string_view flag = fieldAt(t, tenant::kChargesPendingField);
    // Only the first character changes, so "NX" becomes "YX". An empty flag becomes "Y"; the test
    // for empty is needed because substr(1) on an empty view throws.
    replaceField(
        t, tenant::kChargesPendingField,
        std::string(1, tenant::kChargesPosted) + std::string(flag.substr(flag.empty() ? 0 : 1)));
    const Cents rent = line(receipt::kRentField);
    const Cents fees = line(receipt::kOtherFeesField);
    // A due stops at 0 while the balance takes the excess: 250.00 paid on 100.00 of rent leaves
    // 0.00 due, and the other 150.00 shows as a credit in the balance.
    amounts.setField(t, tenant::kRentDueField, std::max<Cents>(0, dues.rentDue - rent));
    amounts.setField(t, tenant::kOtherFeesDueField, std::max<Cents>(0, dues.feesDue - fees));
    Cents items = 0;
    for (int i = 0; i < layout::kChargeItemCount; ++i) {
      const Cents paid = line(receipt::kFirstItemField + i);
      items += paid;
      amounts.setField(t, tenant::kFirstItemDueField + i,
                       std::max<Cents>(0, dues.itemDue[i] - paid));
    }
    // The late fee is left out on both sides, from the amount due and from the lines paid. With
    // 930.00 due, 35.00 of it late fee, 875.00 rent and 90.00 advance rent give 895.00 - 965.00 =
    // -70.00, a credit.
    amounts.setField(t, tenant::kBalanceField,
                     dues.amountDue - dues.late -
                         (rent + fees + line(receipt::kAdvanceRentField) + items));
    // Advance rent is not counted here, though it lowers the balance and is part of the total
    // received, which takes the whole check.
    amounts.addToField(t, tenant::kReceivedToDateField, rent + fees + items);
  }
  if (MaybeFault fault = amounts.fault(kUpdatingTenant, kTenantKeyName, std::string(name),
                                       fileNameOf(gReceiptFiles.tenant))) {
    return fault;
  }
  *after = std::move(t);
  return std::nullopt;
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
