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
#include "startup/run_end.h"

namespace {

constexpr std::string_view kSource = "CR";
constexpr std::string_view kDebit = "D";
constexpr std::string_view kCredit = "C";
constexpr std::string_view kFindingTenant = "finding tenant record for receipt";
constexpr std::string_view kUpdatingTenant = "updating tenant record";
constexpr std::string_view kDeletingEntry = "deleting record";
constexpr std::string_view kTenantKeyName = "Tenant";

constexpr std::string_view kPostQuestion = "Do you want to post the entries ? (Y/N) ";
constexpr std::string_view kPostingNow = "Posting. Do not interrupt !!";
constexpr std::string_view kNotPosted = "Entries not posted at this time !!";

// The lines that move the tenant's dues and balance: rent, other fees,
// advance rent and the items.
constexpr int kPaymentLines[] = {
    kReceiptRent,          kReceiptOtherFees,     kReceiptAdvanceRent,   kReceiptFirstItem,
    kReceiptFirstItem + 1, kReceiptFirstItem + 2, kReceiptFirstItem + 3, kReceiptFirstItem + 4};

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
      {kReceiptRent, d.rent, false},
      {kReceiptOtherFees, d.fee, false},
      {kReceiptLateFee, d.late, false},
      {kReceiptAdvanceRent, d.rent, true},
      {kReceiptLastMonth, d.last, true},
      {kReceiptCleaning, d.clean, true},
      {kReceiptSecurity, d.sec, true},
      {kReceiptOtherAmount, std::string(receipt.text(kReceiptOtherAccount)), true},
  };
  for (int i = 0; i < kItemCount; ++i) {
    lines.push_back({kReceiptFirstItem + i, d.items[i].account, false});
  }
  return lines;
}

// One posting of the receipt: the account record, then its transaction.
MaybeFault tryPost(const FieldTable& receipt, std::string_view account, std::string_view amount,
                   std::string_view side) {
  const std::string_view property = receipt.text(kReceiptProperty);
  kf::Status noClass = kf::kOk;  // an account of no class is not posted; its transaction is
  if (MaybeFault fault =
          tryPostToAccount(gReceiptFiles.ledger, account, amount, property, side, &noClass)) {
    return fault;
  }
  const std::string_view name = receipt.text(kReceiptName);
  return tryAddTransaction(gReceiptFiles.trans,
                           TransactionFields{.account = account,
                                             .source = kSource,
                                             .name = name,
                                             .side = side,
                                             .description = name,
                                             .date = gChain.currentDate,
                                             .property = property,
                                             .checkNumber = receipt.text(kReceiptCheckNumber),
                                             .amount = amount,
                                             .checkAmount = receipt.text(kReceiptCheckAmount)});
}

// The steps of one receipt, in their order; the caller's unit of work
// takes them back on a fault.
MaybeFault postReceiptSteps(const FieldTable& receipt, std::string_view key,
                            std::int32_t recordId) {
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  const std::string_view property = receipt.text(kReceiptProperty);
  const std::string_view name = receipt.text(kReceiptName);
  std::vector<char> buffer(kf::kMaxDataLength);
  const kf::Status found = tenants.find(kTenantIndex, tenantKey(property, name), recordId,
                                        buffer.data(), static_cast<int>(buffer.size()));
  if (found != kf::kOk) return FileFault{kFindingTenant, kTenantKeyName, std::string(name), found};
  std::string tenant(buffer.data(), static_cast<size_t>(tenants.bytesRead()));
  const ReceiptDues dues =
      computeDues(tenant, gLedgerDefaults.itemsInUse, ratesOfProperty(property));

  const std::string_view checkAmount = receipt.text(kReceiptCheckAmount);
  if (MaybeFault fault = tryPost(receipt, receiptCashAccount, checkAmount, kDebit)) return fault;
  if (MaybeFault fault =
          tryAddTenantCheck(gReceiptFiles.tchecks, property, name, gChain.currentDate, checkAmount,
                            receipt.text(kReceiptCheckNumber), recordId)) {
    return fault;
  }

  tenant = tenantAfterReceipt(std::move(tenant), receipt, dues, gChain.currentDate);
  const kf::Status updated =
      tenants.updateCurrent(kTenantIndex, tenant.data(), static_cast<int>(tenant.size()));
  if (updated != kf::kOk) {
    return FileFault{kUpdatingTenant, kTenantKeyName, std::string(name), updated};
  }

  for (const CreditLine& line : creditLines(receipt)) {
    const std::string_view amount = receipt.text(line.field);
    if (amount.empty() || (!line.zeroPosts && textToAmount(amount) == 0)) continue;
    if (MaybeFault fault = tryPost(receipt, line.account, amount, kCredit)) return fault;
  }

  const kf::Status removed = gReceiptFiles.batch.deleteEntry(kReceiptIndex, key, recordId);
  if (removed != kf::kOk) return FileFault{kDeletingEntry, "", "", removed};
  return std::nullopt;
}

}  // namespace

