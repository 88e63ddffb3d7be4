#include "disburse/posting_run.h"

#include <string>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_record.h"
#include "disburse/check_totals.h"
#include "disburse/module_files.h"
#include "keyedfile/unit_of_work.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/fatal_posting.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kPostingNow = "Posting. Do Not Interrupt!!";
constexpr std::string_view kDonePosting = "Done Posting.";
constexpr std::string_view kSource = layout::trans::kDisbursementsSource;
constexpr std::string_view kDebit = layout::trans::kDebit;
constexpr std::string_view kCredit = layout::trans::kCredit;

constexpr int kVendorIndex = layout::vendor::kIndex;
constexpr int kVendorPayments = layout::vendor::kPaymentsField;
constexpr int kVendorLastPayment = layout::vendor::kLastPaymentField;

constexpr std::string_view kUpdatingVendor = "updating vendor file";
constexpr std::string_view kVendorKeyName = "Vendor";
constexpr std::string_view kUpdatingCheck = "updating check record";
constexpr std::string_view kLocatingCheck = "locating disbursement";
// A refused commit of a check's postings: the transactions of a check are
// known by its source and number.
constexpr std::string_view kAddingTransaction = "adding transaction record";
constexpr std::string_view kTransactionKeyName = "Source+chkno";

// Does the mode post a check with these statuses?
bool takes(char mode, char printStatus, char postStatus) {
  if (mode == kPayablesPosting) return postStatus == 'Y' && printStatus == 'Y';
  return printStatus != 'Y' && (postStatus == 'Y' || postStatus == 'A');
}

void showVendorGone(std::string_view vendorId) {
  showError(">> Vendor ID " + std::string(vendorId) + " is not in system. Vendor not updated.");
  waitForKey();
  showError(kPostingNow);
}

// The vendor's payments to date raised by the check amount, exactly, its
// last payment dated today, and the check added to its history. Only the
// record found under exactly this id is changed (read whole, so the fields
// the suite's other programs keep go back as they were); without one
// nothing is, and the user is told. A vendor file that cannot be read is
// no missing vendor: it is handed back as a fault. The vendor record and
// its history are one unit of work.
MaybeFault tryUpdateVendor(std::string_view vendorId) {
  std::string record;
  bool found = false;
  if (MaybeFault fault = tryFindVendor(vendorId, &record, &found)) return fault;
  if (!found) {
    showVendorGone(vendorId);
    return std::nullopt;
  }
  kf::UnitOfWork unit;
  const FieldTable& f = gFields;
  auto fault = [&](kf::Status s, std::string detail) {
    return FileFault{kUpdatingVendor, kVendorKeyName, std::string(vendorId), s,
                     fileNameOf(gVendorFile), std::move(detail)};
  };
  Cents paid = 0;
  if (MaybeFault unread = tryCheckAmountCents(f.text(kCheckAmount), &paid)) return unread;
  const std::string holder = "vendor " + std::string(vendorId);
  const std::string_view before = fieldAt(record, kVendorPayments);
  const std::optional<Cents> payments = readCents(before);
  if (!payments) return fault(kAmountOutOfRange, unreadableAmountDetail(holder, before));
  if (!centsInRange(*payments + paid)) {
    return fault(kAmountOutOfRange, amountPassesLargestDetail(holder));
  }
  replaceField(record, kVendorPayments, centsToText(*payments + paid));
  replaceField(record, kVendorLastPayment, gChain.currentDate);
  const kf::Status updated =
      gVendorFile.updateCurrent(kVendorIndex, record.data(), static_cast<int>(record.size()));
  if (updated != kf::kOk) return fault(updated, "");
  if (MaybeFault history = tryAddVendorCheck(gVendorChecksFile, vendorId,
                                             f.text(kCheckEntryDate), f.text(kCheckAmount),
                                             f.text(kCheckNumber))) {
    return history;
  }
  return commitUnit(unit, fault(kf::kOk, ""));
}

// One posting: the account record, then its transaction.
MaybeFault tryPost(std::string_view account, std::string_view side, std::string_view description,
                   const DistributionLine& line) {
  kf::Status refused = 0;  // an account in no class is not posted; its transaction still is
  if (MaybeFault fault =
          tryPostToAccount(gLedgerFile, account, line.amount, line.property, side, &refused)) {
    return fault;
  }
  const FieldTable& f = gFields;
  return tryAddTransaction(
      gTransFile, TransactionFields{.account = account,
                                    .source = kSource,
                                    .name = f.text(kCheckPayeeName),
                                    .side = side,
                                    .description = description,
                                    .date = gChain.currentDate,
                                    .property = line.property,
                                    .checkNumber = f.text(kCheckNumber),
                                    .amount = line.amount,
                                    .checkAmount = f.text(kCheckAmount)});
}

