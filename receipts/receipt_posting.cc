#include "receipts/receipt_posting.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/unit_of_work.h"
#include "posting/posting.h"
#include "receipts/property_rates.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_keys.h"
#include "receipts/run_state.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

constexpr std::string_view kSource = layout::trans::kReceiptsSource;
constexpr std::string_view kDebit = layout::trans::kDebit;
constexpr std::string_view kCredit = layout::trans::kCredit;
constexpr std::string_view kFindingTenant = "finding tenant record for receipt";
constexpr std::string_view kUpdatingTenant = "updating tenant record";
constexpr std::string_view kDeletingEntry = "deleting record";
constexpr std::string_view kTenantKeyName = "Tenant";

constexpr std::string_view kPostQuestion = "Do you want to post the entries ? (Y/N) ";
constexpr std::string_view kPostingNow = "Posting. Do not interrupt !!";
constexpr std::string_view kNotPosted = "Entries not posted at this time !!";

// The lines that move the tenant's dues and balance: rent, other fees,
// advance rent and the items.
constexpr int kPaymentLines[] = {receipt::kRentField,          receipt::kOtherFeesField,
                                 receipt::kAdvanceRentField,   receipt::kFirstItemField,
                                 receipt::kFirstItemField + 1, receipt::kFirstItemField + 2,
                                 receipt::kFirstItemField + 3, receipt::kFirstItemField + 4};

bool present(const FieldTable& receipt, int field) { return !receipt.text(field).empty(); }

double amountOf(std::string_view record, int field) { return textToAmount(fieldAt(record, field)); }

void setAmount(std::string& record, int field, double amount) {
  replaceField(record, field, amountToText(amount, 2));
}

void addTo(std::string& record, int field, double amount) {
  setAmount(record, field, amountOf(record, field) + amount);
}

// A credit of the account table: the line, its account and whether a
// non-empty 0 is posted.
struct CreditLine {
  int field;
  std::string account;
  bool zeroPosts;
};

std::vector<CreditLine> creditLines(const FieldTable& receipt) {
  const LedgerDefaults& d = gLedgerDefaults;
  std::vector<CreditLine> lines = {
      {receipt::kRentField, d.rent, false},
      {receipt::kOtherFeesField, d.fee, false},
      {receipt::kLateFeeField, d.late, false},
      {receipt::kAdvanceRentField, d.rent, true},
      {receipt::kLastMonthField, d.last, true},
      {receipt::kCleaningField, d.clean, true},
      {receipt::kSecurityField, d.sec, true},
      {receipt::kOtherAmountField, std::string(receipt.text(receipt::kOtherAccountField)), true},
  };
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    lines.push_back({receipt::kFirstItemField + i, d.items[i].account, false});
  }
  return lines;
}

// One posting of the receipt: the account record, then its transaction.
MaybeFault tryPost(const FieldTable& receipt, std::string_view account, std::string_view amount,
                   std::string_view side) {
  const std::string_view property = receipt.text(receipt::kPropertyField);
  kf::Status noClass = kf::kOk;  // an account of no class is not posted; its transaction is
  if (MaybeFault fault =
          tryPostToAccount(gReceiptFiles.ledger, account, amount, property, side, &noClass)) {
    return fault;
  }
  const std::string_view name = receipt.text(receipt::kNameField);
  return tryAddTransaction(
      gReceiptFiles.trans,
      TransactionFields{.account = account,
                        .source = kSource,
                        .name = name,
                        .side = side,
                        .description = name,
                        .date = gChain.currentDate,
                        .property = property,
                        .checkNumber = receipt.text(receipt::kCheckNumberField),
                        .amount = amount,
                        .checkAmount = receipt.text(receipt::kCheckAmountField)});
}

// The steps of one receipt, in their order; the caller's unit of work
// takes them back on a fault.
MaybeFault postReceiptSteps(const FieldTable& receipt, std::string_view key,
                            std::int32_t recordId) {
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  const std::string_view property = receipt.text(receipt::kPropertyField);
  const std::string_view name = receipt.text(receipt::kNameField);
  std::vector<char> buffer(kf::kMaxDataLength);
  const kf::Status found = tenants.find(tenant::kIndex, tenantKey(property, name), recordId,
                                        buffer.data(), static_cast<int>(buffer.size()));
  if (found != kf::kOk) return FileFault{kFindingTenant, kTenantKeyName, std::string(name), found};
  std::string tenant(buffer.data(), static_cast<size_t>(tenants.bytesRead()));
  const ReceiptDues dues =
      computeDues(tenant, gLedgerDefaults.itemsInUse, ratesOfProperty(property));

  const std::string_view checkAmount = receipt.text(receipt::kCheckAmountField);
  if (MaybeFault fault = tryPost(receipt, receiptCashAccount, checkAmount, kDebit)) return fault;
  if (MaybeFault fault =
          tryAddTenantCheck(gReceiptFiles.tchecks, property, name, gChain.currentDate, checkAmount,
                            receipt.text(receipt::kCheckNumberField), recordId)) {
    return fault;
  }

  tenant = tenantAfterReceipt(std::move(tenant), receipt, dues, gChain.currentDate);
  const kf::Status updated =
      tenants.updateCurrent(tenant::kIndex, tenant.data(), static_cast<int>(tenant.size()));
  if (updated != kf::kOk) {
    return FileFault{kUpdatingTenant, kTenantKeyName, std::string(name), updated};
  }

  for (const CreditLine& line : creditLines(receipt)) {
    const std::string_view amount = receipt.text(line.field);
    if (amount.empty() || (!line.zeroPosts && textToAmount(amount) == 0)) continue;
    if (MaybeFault fault = tryPost(receipt, line.account, amount, kCredit)) return fault;
  }

  const kf::Status removed = gReceiptFiles.batch.deleteEntry(receipt::kIndex, key, recordId);
  if (removed != kf::kOk) return FileFault{kDeletingEntry, "", "", removed};
  return std::nullopt;
}

}  // namespace

