// Menu choices C and D: a batch of miscellaneous receipts (a refund, a
// vending income, an insurance payment: money from no tenant), or of such
// checks the bank returned unpaid, from entry to posting. Each entry names
// the ledger account, the check number, the amount, who paid, a description
// and the property; the batch is listed (at least once), corrected by
// entry number, and posted straight to the ledger (misc_posting.h) or kept
// for later.
#ifndef RECEIPTS_MISC_RECEIPTS_H_
#define RECEIPTS_MISC_RECEIPTS_H_

// The function of menu choice C.
void enterMiscReceipts();

// The function of menu choice D: the same batch of returned checks, posted
// with the sides swapped.
void enterNsfMiscReceipts();

#endif  // RECEIPTS_MISC_RECEIPTS_H_
