/*
 * Picks the work by the first argument: a known command word gets the arguments after it, along
 * with standard output and standard error, and its result becomes the exit status. With no
 * arguments the launcher runs instead. Everything else falls through to the usage text.
 */
#include "tools/suite/suite_main.h"

#include <iostream>
#include <string>
#include <vector>

#include "tools/suite/archive_command.h"
#include "tools/suite/export_command.h"
#include "tools/suite/init_command.h"
#include "tools/suite/launcher.h"
#include "tools/suite/positive_pay_command.h"

namespace {

constexpr const char* kUsage =
    "usage: suite                       the main menu, in a data directory\n"
    "       suite init DIR [--from DESCRIPTION.json]\n"
    "                                   makes a data set in DIR (the demo company by default)\n"
    "       suite export DIR [--group LETTER] [--format journal|csv|balance]\n"
    "                        [--from DATE] [--to DATE] [--property ID] [--output FILE]\n"
    "                                   writes a group's transactions as a journal, CSV\n"
    "                                   or a trial balance\n"
    "       suite positive-pay [--numbers FROM TO | --dates FROM TO] [--group LETTER]\n"
    "                                   writes the bank's positive-pay file, in a data directory\n"
    "       suite archive DIR --before MMDDYY [--group LETTER]\n"
    "                                   moves the transactions and check histories dated\n"
    "                                   before that day into archive files beside them\n";

}  // namespace

int suiteMain(int argc, const char* const* argv) {
  if (argc >= 2 && std::string(argv[1]) == "init") {
    // Skips the program name and the command word: for "suite init DIR --from F", argc is 5 and
    // args holds DIR, --from and F. With argc 2 the range is empty, so the command itself has to
    // deal with missing arguments.
    std::vector<std::string> args(argv + 2, argv + argc);
    return runInit(args, std::cout, std::cerr);
  }
  if (argc >= 2 && std::string(argv[1]) == "export") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return runExport(args, std::cout, std::cerr);
  }
  if (argc >= 2 && std::string(argv[1]) == "archive") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return runArchive(args, std::cout, std::cerr);
  }
  if (argc >= 2 && std::string(argv[1]) == "positive-pay") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return runPositivePay(args, std::cout, std::cerr);
  }
  if (argc == 1) return runLauncher();
  // Reached for an unknown first word, including "--help", so that too prints to standard error
  // and returns 2.
  std::cerr << kUsage;
  return 2;
}
