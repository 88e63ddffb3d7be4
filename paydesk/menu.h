// The DisbursementMenu: paydesk's main screen with its twelve choices, each
// run to completion before the menu is shown again.
#ifndef PAYDESK_MENU_H_
#define PAYDESK_MENU_H_

// Shows the menu and runs the chosen functions until the answer is Return.
// Requires the module files to be open; leaves closing them to the caller.
void runDisbursementMenu();

#endif  // PAYDESK_MENU_H_
