// Menu choice F, "Print Checks": a test check to line up the forms, as
// often as the user likes; then the checks marked to be printed whose due
// date lies in the range asked for, numbered from the first number asked
// for, printed one after another (each marked printed as it goes), the
// positive-pay file for the bank, the listing of the checks printed and the
// question whether to post them.
#ifndef CHECKWRITE_PRINT_CHECKS_H_
#define CHECKWRITE_PRINT_CHECKS_H_

#include "checkwrite/check_form.h"
#include "checkwrite/check_output.h"

// Menu choice F. Requires the module files open and the account settings
// read; the form type is read afresh from "CHECKTYPE" every time.
void printChecks();

// Puts the sample check (number 100, 1000.00 to MARLO TESSEN, one line to
// 5200 ENTERTAINMENT for GRAND PERFORMANCE at CASTLE) into the working copy
// and puts it out on the form. Touches no file.
void printTestCheck(CheckFormType form, CheckOutput& output);

// Puts out the check in the working copy on the form and, once it went out
// whole, marks it printed (mark_printed.h). False, with nothing marked,
// when the output failed.
bool printCheckForm(CheckFormType form, CheckOutput& output);

#endif  // CHECKWRITE_PRINT_CHECKS_H_
