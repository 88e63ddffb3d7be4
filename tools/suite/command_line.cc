/*
 * Takes each argument that starts with "--" together with the one after it, whatever that looks
 * like, and stops at the first refusal.
 */
#include "tools/suite/command_line.h"

bool readCommandLine(const std::vector<std::string>& args, std::string& dir,
                     const std::function<bool(const std::string& name, const std::string& value)>& option) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      // Text already in dir on entry counts as a first directory.
      if (!dir.empty() || arg.empty()) return false;
      dir = arg;
      continue;
    }
    if (i + 1 >= args.size() || !option(arg, args[i + 1])) return false;
    ++i;
  }
  return !dir.empty();
}