// The check in the working copy with its new post status and today as its
// last update, in place of the current index-1 entry of the checks file.
// Its keys do not change, so no other index entry is touched.
MaybeFault tryRewritePostedCheck(char mode) {
  FieldTable& f = gFields;
  const std::string& today = gChain.currentDate;
  f.set(kCheckPostStatus, mode == kPayablesPosting ? "A" + today : today);
  f.set(kCheckLastUpdate, today);
  if (!f.text(kCheckVendorId).empty()) {
    // A known vendor's name, address and payments are read from the
    // vendor file, never stored in the check.
    for (int field : {kCheckPayeeName, kCheckPayeeAddress, kCheckCityState, kCheckZip,
                      kCheckVendorPayments}) {
      f.set(field, "");
    }
  }
  std::string key;
  const std::string rewritten = packCheckRecord(&key, gLines.count);
  const kf::Status updated = gChecksFile.updateCurrent(kCheckPrimaryIndex, rewritten.data(),
                                                       static_cast<int>(rewritten.size()));
  if (updated != kf::kOk) {
    return FileFault{kUpdatingCheck, "", "", updated, fileNameOf(gChecksFile)};
  }
  return std::nullopt;
}

// A fault met while posting the check in the working copy: a detail (a
// property without the account, an amount out of range) names the check
// in front, so the user finds the check the run stopped at.
FileFault ofThisCheck(FileFault fault) {
  if (!fault.detail.empty()) {
    const std::string_view number = gFields.text(kCheckNumber);
    const std::string check = number.empty() ? std::string(gFields.text(kCheckPayeeName))
                                             : "check " + std::string(number);
    fault.detail = check + ": " + fault.detail;
  }
  return fault;
}

void postAndRewrite(char mode) {
  if (MaybeFault fault = tryPostAndRewriteCheck(mode)) reportFault(*fault);
}

}  // namespace

MaybeFault tryPostOneCheck(char mode) {
  kf::UnitOfWork unit;
  const FieldTable& f = gFields;
  const std::string_view vendorId = f.text(kCheckVendorId);
  if (mode == kCheckPosting && !vendorId.empty()) {
    if (MaybeFault fault = tryUpdateVendor(vendorId)) return fault;
  }

  const std::string_view credit = mode == kPayablesPosting ? gPayablesAccount : gCashAccount;
  const bool debitPayables =
      mode == kCheckPosting && statusLetter(f.text(kCheckPostStatus)) == 'A';
  for (int i = 1; i <= gLines.count; ++i) {
    const DistributionLine& line = gLines.line[i];
    MaybeFault fault = tryPost(credit, kCredit, vendorId, line);
    if (!fault) {
      fault = debitPayables ? tryPost(gPayablesAccount, kDebit, vendorId, line)
                            : tryPost(line.account, kDebit, line.description, line);
    }
    if (fault) return ofThisCheck(std::move(*fault));
  }
  return commitUnit(unit, {kAddingTransaction, kTransactionKeyName,
                           std::string(kSource) + "+" + std::string(f.text(kCheckNumber)),
                           kf::kOk, fileNameOf(gTransFile)});
}

MaybeFault tryPostAndRewriteCheck(char mode) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = tryPostOneCheck(mode)) return fault;
  if (MaybeFault fault = tryRewritePostedCheck(mode)) return fault;
  return commitUnit(unit, {kUpdatingCheck, "", "", kf::kOk, fileNameOf(gChecksFile)});
}

void postOneCheck(char mode) {
  if (MaybeFault fault = tryPostOneCheck(mode)) reportFault(*fault);
}

void postDisbursements(char mode) {
  showError(kPostingNow);
  char record[kMaxPackedCheck];
  kf::Status read = gChecksFile.first(kCheckPrimaryIndex, record, sizeof record);
  while (read == kf::kOk) {
    const std::string_view packed(record, static_cast<size_t>(gChecksFile.bytesRead()));
    if (takes(mode, statusLetter(fieldAt(packed, kCheckPrintStatus)),
              statusLetter(fieldAt(packed, kCheckPostStatus)))) {
      unpackCheckRecord(packed);
      postAndRewrite(mode);
    }
    read = gChecksFile.next(kCheckPrimaryIndex, record, sizeof record);
  }
  if (read != kf::kNotFound) reportFileError(kLocatingCheck, "", "", read, fileNameOf(gChecksFile));

  showMessage(kDonePosting);
  waitForKey();
}

void postAccountsPayable() {
  showScreenTitle("POST ACCOUNTS PAYABLE");
  postDisbursements(kPayablesPosting);
}

void postChecks() {
  showScreenTitle("POST CHECKS");
  postDisbursements(kCheckPosting);
}
