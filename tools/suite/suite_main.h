// The command line of suite: "suite" alone runs the main menu in the
// current directory; "suite init DIR [--from DESCRIPTION]" makes a data set;
// "suite export DIR ..." writes a group's transactions (export_command.h).
#ifndef TOOLS_SUITE_SUITE_MAIN_H_
#define TOOLS_SUITE_SUITE_MAIN_H_

// Returns the process exit status.
int suiteMain(int argc, const char* const* argv);

#endif  // TOOLS_SUITE_SUITE_MAIN_H_
