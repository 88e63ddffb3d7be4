// Menu choice A, "Enter Disbursements": checks entered one after another
// on the check screen and added to the checks file; afterwards today's
// entries are listed, can be changed or deleted, and accounts payable can
// be posted at once.
#ifndef DISBURSE_ENTRY_H_
#define DISBURSE_ENTRY_H_

// Requires the module files open and the account settings read. Loads
// nextCheckNumber at the start, stores it with every check added (one unit
// of work with the check, so a crash never offers a number taken twice)
// and again at the end, also when no check was added; a manual number
// taken by a check that was not added is given back.
void enterDisbursements();

#endif  // DISBURSE_ENTRY_H_
