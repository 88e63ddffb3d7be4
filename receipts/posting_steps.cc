/*
 * Carries batch entries to the ledger, the transaction file and the tenant file, and removes each
 * one as it is posted. tryPostEveryEntry keeps taking the first entry and hands it to a callback,
 * which is expected to go through tryPostEntryAsUnit; the steps run there use the account table,
 * the posting helper and the tenant read and rewrite. The open files in gReceiptFiles are shared
 * state, and their current positions matter: the tenant rewrite acts on whatever record the tenant
 * file was last left on.
 */
#include "receipts/posting_steps.h"

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/unit_of_work.h"
#include "posting/posting.h"
#include "receipts/read_faults.h"
#include "receipts/receipt_keys.h"
#include "receipts/run_state.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

// Both batch files keep their entries in index 1.
static_assert(layout::journal::kIndex == receipt::kIndex);

constexpr std::string_view kFindingTenant = "finding tenant record for receipt";
constexpr std::string_view kUpdatingTenant = "updating tenant record";
constexpr std::string_view kTenantKeyName = "Tenant";
constexpr std::string_view kDeletingEntry = "deleting record";

constexpr std::string_view kPostQuestion = "Do you want to post the entries ? (Y/N) ";
constexpr std::string_view kPostingNow = "Posting. Do not interrupt !!";
constexpr std::string_view kNotPosted = "Entries not posted at this time !!";

}  // namespace

MaybeFault tryPostWithTransaction(const ReceiptTransaction& r, std::string_view account,
                                  std::string_view amount, std::string_view side) {
  kf::Status noClass = kf::kOk;  // an account of no class is not posted; its transaction is
  // The account comes first, and a fault there returns before a transaction is written. The
  // no-class status is received in noClass and deliberately not acted on.
  if (MaybeFault fault =
          tryPostToAccount(gReceiptFiles.ledger, account, amount, r.property, side, &noClass)) {
    return fault;
  }
  // The amount is this line's and checkAmount the whole check's: a 260.00 rent line of a 320.00
  // check carries both figures.
  return tryAddTransaction(gReceiptFiles.trans,
                           TransactionFields{.account = account,
                                             .source = layout::trans::kReceiptsSource,
                                             .name = r.name,
                                             .side = side,
                                             .description = r.description,
                                             .date = gChain.currentDate,
                                             .property = r.property,
                                             .checkNumber = r.checkNumber,
                                             .amount = amount,
                                             .checkAmount = r.checkAmount});
}

std::vector<BreakdownAccount> breakdownAccounts(const FieldTable& r) {
  const LedgerDefaults& d = gLedgerDefaults;
  // The order here is the order of posting. Rent and advance rent share one account but differ in
  // the last value, which decides whether a typed zero is posted.
  std::vector<BreakdownAccount> lines = {
      {receipt::kRentField, d.rent, false},
      {receipt::kOtherFeesField, d.fee, false},
      {receipt::kLateFeeField, d.late, false},
      {receipt::kAdvanceRentField, d.rent, true},
      {receipt::kLastMonthField, d.last, true},
      {receipt::kCleaningField, d.clean, true},
      {receipt::kSecurityField, d.sec, true},
      {receipt::kOtherAmountField, std::string(r.text(receipt::kOtherAccountField)), true},
  };
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    // Item i of the receipt pairs with item i of the ledger defaults, so the two must stay in the
    // same order.
    lines.push_back({receipt::kFirstItemField + i, d.items[i].account, false});
  }
  return lines;
}

bool linePosts(const FieldTable& r, const BreakdownAccount& line) {
  const std::string_view amount = r.text(line.field);
  // An empty line is never posted. With 0.00 typed, rent is skipped because its cents are 0, while
  // advance rent is posted because zeroPosts is set.
  return !amount.empty() && (line.zeroPosts || textToCents(amount) != 0);
}

