// suite positive-pay: the bank's positive-pay file on demand, in a data
// directory, for the current group (or --group LETTER):
//
//   suite positive-pay                       what the bank has not been
//                                            told yet (left over when a
//                                            printing pass could not write
//                                            its file)
//   suite positive-pay --numbers FROM TO     every check printed under the
//                                            numbers, and their voids
//   suite positive-pay --dates FROM TO       every check printed, and every
//                                            void made, on the dates
//                                            (MM/DD/YY or MMDDYY)
//
// The layout is the system file's "PP" settings (positive_pay_settings.h);
// the file goes to their directory under a name of its own, and what it
// holds is dated as reported.
#ifndef TOOLS_SUITE_POSITIVE_PAY_COMMAND_H_
#define TOOLS_SUITE_POSITIVE_PAY_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

// The arguments after "positive-pay". Returns the exit status: 0 a file
// written or nothing to report, 1 the files or settings would not do, 2 a
// wrong command line.
int runPositivePay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

#endif  // TOOLS_SUITE_POSITIVE_PAY_COMMAND_H_
