// cashdesk's own run state: what the receipts functions keep besides what
// both programs share (records/run_state.h).
//
//   gReceiptFiles       the files of a tenant receipt or NSF batch: opened
//                       when the function starts, closed before it returns
//   gLedgerDefaults     the default accounts and charge items, read from
//                       the ledger when the function starts
//   receiptCashAccount  the cash account of the batch
//   gBatchKind          which batch the screens are working on
//   gReceipt            beside the receipt being worked on (field table
//                       entries 1 to 19): its property and that property's
//                       item rates, the tenant last shown and its dues, and
//                       the batch entry being corrected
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
  kf::KeyedFile batch;    // "receipt": the batch
};
extern ReceiptFiles gReceiptFiles;

extern LedgerDefaults gLedgerDefaults;
extern std::string receiptCashAccount;

// Tenant receipts (menu choice A) or returned checks (menu choice B): the
// two share the entry screen, its questions and the batch file, which
// records the kind of the batch it holds.
enum class BatchKind { kTenantReceipts, kNsfChecks };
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
