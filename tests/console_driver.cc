// Test driver for the screen tests: runs one input routine on a real
// terminal, as the programs do, and shows what it returned.
//
//   console_driver [--system FILE] ROUTINE [ARGUMENTS]
//
//   field WIDTH [TEMPLATE]    promptField("Enter: ", ...)
//   list WIDTH                promptFieldOrList("Enter: ", "", ...)
//   amount WIDTH DECIMALS     promptAmount("Amount: ", ...)
//   date                      promptDate("Date: ", ...)
//   choice LOWEST HIGHEST     promptChoice("Choice: ", ...)
//   yesno                     askYesNo("Sure? ")
//   menu ITEM...              runMenu with the title "TEST MENU"
//   wait                      waitForKey()
//   print LINES               LINES lines to the printer "PRN", then
//                             waitForKey(); the result is closePrinter's
//   device                    askReportDevice()
//   crash                     reverse video on, then abort() after a key
//
// The screen is cleared and row 1 shows the header line (the PC character
// set's box line). The terminal definition is loaded from the system file
// given, else a built-in ANSI one is used. Afterwards row 10 shows
// "RESULT <value> [<buffer>]" and the program ends with status 0. When the
// run ends for lost input or a termination signal, the end-of-run handler
// ends it with status 3. Status 2: bad arguments or a terminal too small.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/report.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/keyed_file.h"
#include "platform/console_input.h"
#include "platform/terminal_session.h"

namespace {

constexpr int kEndedByHandler = 3;
constexpr int kUsage = 2;
constexpr int kResultRow = 10;

void endOfRun() { std::exit(kEndedByHandler); }

void useAnsiDefinition() {
  std::strcpy(gTerminal.clear, "\x1b[H\x1b[2J");
  std::strcpy(gTerminal.cel, "\x1b[K");
  std::strcpy(gTerminal.leadin, "\x1b[");
  std::strcpy(gTerminal.bell, "\x07");
  std::strcpy(gTerminal.normal, "\x1b[0m");
  std::strcpy(gTerminal.reverse, "\x1b[7m");
  gTerminal.tertype = 3;
  gTerminal.curint = ';';
  gTerminal.curend = 'H';
}

int usage() {
  std::fputs("usage: console_driver [--system FILE] ROUTINE [ARGUMENTS]\n", stderr);
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string systemPath;
  if (args.size() >= 2 && args[0] == "--system") {
    systemPath = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  if (!platform::startConsole()) return kUsage;
  platform::setEndOfRunHandler(endOfRun);

  kf::KeyedFile systemFile;
  if (systemPath.empty()) {
    useAnsiDefinition();
  } else if (systemFile.open(systemPath) == 0) {
    loadTerminalDefinition(systemFile);
  } else {
    std::fprintf(stderr, "cannot open %s\n", systemPath.c_str());
    return kUsage;
  }

  clearScreen();
  gotoXY(0, 1);
  for (int i = 0; i < 79; ++i) putChar('\xC4');

  const std::string& routine = args[0];
  auto number = [&](size_t i, int fallback) {
    return i < args.size() ? std::atoi(args[i].c_str()) : fallback;
  };
  std::string buffer;
  int result = 0;
  if (routine == "field") {
    result = promptField("Enter: ", args.size() > 2 ? args[2] : "", buffer, number(1, 10));
  } else if (routine == "list") {
    result = promptFieldOrList("Enter: ", "", buffer, number(1, 10));
  } else if (routine == "amount") {
    result = promptAmount("Amount: ", buffer, number(1, 9), number(2, 2));
  } else if (routine == "date") {
    result = promptDate("Date: ", buffer);
  } else if (routine == "choice" && args.size() == 3) {
    result = promptChoice("Choice: ", args[1][0], args[2][0]);
  } else if (routine == "yesno") {
    result = askYesNo("Sure? ");
  } else if (routine == "menu") {
    MenuList menu{"TEST MENU"};
    menu.insert(menu.end(), args.begin() + 1, args.end());
    result = runMenu(menu);
  } else if (routine == "wait") {
    waitForKey();
  } else if (routine == "print" && args.size() == 2) {
    if (openPrinter()) {
      for (int i = 1; i <= number(1, 1); ++i) {
        writeReportLine(kPrinterDevice, "PRINTED LINE " + std::to_string(i));
      }
      result = closePrinter() ? 1 : 0;
    }
    waitForKey();
  } else if (routine == "device") {
    result = askReportDevice();
  } else if (routine == "crash") {
    showPrompt("Crash? ");
    setReverse();
    getKey();
    std::abort();
  } else {
    return usage();
  }
  putAt("RESULT " + std::to_string(result) + " [" + buffer + "]", 0, kResultRow);
  return 0;
}
