// Menu choice I: the bank reconciliation. The user goes through the
// numbered checks the bank has not been seen to pay and marks those on the
// statement as cleared, types the statement's charges, its interest and
// the deposits not yet on it, and gets the book cash, the checks still
// outstanding and the balance the statement should show.
#ifndef DISBURSE_RECONCILIATION_H_
#define DISBURSE_RECONCILIATION_H_

#include <string>

#include "console/report.h"
#include "records/numbers.h"

// The figures of the six summary lines, exact in cents.
struct Reconciliation {
  Cents cashOnBooks = 0;
  Cents notCleared = 0;  // the total of the checks not cleared
  Cents charges = 0;
  Cents interest = 0;
  Cents deposits = 0;  // unrecorded deposits
};

// Cash on books plus the checks not cleared, less the bank charges, plus
// the interest, less the unrecorded deposits.
Cents bankBalance(const Reconciliation& r);

// The six summary lines, "Cash on books" to "Bank balance", each with its
// figure in a money field of 13 columns.
void writeReconciliationSummary(ReportDevice device, const Reconciliation& r);

// The sum over every property of the property file of its balance of the
// cash account. Each property is made current in turn, and the user's
// property is current again afterwards, also when the walk ends the run.
Cents cashOnBooks();

// The whole reconciliation: the offer to post checks first, the walk by
// check number from a starting number with "Was this check received (Y/N)
// ? ", the three amounts, then the listing of the checks not cleared with
// the summary on each device asked for until Return.
void reconcileBank();

#endif  // DISBURSE_RECONCILIATION_H_
