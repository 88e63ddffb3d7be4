// The list of a miscellaneous batch, "Temporary Entries not yet Posted":
// each entry on one line with its number, account, payer, property, check
// number and amount, and their total. A batch of returned checks names the
// support company in its header and prints its total narrower.
//
// Page rules: a page holds 56 lines, the header counts 9 and an entry 1.
// On the printer and on continuous forms an entry that would not fit ends
// the page and starts the next with the header; before the total, more
// than 53 lines end the page, and on the printer the total follows a new
// header.
#ifndef RECEIPTS_MISC_LIST_H_
#define RECEIPTS_MISC_LIST_H_

#include "console/report.h"

// The list of the batch of gBatchKind to the device.
void produceMiscList(ReportDevice device);

// The report loop "LIST ENTRIES" with the list; it must be produced at
// least once.
void printMiscList();

#endif  // RECEIPTS_MISC_LIST_H_
