// Menu choice H of paydesk, "Special Checks": the checks the program
// computes itself instead of the user typing their lines, an owner's
// withdrawal and the management company's fee. Both become ordinary
// one-time checks of the disbursement journal, to be printed and posted.
#ifndef CHECKWRITE_COMPUTED_CHECKS_H_
#define CHECKWRITE_COMPUTED_CHECKS_H_

// The menu "SPECIAL CHECKS" until Return: <A> "Owner Check", <C> "Set
// Current Property", and any other answer (<B> "Management Check", a blank
// or "?") the management fee check; the module main screen is drawn again
// under that title after each choice. Requires the module files open and
// the account settings read.
void specialChecks();

#endif  // CHECKWRITE_COMPUTED_CHECKS_H_
