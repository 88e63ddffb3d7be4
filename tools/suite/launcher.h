// The suite's main menu, as it stands in for the suite's own: run in a data
// directory, it shows the current group, property and date of chain.fle,
// lets the user choose the group and the date, and starts paydesk or
// cashdesk (found beside this program) in the same terminal.
#ifndef TOOLS_SUITE_LAUNCHER_H_
#define TOOLS_SUITE_LAUNCHER_H_

// Runs the menu until Return; returns the exit status: 0, or 1 when the
// current directory holds no data set or the terminal cannot be used (with
// the reason on the standard error).
int runLauncher();

#endif  // TOOLS_SUITE_LAUNCHER_H_
