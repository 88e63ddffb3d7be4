// The deposit slip: the checks of the batch to take to the bank, in key
// order, with their count and total.
//
// Page rules: a page holds 56 lines, the header counts 8 and a check 1. On
// the printer and on continuous forms a check that would not fit starts a
// new page with the header; before the totals, more than 54 lines end the
// page, and on the printer the totals follow a new header.
#ifndef RECEIPTS_DEPOSIT_SLIP_H_
#define RECEIPTS_DEPOSIT_SLIP_H_

#include "console/report.h"

// The slip of the batch to the device.
void produceDepositSlip(ReportDevice device);

// The report loop "DEPOSIT SLIP" with the slip; it may be left without one.
void printDepositSlip();

#endif  // RECEIPTS_DEPOSIT_SLIP_H_
