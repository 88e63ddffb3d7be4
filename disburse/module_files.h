// The five keyed files that the disbursement functions work on, open from
// the start of the menu loop to the end of the run, and the two account
// settings read when they open.
#ifndef DISBURSE_MODULE_FILES_H_
#define DISBURSE_MODULE_FILES_H_

#include <string>
#include <string_view>

#include "disburse/run_state.h"

// The files and the two settings are paydesk's run state (run_state.h).

// Opens checks, vchecks, vendor, trans and ledger of the current group on
// the data drive, in that order. At the first that does not open, shows its
// message highlighted on the message line, and below it why the file did
// not open when it is there (in use by another program, damaged, no
// permission), waits for a key and returns -1 without trying the others;
// 0 when all five are open.
int openModuleFiles();

// Closes vendor, checks, vchecks, ledger and trans, in that order. Files
// that are not open are passed over.
void closeModuleFiles();

// Reads "CASH" and "ACTP" from index 11 of the ledger file. When one is not
// set: closes the module files, names the missing setting on the message
// line, waits for a key and returns false.
bool readAccountSettings();

// The account number of the setting `name` (ledger index 11); false, with
// `account` unchanged, when the setting is not there exactly. A ledger
// that cannot be read ends the run through the fatal report ("locating
// account setting").
bool readAccountSetting(std::string_view name, std::string& account);

#endif  // DISBURSE_MODULE_FILES_H_
