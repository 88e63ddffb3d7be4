// cashdesk's main menu: six choices, each run to completion before the
// menu is shown again. The receipts functions open and close their own
// files, so the menu holds no file open besides the three shared ones.
#ifndef CASHDESK_MENU_H_
#define CASHDESK_MENU_H_

// Shows the menu and runs the chosen functions until the answer is Return.
void runReceiptsMenu();

#endif  // CASHDESK_MENU_H_
