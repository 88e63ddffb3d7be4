/*
 * Defines the receipts globals; the batch kind starts as tenant receipts.
 */
#include "receipts/run_state.h"

ReceiptFiles gReceiptFiles;
LedgerDefaults gLedgerDefaults;
std::string receiptCashAccount;
BatchKind gBatchKind = BatchKind::kTenantReceipts;
ReceiptInWork gReceipt;