std::string tenantAfterReceipt(std::string tenant, const FieldTable& receipt,
                               const ReceiptDues& dues, std::string_view date) {
  const auto line = [&](int field) { return textToAmount(receipt.text(field)); };
  if (present(receipt, receipt::kSecurityField)) {
    addTo(tenant, tenant::kSecurityDepositField, line(receipt::kSecurityField));
    replaceField(tenant, tenant::kSecurityDepositDateField, date);
  }
  if (present(receipt, receipt::kLastMonthField)) {
    addTo(tenant, tenant::kLastMonthRentField, line(receipt::kLastMonthField));
  }
  if (present(receipt, receipt::kLateFeeField))
    addTo(tenant, tenant::kLateFeeDueField, -line(receipt::kLateFeeField));
  if (present(receipt, receipt::kCheckAmountField)) {
    addTo(tenant, tenant::kTotalReceivedField, line(receipt::kCheckAmountField));
  }
  if (present(receipt, receipt::kCleaningField)) {
    addTo(tenant, tenant::kCleaningDepositField, line(receipt::kCleaningField));
  }

  const bool payment = std::any_of(std::begin(kPaymentLines), std::end(kPaymentLines),
                                   [&](int field) { return present(receipt, field); });
  if (!payment) return tenant;
  const std::string_view flag = fieldAt(tenant, tenant::kChargesPendingField);
  replaceField(
      tenant, tenant::kChargesPendingField,
      std::string(1, tenant::kChargesPosted) + std::string(flag.substr(flag.empty() ? 0 : 1)));
  setAmount(tenant, tenant::kRentDueField, std::max(0.0, dues.rentDue - line(receipt::kRentField)));
  setAmount(tenant, tenant::kOtherFeesDueField,
            std::max(0.0, dues.feesDue - line(receipt::kOtherFeesField)));
  double items = 0;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    const double paid = line(receipt::kFirstItemField + i);
    items += paid;
    setAmount(tenant, tenant::kFirstItemDueField + i, std::max(0.0, dues.itemDue[i] - paid));
  }
  const double rentAndFees = line(receipt::kRentField) + line(receipt::kOtherFeesField);
  setAmount(tenant, tenant::kBalanceField,
            zeroWithinCent(dues.amountDue - dues.late -
                           (rentAndFees + line(receipt::kAdvanceRentField) + items)));
  addTo(tenant, tenant::kReceivedToDateField, rentAndFees + items);
  return tenant;
}

MaybeFault tryPostReceipt(const FieldTable& entry, std::string_view key, std::int32_t recordId) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = postReceiptSteps(entry, key, recordId)) {
    unit.rollback();
    return fault;
  }
  const kf::Status committed = unit.commit();
  if (committed != kf::kOk) {
    return FileFault{kUpdatingTenant, kTenantKeyName, std::string(entry.text(receipt::kNameField)),
                     committed};
  }
  return std::nullopt;
}

MaybeFault tryPostReceiptBatch() {
  kf::KeyedFile& batch = gReceiptFiles.batch;
  char record[receipt::kRecordSize];
  FieldTable entry;
  // Each posted receipt leaves the batch, so the first entry is always the
  // next one to post.
  while (batch.first(receipt::kIndex, record, sizeof record) == kf::kOk) {
    unpackReceipt(std::string_view(record, static_cast<size_t>(batch.bytesRead())), entry);
    const std::string key = batch.currentKey();
    if (MaybeFault fault = tryPostReceipt(entry, key, batch.currentRecordId())) return fault;
  }
  return std::nullopt;
}

void postReceiptBatch() {
  if (MaybeFault fault = tryPostReceiptBatch()) reportFault(*fault);
}

void askToPost(std::string_view title, void (*post)()) {
  if (!title.empty()) {
    showScreenTitle(title);
    clearWorkArea();
  }
  if (askYesNo(kPostQuestion) == 'Y') {
    showMessage(kPostingNow);
    post();
    clearMessageLine();
  } else {
    ringBell();
    showError(kNotPosted);
  }
  waitForKey();
}
