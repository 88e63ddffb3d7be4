// The DisbursementMenu: paydesk's main screen with its twelve choices, each
// run to completion before the menu is shown again.
#ifndef DISBURSE_MENU_H_
#define DISBURSE_MENU_H_

// True while change and delete works on permanent checks only (choice C);
// set false before every other choice runs.
extern bool permanentOnly;

// Shows the menu and runs the chosen functions until the answer is Return.
// Requires the module files to be open; leaves closing them to the caller.
void runDisbursementMenu();

#endif  // DISBURSE_MENU_H_
