// The set-up a receipts function starts with: its files opened, the ledger
// defaults read, the cash account of the batch chosen; and the entry loop
// of a tenant receipt or NSF batch.
#ifndef RECEIPTS_RECEIPT_FILES_H_
#define RECEIPTS_RECEIPT_FILES_H_

#include <string_view>

#include "receipts/run_state.h"

// Opens "ledger", "trans", "tenant" and "tchecks" of the current group, in
// that order, and reads the ledger defaults (setting twoColumnLayout when
// items are in use). At the first file that does not open, or when a
// default is missing, shows why, waits for a key, closes the files and
// returns false.
bool openReceiptFiles();

// Opens "ledger" and "trans" and reads the common cash account "CASH" into
// gLedgerDefaults.cash, for the miscellaneous functions; like
// openReceiptFiles otherwise.
bool openLedgerFiles();

// Closes every file of the receipts functions; back to one column.
void closeReceiptFiles();

// The warning (when not empty) on the message line, then the question for
// the cash account of the batch into receiptCashAccount: an account of the
// ledger, or Return for the "CASH" default.
void askCashAccount(std::string_view warning, std::string_view question);

inline constexpr std::string_view kCashWarning =
    "WARNING: ensure that you use a Current Asset account";

// kCashWarning, then "Enter account to post cash to or <Return> for common
// acct: ".
void askReceiptCashAccount();

// Adds the receipt being worked on to the batch: under receiptKey of its
// property, tenant name and check number, with the tenant's record id. A
// refused add ends the run ("adding record").
void addReceiptToBatch();

// A tenant receipt or NSF function from start to end: the files opened
// and the defaults read, the cash account asked, `runBatch`, the files
// closed.
void runTenantFunction(BatchKind kind, void (*runBatch)());

// Checks entered one after the other on the entry screen under the title
// until the user ends: each by `enterOne` (false: given up), then the
// letter-change loop and the question whether to add it. True when the
// batch holds any, counting those it held before (holdsEntries).
bool enterBatchChecks(std::string_view title, bool (*enterOne)(), bool holdsEntries);

#endif  // RECEIPTS_RECEIPT_FILES_H_