std::string tenantAfterReceipt(std::string tenant, const FieldTable& receipt,
                               const ReceiptDues& dues, std::string_view date) {
  const auto line = [&](int field) { return textToAmount(receipt.text(field)); };
  if (present(receipt, kReceiptSecurity)) {
    addTo(tenant, kTenantSecurityDeposit, line(kReceiptSecurity));
    replaceField(tenant, kTenantSecurityDate, date);
  }
  if (present(receipt, kReceiptLastMonth)) {
    addTo(tenant, kTenantLastMonthHeld, line(kReceiptLastMonth));
  }
  if (present(receipt, kReceiptLateFee)) addTo(tenant, kTenantLateFee, -line(kReceiptLateFee));
  if (present(receipt, kReceiptCheckAmount)) {
    addTo(tenant, kTenantTotalReceived, line(kReceiptCheckAmount));
  }
  if (present(receipt, kReceiptCleaning)) {
    addTo(tenant, kTenantCleaningDeposit, line(kReceiptCleaning));
  }

  const bool payment = std::any_of(std::begin(kPaymentLines), std::end(kPaymentLines),
                                   [&](int field) { return present(receipt, field); });
  if (!payment) return tenant;
  const std::string_view flag = fieldAt(tenant, kTenantChargesPending);
  replaceField(tenant, kTenantChargesPending, "Y" + std::string(flag.substr(flag.empty() ? 0 : 1)));
  setAmount(tenant, kTenantRentDue, std::max(0.0, dues.rentDue - line(kReceiptRent)));
  setAmount(tenant, kTenantFeesDue, std::max(0.0, dues.feesDue - line(kReceiptOtherFees)));
  double items = 0;
  for (int i = 0; i < kItemCount; ++i) {
    const double paid = line(kReceiptFirstItem + i);
    items += paid;
    setAmount(tenant, kTenantFirstItemDue + i, std::max(0.0, dues.itemDue[i] - paid));
  }
  const double rentAndFees = line(kReceiptRent) + line(kReceiptOtherFees);
  setAmount(tenant, kTenantBalance,
            zeroWithinCent(dues.amountDue - dues.late -
                           (rentAndFees + line(kReceiptAdvanceRent) + items)));
  addTo(tenant, kTenantReceived, rentAndFees + items);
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
    return FileFault{kUpdatingTenant, kTenantKeyName, std::string(entry.text(kReceiptName)),
                     committed};
  }
  return std::nullopt;
}

MaybeFault tryPostReceiptBatch() {
  kf::KeyedFile& batch = gReceiptFiles.batch;
  char record[kReceiptRecordSize];
  FieldTable entry;
  // Each posted receipt leaves the batch, so the first entry is always the
  // next one to post.
  while (batch.first(kReceiptIndex, record, sizeof record) == kf::kOk) {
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
