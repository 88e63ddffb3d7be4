// Menu choice J: the check journal's maintenance menu, from which next
// month's permanent checks are set up (permanent_checks.h) and finished
// checks erased (erase_checks.h).
#ifndef DISBURSE_JOURNAL_MAINTENANCE_H_
#define DISBURSE_JOURNAL_MAINTENANCE_H_

// Shows the menu "CREATE NEW CHECK JOURNAL" until Return: A sets up checks
// for next month; B, C and D erase cleared checks, one-time checks or all
// checks after "Erase Checks (Y/N) ? " is answered Y.
void maintainJournal();

#endif  // DISBURSE_JOURNAL_MAINTENANCE_H_
