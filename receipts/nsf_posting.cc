/*
 * Takes returned tenant checks out of the batch one at a time and undoes on the books what their
 * receipts did. Control runs from the batch loop through tryPostEntryAsUnit into postNsfSteps,
 * which reads the tenant, writes the ledger postings and transactions, works out the new tenant
 * record, rewrites it and adds the history line. The tenant file must stay on the record read
 * until it is rewritten. The files come from gReceiptFiles and the date from gChain, so both must
 * be set up before a batch is posted.
 */
#include "receipts/nsf_posting.h"

#include <optional>
#include <string>
#include <utility>

#include "posting/posting.h"
#include "receipts/exact_amounts.h"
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
  // These views borrow the text of the entry, so check must not change until the last step has
  // used them.
  const std::string_view property = check.text(receipt::kPropertyField);
  const std::string_view name = check.text(receipt::kNameField);
  const std::string_view checkAmount = check.text(receipt::kCheckAmountField);
  const std::string_view checkNumber = check.text(receipt::kCheckNumberField);
  const ReceiptTransaction transaction{name, kDescription, property, checkNumber, checkAmount};

  // Cash takes the whole check in one credit, and the lines then debit their own accounts. A check
  // of 150.00 with 10.00 late fee, 100.00 security and 40.00 on J gives one credit and three
  // debits.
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

  std::string after;
  // Worked out from the record read above, before anything is written to the tenant file, so an
  // amount out of range stops here and the unit takes the postings back.
  if (MaybeFault fault = tryTenantAfterNsf(record, check, gChain.currentDate, &after)) {
    return fault;
  }
  if (MaybeFault fault = tryRewriteTenant(check, after)) return fault;

  // The history keeps the check as a negative amount, so the receipt and
  // its reversal net to nothing.
  const std::string returned = checkAmount.empty() ? "" : "-" + std::string(checkAmount);
  // The record id goes along because two tenants can share a name key. An empty amount stays empty
  // instead of becoming a lone minus sign.
  return tryAddTenantCheck(gReceiptFiles.tchecks, property, name, gChain.currentDate, returned,
                           checkNumber, recordId);
}

}  // namespace

MaybeFault tryTenantAfterNsf(const std::string& tenant, const FieldTable& check,
                             std::string_view date, std::string* after) {
  const std::string_view name = check.text(receipt::kNameField);
  ExactAmounts amounts("tenant " + std::string(name));
  // Tests for text, not for value: a security line of 0.00 counts as present and still dates the
  // deposit.
  const auto present = [&](int field) { return !check.text(field).empty(); };
  const auto line = [&](int field) { return amounts.read(check.text(field)); };
  Cents items = 0;
  for (int i = 0; i < layout::kChargeItemCount; ++i) items += line(receipt::kFirstItemField + i);
  // Rent, fees and items move both the balance and the received to date; advance rent joins only
  // the balance. The late fee is in neither sum.
  const Cents rentAndFees = line(receipt::kRentField) + line(receipt::kOtherFeesField);

  std::string t = tenant;
  const Cents balance = amounts.field(t, tenant::kBalanceField) + rentAndFees + items +
                        line(receipt::kAdvanceRentField);
  // An empty count reads as 0, so the first returned check writes 1.
  const std::int32_t returned = textToLong(fieldAt(t, tenant::kReturnedChecksField));
  replaceField(t, tenant::kReturnedChecksField, longToText(returned + 1));
  amounts.setField(t, tenant::kBalanceField, balance);

  if (present(receipt::kSecurityField)) {
    amounts.addToField(t, tenant::kSecurityDepositField, -line(receipt::kSecurityField));
    replaceField(t, tenant::kSecurityDepositDateField, date);
  }
  if (present(receipt::kLastMonthField)) {
    amounts.addToField(t, tenant::kLastMonthRentField, -line(receipt::kLastMonthField));
  }
  if (present(receipt::kLateFeeField)) {
    amounts.addToField(t, tenant::kLateFeeDueField, line(receipt::kLateFeeField));
  }
  if (present(receipt::kCheckAmountField)) {
    // Lowered by the whole check, so an amount on J counts here although it has no tenant field of
    // its own: 2500.00 less 40.00 is 2460.00.
    amounts.addToField(t, tenant::kTotalReceivedField, -line(receipt::kCheckAmountField));
  }
  if (present(receipt::kCleaningField)) {
    amounts.addToField(t, tenant::kCleaningDepositField, -line(receipt::kCleaningField));
  }
  if (present(receipt::kRentField)) {
    amounts.addToField(t, tenant::kRentDueField, line(receipt::kRentField));
  }
  if (present(receipt::kOtherFeesField)) {
    amounts.addToField(t, tenant::kOtherFeesDueField, line(receipt::kOtherFeesField));
  }
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    if (present(receipt::kFirstItemField + i)) {
      amounts.addToField(t, tenant::kFirstItemDueField + i, line(receipt::kFirstItemField + i));
    }
  }
  amounts.addToField(t, tenant::kReceivedToDateField, -(rentAndFees + items));
  // The reads and sums above report no error themselves; amounts remembers it and is asked once
  // here, before *after is assigned.
  if (MaybeFault fault = amounts.fault(kUpdatingTenant, kTenantKeyName, std::string(name),
                                       fileNameOf(gReceiptFiles.tenant))) {
    return fault;
  }
  *after = std::move(t);
  return std::nullopt;
}

MaybeFault tryPostNsfCheck(const FieldTable& entry, std::string_view key, std::int32_t recordId) {
  // The FileFault describes a refused commit only; faults of the steps come back as they are.
  return tryPostEntryAsUnit(
      gReceiptFiles.batch, key, recordId, [&] { return postNsfSteps(entry, recordId); },
      FileFault{kUpdatingTenant, kTenantKeyName, std::string(entry.text(receipt::kNameField)),
                kf::kOk, fileNameOf(gReceiptFiles.tenant)});
}

MaybeFault tryPostNsfBatch() {
  // Checks posted before a fault stay posted and are gone from the batch, so a later run starts
  // with the one that failed.
  return tryPostEveryEntry(gReceiptFiles.batch, receipt::kFieldCount, tryPostNsfCheck);
}

void postNsfBatch() {
  if (MaybeFault fault = tryPostNsfBatch()) reportFault(*fault);
}
