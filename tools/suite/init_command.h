// suite init DIR [--from DESCRIPTION]: makes a complete data set in DIR from
// a company description, by default the demo company built into the
// program.
#ifndef TOOLS_SUITE_INIT_COMMAND_H_
#define TOOLS_SUITE_INIT_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

// The arguments after "init". Writes what it made to out and what went
// wrong to err; returns the exit status: 0 made, 1 refused or failed (then
// nothing was made), 2 a wrong command line.
int runInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

#endif  // TOOLS_SUITE_INIT_COMMAND_H_
