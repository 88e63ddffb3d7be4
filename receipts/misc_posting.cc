/*
 * Posts a miscellaneous batch by turning each entry into two opposite ledger postings of the same
 * amount. The batch walk passes each entry with its key and record id to tryPostMiscEntry, which
 * runs the pair as one unit of work. Faults travel back as return values, and postMiscBatch is
 * where one becomes fatal.
 */
#include "receipts/misc_posting.h"

#include <string>

#include "receipts/posting_steps.h"
#include "receipts/run_state.h"
#include "records/layouts.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace journal = layout::journal;

namespace {

constexpr std::string_view kAddingTransaction = "adding transaction record";
constexpr std::string_view kTransactionKeyName = "Source+chkno";

// The two postings of an entry; the caller's unit of work takes them back
// on a fault.
MaybeFault postMiscSteps(const FieldTable& e) {
  // For 125.50 on account 4090, a receipt debits cash and credits 4090; a returned check credits
  // cash and debits 4090.
  const bool returned = gBatchKind == BatchKind::kNsfChecks;
  const std::string_view cashSide = returned ? layout::trans::kCredit : layout::trans::kDebit;
  const std::string_view accountSide = returned ? layout::trans::kDebit : layout::trans::kCredit;
  const std::string_view amount = e.text(journal::kAmountField);
  const ReceiptTransaction transaction{
      e.text(journal::kFromField), e.text(journal::kDescriptionField),
      e.text(journal::kPropertyField), e.text(journal::kCheckNumberField), amount};
  if (MaybeFault fault =
          tryPostWithTransaction(transaction, receiptCashAccount, amount, cashSide)) {
    return fault;
  }
  return tryPostWithTransaction(transaction, e.text(journal::kAccountField), amount, accountSide);
}

}  // namespace

MaybeFault tryPostMiscEntry(const FieldTable& entry, std::string_view key, std::int32_t recordId) {
  // The FileFault is prepared beforehand for a refused commit; for check number 501 its key reads
  // "CR+501".
  return tryPostEntryAsUnit(
      gReceiptFiles.journal, key, recordId, [&] { return postMiscSteps(entry); },
      FileFault{kAddingTransaction, kTransactionKeyName,
                std::string(layout::trans::kReceiptsSource) + "+" +
                    std::string(entry.text(journal::kCheckNumberField)),
                kf::kOk, fileNameOf(gReceiptFiles.trans)});
}

MaybeFault tryPostMiscBatch() {
  return tryPostEveryEntry(gReceiptFiles.journal, journal::kFieldCount, tryPostMiscEntry);
}

void postMiscBatch() {
  if (MaybeFault fault = tryPostMiscBatch()) reportFault(*fault);
}
