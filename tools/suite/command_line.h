// The command line of the suite's commands that work on a data directory:
// the directory itself and options of the form "--name value", in any
// order.
#ifndef TOOLS_SUITE_COMMAND_LINE_H_
#define TOOLS_SUITE_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <vector>

// Sets `dir` to the one argument that is no option and calls
// option(name, value) for each option. False when there is no directory or
// a second one, an option lacks its value, or option() refuses one.
bool readCommandLine(const std::vector<std::string>& args, std::string& dir,
                     const std::function<bool(const std::string& name, const std::string& value)>& option);

#endif  // TOOLS_SUITE_COMMAND_LINE_H_
