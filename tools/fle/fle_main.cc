// The command line of fle.
#include <string_view>

#include "tools/fle/commands.h"

namespace fle {

namespace {

// Printed to err for any command line that fleMain() does not recognize.
constexpr const char* kUsage =
    "usage: fle check FILE          structure check: 0 sound, 1 damaged or refused by a\n"
    "                               kept commit log, 2 unreadable\n"
    "       fle compact FILE        rewrites the file with full leaves, every record kept\n"
    "       fle dump FILE           every record in order, readable\n"
    "       fle dump --json FILE    every record in order as JSON\n"
    "       fle load FILE RECORDS.json\n"
    "                               adds the records (creates FILE if needed)\n"
    "       fle stat FILE           header values, tree size, records per index, fill\n";

}  // namespace

// Each command requires its exact number of arguments, the program name included, so a missing or
// extra one falls through to the usage.
int fleMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // Without arguments the command is empty and matches none of the names below.
  std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "check" && argc == 3) return runCheck(argv[2], out, err);
  if (command == "compact" && argc == 3) return runCompact(argv[2], out, err);
  if (command == "dump" && argc == 3) return runDump(argv[2], out, err);
  // The option has to stand before the file. With "--json" as the sole argument, the line above
  // takes it as a file name.
  if (command == "dump" && argc == 4 && std::string_view(argv[2]) == "--json") {
    return runDumpJson(argv[3], out, err);
  }
  if (command == "load" && argc == 4) return runLoad(argv[2], argv[3], out, err);
  if (command == "stat" && argc == 3) return runStat(argv[2], out, err);
  err << kUsage;
  // check returns the same number for an unreadable file; the usage on err marks the difference.
  return 2;
}

}  // namespace fle
