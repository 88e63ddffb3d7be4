// cashdesk's own run state: what the receipts functions keep besides what
// both programs share (records/run_state.h).
//
//   gReceiptFiles       the files of a receipts function: opened when the
//                       function starts, closed before it returns
//   gLedgerDefaults     the default accounts and charge items, read from
//                       the ledger when the function starts
//   receiptCashAccount  the cash account of the batch
//   gBatchKind          receipts or returned checks: what the function works on
//   gReceipt            beside the receipt being worked on (field table
//                       entries 1 to 19): its property and that property's
//                       item rates, the tenant last shown and its dues, and
//                       the batch entry being corrected (for a
//                       miscellaneous batch only the last)
#ifndef RECEIPTS_RUN_STATE_H_
#define RECEIPTS_RUN_STATE_H_

#include <cstdint>
#include <string>

#include "keyedfile/keyed_file.h"
#include "receipts/dues.h"
#include "receipts/ledger_defaults.h"

struct ReceiptFiles {
  kf::KeyedFile ledger;   // "ledger": accounts, settings, item names
  kf::KeyedFile trans;    // "trans": transactions
  kf::KeyedFile tenant;   // "tenant": tenants or members
  kf::KeyedFile tchecks;  // "tchecks": tenant check history
  kf::KeyedFile batch;    // "receipt": the batch of tenant receipts or NSF checks
  kf::KeyedFile journal;  // "journal": the batch of miscellaneous receipts or NSF checks
};
extern ReceiptFiles gReceiptFiles;

extern LedgerDefaults gLedgerDefaults;
extern std::string receiptCashAccount;

// Receipts or returned (NSF) checks. Tenant receipts (menu choice A) and
// returned tenant checks (B) share the entry screen, its questions and the
// batch file "receipt"; miscellaneous receipts (C) and their returned
// checks (D) share the batch file "journal". Each batch file records the
// kind of the batch it holds.
enum class BatchKind { kReceipts, kNsfChecks };
extern BatchKind gBatchKind;

struct ReceiptInWork {
  std::string property;  // the receipt's property (field 13 once added)
  PropertyRates rates;   // of that property, read when items are in use
  bool tenantShown = false;
  std::int32_t tenantId = 0;  // record id of the tenant shown
  ReceiptDues dues;           // of the tenant shown
  bool entryShown = false;    // a batch entry is being corrected
  std::string entryKey;       // its key and record id
  std::int32_t entryId = 0;
};
extern ReceiptInWork gReceipt;

#endif  // RECEIPTS_RUN_STATE_H_