MaybeFault tryReadEntryTenant(const FieldTable& entry, std::int32_t recordId, std::string* record) {
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  const std::string_view name = entry.text(receipt::kNameField);
  std::vector<char> buffer(kf::kMaxDataLength);
  // The key alone may fit several tenants, since different names can give the same key; the record
  // id picks the right one.
  const kf::Status found =
      tenants.find(tenant::kIndex, tenantKey(entry.text(receipt::kPropertyField), name), recordId,
                   buffer.data(), static_cast<int>(buffer.size()));
  // A tenant that is not found is a fault like any other status, and *record is then left as it
  // was.
  if (found != kf::kOk) {
    return FileFault{kFindingTenant, kTenantKeyName, std::string(name), found, fileNameOf(tenants)};
  }
  // Only the bytes read are copied; the rest of the buffer is no part of the record, and the
  // rewrite sends back the string's full size.
  record->assign(buffer.data(), static_cast<size_t>(tenants.bytesRead()));
  return std::nullopt;
}

MaybeFault tryRewriteTenant(const FieldTable& entry, const std::string& record) {
  // Writes to the current record without looking the tenant up again, so nothing may move the
  // tenant file after tryReadEntryTenant. The entry serves only to name the tenant in a fault.
  const kf::Status updated = gReceiptFiles.tenant.updateCurrent(tenant::kIndex, record.data(),
                                                                static_cast<int>(record.size()));
  if (updated == kf::kOk) return std::nullopt;
  return FileFault{kUpdatingTenant, kTenantKeyName, std::string(entry.text(receipt::kNameField)),
                   updated, fileNameOf(gReceiptFiles.tenant)};
}

MaybeFault tryPostEntryAsUnit(kf::KeyedFile& batch, std::string_view key, std::int32_t recordId,
                              const std::function<MaybeFault()>& steps, FileFault commitFault) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = steps()) return fault;  // the unit's end takes its changes back
  // The removal belongs to the same unit as the postings. Committed apart, an interruption between
  // the two could post the entry twice or lose it.
  const kf::Status removed = batch.deleteEntry(receipt::kIndex, key, recordId);
  // Returning before the commit also undoes the postings already made by the steps.
  if (removed != kf::kOk) return FileFault{kDeletingEntry, "", "", removed, fileNameOf(batch)};
  return commitUnit(unit, std::move(commitFault));
}

MaybeFault tryPostEveryEntry(kf::KeyedFile& batch, int fieldCount, PostOneEntry postOne) {
  std::vector<char> record(kf::kMaxDataLength);
  FieldTable entry;
  for (;;) {
    // Asks for the first entry each time, not the next, because the one just posted is gone. A
    // postOne that succeeds without removing its entry would make this loop repeat it without end.
    const kf::Status s = batch.first(receipt::kIndex, record.data(), static_cast<int>(record.size()));
    // Only this status means the batch is empty; other failures are reported, so a damaged batch
    // is not taken for a finished one.
    if (s == kf::kNotFound) return std::nullopt;
    if (s != kf::kOk) return unreadableBatch(batch, s);
    unpackRecord(std::string_view(record.data(), static_cast<size_t>(batch.bytesRead())),
                 fieldCount, entry);
    // The key is kept in a string of its own because postOne gets a view of it and deletes the
    // entry during the call.
    const std::string key = batch.currentKey();
    if (MaybeFault fault = postOne(entry, key, batch.currentRecordId())) return fault;
  }
}

void askToPost(std::string_view title, void (*post)()) {
  if (!title.empty()) {
    showScreenTitle(title);
    clearWorkArea();
  }
  // Any answer other than Y leaves the batch as it is, to be posted later.
  if (askYesNo(kPostQuestion) == 'Y') {
    showMessage(kPostingNow);
    // post returns nothing, so it has to deal with its own faults; postNsfBatch, for one, reports
    // them itself.
    post();
    clearMessageLine();
  } else {
    ringBell();
    showError(kNotPosted);
  }
  waitForKey();
}
