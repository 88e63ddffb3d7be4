#include "receipts/nsf_posting.h"

#include <optional>
#include <string>
#include <utility>

#include "posting/posting.h"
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

// The amounts of a tenant record and of a returned check, read and added
// exactly in cents. The first amount that does not read exactly, or a sum
// that would pass the largest amount, is kept as the problem; the sums go
// on with 0 for it, and the record is then not to be written.
class ExactAmounts {
 public:
  ExactAmounts(std::string record, const FieldTable& check, std::string holder)
      : record_(std::move(record)), check_(check), holder_(std::move(holder)) {}

  std::string& record() { return record_; }
  // A line of the check; empty reads as 0.
  Cents line(int field) { return read(check_.text(field)); }
  // An amount field of the record; empty reads as 0.
  Cents field(int n) { return read(fieldAt(record_, n)); }
  void set(int n, Cents amount) {
    if (!centsInRange(amount)) {
      keep(amountPassesLargestDetail(holder_));
      return;
    }
    replaceField(record_, n, centsToText(amount));
  }
  void add(int n, Cents amount) { set(n, field(n) + amount); }
  const std::optional<std::string>& problem() const { return problem_; }

 private:
  Cents read(std::string_view text) {
    const std::optional<Cents> cents = readCents(text);
    if (!cents) keep(unreadableAmountDetail(holder_, text));
    return cents.value_or(0);
  }
  void keep(std::string detail) {
    if (!problem_) problem_ = std::move(detail);
  }

  std::string record_;
  const FieldTable& check_;
  std::string holder_;
  std::optional<std::string> problem_;
};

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

  std::string after;
  if (MaybeFault fault = tryTenantAfterNsf(record, check, gChain.currentDate, &after)) {
    return fault;
  }
  if (MaybeFault fault = tryRewriteTenant(check, after)) return fault;

  // The history keeps the check as a negative amount, so the receipt and
  // its reversal net to nothing.
  const std::string returned = checkAmount.empty() ? "" : "-" + std::string(checkAmount);
  return tryAddTenantCheck(gReceiptFiles.tchecks, property, name, gChain.currentDate, returned,
                           checkNumber, recordId);
}

}  // namespace

MaybeFault tryTenantAfterNsf(const std::string& tenant, const FieldTable& check,
                             std::string_view date, std::string* after) {
  ExactAmounts amounts(tenant, check, "tenant " + std::string(check.text(receipt::kNameField)));
  const auto present = [&](int field) { return !check.text(field).empty(); };
  Cents items = 0;
  for (int i = 0; i < layout::kChargeItemCount; ++i)
    items += amounts.line(receipt::kFirstItemField + i);
  const Cents rentAndFees =
      amounts.line(receipt::kRentField) + amounts.line(receipt::kOtherFeesField);

  const Cents balance = amounts.field(tenant::kBalanceField) + rentAndFees + items +
                        amounts.line(receipt::kAdvanceRentField);
  const std::int32_t returned = textToLong(fieldAt(tenant, tenant::kReturnedChecksField));
  std::string& t = amounts.record();
  replaceField(t, tenant::kReturnedChecksField, longToText(returned + 1));
  amounts.set(tenant::kBalanceField, balance);

  if (present(receipt::kSecurityField)) {
    amounts.add(tenant::kSecurityDepositField, -amounts.line(receipt::kSecurityField));
    replaceField(t, tenant::kSecurityDepositDateField, date);
  }
  if (present(receipt::kLastMonthField)) {
    amounts.add(tenant::kLastMonthRentField, -amounts.line(receipt::kLastMonthField));
  }
  if (present(receipt::kLateFeeField)) {
    amounts.add(tenant::kLateFeeDueField, amounts.line(receipt::kLateFeeField));
  }
  if (present(receipt::kCheckAmountField)) {
    amounts.add(tenant::kTotalReceivedField, -amounts.line(receipt::kCheckAmountField));
  }
  if (present(receipt::kCleaningField)) {
    amounts.add(tenant::kCleaningDepositField, -amounts.line(receipt::kCleaningField));
  }
  if (present(receipt::kRentField)) {
    amounts.add(tenant::kRentDueField, amounts.line(receipt::kRentField));
  }
  if (present(receipt::kOtherFeesField)) {
    amounts.add(tenant::kOtherFeesDueField, amounts.line(receipt::kOtherFeesField));
  }
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    if (present(receipt::kFirstItemField + i)) {
      amounts.add(tenant::kFirstItemDueField + i, amounts.line(receipt::kFirstItemField + i));
    }
  }
  amounts.add(tenant::kReceivedToDateField, -(rentAndFees + items));
  if (std::optional<std::string> detail = amounts.problem()) {
    return FileFault{kUpdatingTenant,
                     kTenantKeyName,
                     std::string(check.text(receipt::kNameField)),
                     kAmountOutOfRange,
                     fileNameOf(gReceiptFiles.tenant),
                     std::move(*detail)};
  }
  *after = std::move(t);
  return std::nullopt;
}

MaybeFault tryPostNsfCheck(const FieldTable& entry, std::string_view key, std::int32_t recordId) {
  return tryPostEntryAsUnit(
      gReceiptFiles.batch, key, recordId, [&] { return postNsfSteps(entry, recordId); },
      FileFault{kUpdatingTenant, kTenantKeyName, std::string(entry.text(receipt::kNameField)),
                kf::kOk, fileNameOf(gReceiptFiles.tenant)});
}

MaybeFault tryPostNsfBatch() {
  return tryPostEveryEntry(gReceiptFiles.batch, receipt::kFieldCount, tryPostNsfCheck);
}

void postNsfBatch() {
  if (MaybeFault fault = tryPostNsfBatch()) reportFault(*fault);
}
