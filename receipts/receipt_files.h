// The set-up a tenant receipt or NSF batch starts with: its four files
// opened, the ledger defaults read, the cash account of the batch chosen;
// and the batch operations shared by both.
#ifndef RECEIPTS_RECEIPT_FILES_H_
#define RECEIPTS_RECEIPT_FILES_H_

// Opens "ledger", "trans", "tenant" and "tchecks" of the current group, in
// that order, and reads the ledger defaults (setting twoColumnLayout when
// items are in use). At the first file that does not open, or when a
// default is missing, shows why, waits for a key, closes the files and
// returns false.
bool openReceiptFiles();

// Closes the four files and the batch file; back to one column.
void closeReceiptFiles();

// "WARNING: ensure that you use a Current Asset account", then the cash
// account of the batch into receiptCashAccount: an account of the ledger,
// or Return for the "CASH" default.
void askReceiptCashAccount();

// Adds the receipt being worked on to the batch: under receiptKey of its
// property, tenant name and check number, with the tenant's record id. A
// refused add ends the run ("adding record").
void addReceiptToBatch();

#endif  // RECEIPTS_RECEIPT_FILES_H_
