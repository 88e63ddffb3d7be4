// Menu choices B and C: the checks of the checks file browsed in payee
// order, each shown on the check screen, changed or deleted; with
// permanentOnly (choice C) only permanent checks are shown.
#ifndef DISBURSE_CHANGE_DELETE_H_
#define DISBURSE_CHANGE_DELETE_H_

// Runs the browse until Return at the vendor ID question. Returns true
// when a change was saved or a check deleted. Requires the module files
// open and the account settings read.
bool changeAndDeleteChecks();

// The menu's form: changeAndDeleteChecks without its result.
void runChangeAndDelete();

#endif  // DISBURSE_CHANGE_DELETE_H_
