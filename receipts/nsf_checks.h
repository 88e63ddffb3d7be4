// Menu choice B: a batch of tenant (member) checks the bank returned
// unpaid, from entry to posting. Each check is entered as a receipt is,
// with its tenant, its check number, its amount and the breakdown it had
// (typed with the letters: there is no default breakdown and no amount
// due), then the batch is listed as the NSF list (at least once),
// corrected, and posted as reversals (nsf_posting.h) or kept for later.
#ifndef RECEIPTS_NSF_CHECKS_H_
#define RECEIPTS_NSF_CHECKS_H_

#include "console/report.h"

// Enters one returned check on the entry screen: property, tenant, check
// number and check amount, every breakdown line empty. False when the user
// gave the check up at the tenant or check number question.
bool enterOneNsfCheck();

// The NSF list of the batch to the device: the report header of the
// current property, each check with its breakdown, the journal's totals.
void produceNsfList(ReportDevice device);

// The function of menu choice B.
void enterNsfChecks();

#endif  // RECEIPTS_NSF_CHECKS_H_
