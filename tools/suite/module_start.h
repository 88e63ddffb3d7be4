// Starting a module of the suite (paydesk, cashdesk) from the main menu in
// the same terminal.
#ifndef TOOLS_SUITE_MODULE_START_H_
#define TOOLS_SUITE_MODULE_START_H_

#include <string>

// The directory the running program was started from, by /proc/self/exe;
// empty when it cannot be read.
std::string programDirectory();

// Runs the program at `path` without arguments in the current directory
// and waits for it: the terminal is handed over in the mode it had before
// the menu took it, and taken back in the menu's mode once the program has
// ended. Keyboard signals reach only the module meanwhile. Returns an empty
// text when the program ran and ended by itself (with any exit status),
// otherwise what went wrong, for the message line. Nothing is handed over
// when the program is not there.
std::string runModule(const std::string& path);

#endif  // TOOLS_SUITE_MODULE_START_H_
