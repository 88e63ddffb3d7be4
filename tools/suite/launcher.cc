#include "tools/suite/launcher.h"

#include <iostream>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "platform/terminal_session.h"
#include "records/dates.h"
#include "records/keys.h"
#include "tools/suite/launcher_files.h"
#include "tools/suite/module_start.h"

namespace {

constexpr const char* kTitle = "MAIN MENU";
constexpr int kDateWidth = 21;
constexpr int kLastColumn = 78;
constexpr int kGroupNameWidth = 30;   // row 2 up to the work area's group field
constexpr int kGroupColumn = 46;
constexpr int kPropertyEnd = 68;      // "Property " starts here less the id's length
constexpr char kLineCharacter = '\xC4';
constexpr int kListFirstLine = 2;

// What the menu shows, read afresh from the files before every screen.
struct MenuState {
  HandOver handOver;
  std::vector<GroupRecord> groups;
  std::string drive;

  const GroupRecord* currentGroup() const {
    for (const GroupRecord& g : groups) {
      if (handOver.group.size() == 1 && g.letter == handOver.group.front()) return &g;
    }
    return nullptr;
  }
};

bool readState(MenuState& state, bool loadTerminal, std::string& problem) {
  return readHandOver(state.handOver, problem) &&
         readSystem(state.groups, state.drive, loadTerminal, problem);
}

void showProblem(const std::string& problem) {
  showError(problem);
  ringBell();
  waitForKey();
  clearMessageLine();
}

// Rows 0 to 2 as the modules draw them: the date, the property type, the
// line, the group and the current property; the title comes with the menu.
void drawHeader(const MenuState& state) {
  clearScreen();
  const GroupRecord* group = state.currentGroup();
  gotoXY(0, 0);
  putText(padKeyText(longDate(state.handOver.date), kDateWidth));
  std::string type = group == nullptr ? "" : propertyTypeText(group->type);
  gotoXY(kLastColumn + 1 - static_cast<int>(type.size()), 0);
  putText(type);
  gotoXY(0, 1);
  for (int i = 0; i <= kLastColumn; ++i) putChar(kLineCharacter);
  if (group != nullptr) {
    putAt(group->name.substr(0, kGroupNameWidth), 0, 2);
    putAt("Group ", kGroupColumn, 2);
    setReverse();
    putChar(' ');
    putChar(group->letter);
    putChar(' ');
    setNormal();
  }
  const std::string& property = state.handOver.property;
  if (!property.empty()) {
    putAt("Property ", kPropertyEnd - static_cast<int>(property.size()), 2);
    setReverse();
    putChar(' ');
    putText(property);
    putChar(' ');
    setNormal();
  }
}

bool storeHandOver(const HandOver& handOver) {
  std::string problem;
  if (writeHandOver(handOver, problem)) return true;
  showProblem(">> " + problem);
  return false;
}

// "Set Current Group": the groups of the system file, then the letter.
void chooseGroup(MenuState& state) {
  showScreenTitle("SET CURRENT GROUP");
  clearWorkArea();
  if (state.groups.empty()) {
    showProblem(">> There are no groups in the system file.");
    return;
  }
  showBodyLine("   Group   Name                                            Type", kListFirstLine);
  int line = kListFirstLine + 2;
  for (const GroupRecord& g : state.groups) {
    if (line > kLastBodyLine) break;
    showBodyLine("     " + std::string(1, g.letter) + "     " + padKeyText(g.name, 48) +
                     propertyTypeText(g.type),
                 line++);
  }
  for (;;) {
    std::string answer;
    promptField("Enter Group to be Current or <Return> for no change: ", "", answer, 1);
    if (answer.empty()) return;
    // Group letters are lower case; a capital is taken for its letter.
    if (answer[0] >= 'A' && answer[0] <= 'Z') answer[0] = static_cast<char>(answer[0] - 'A' + 'a');
    for (const GroupRecord& g : state.groups) {
      if (g.letter != answer.front()) continue;
      if (state.handOver.group != answer) {
        HandOver changed = state.handOver;
        changed.group = answer;
        // The property of another group means nothing here.
        changed.property = firstPropertyOf(state.drive, g.letter);
        if (storeHandOver(changed)) state.handOver = changed;
      }
      clearMessageLine();
      return;
    }
    showError(">> Group " + answer + " is not in the system file. Please re-enter.");
  }
}

// "Set Current Date".
void chooseDate(MenuState& state) {
  showScreenTitle("SET CURRENT DATE");
  clearWorkArea();
  std::string date;
  if (promptDate("Enter new date or <Return> for no change: ", date) != 6) return;
  HandOver changed = state.handOver;
  changed.date = date;
  if (storeHandOver(changed)) state.handOver = changed;
}

void startModule(const char* name) {
  std::string dir = programDirectory();
  std::string problem = runModule((dir.empty() ? std::string(".") : dir) + "/" + name);
  if (!problem.empty()) showProblem(problem);
}

}  // namespace

int runLauncher() {
  MenuState state;
  std::string problem;
  if (!readState(state, true, problem)) {
    std::cerr << "suite: " << problem << "\n"
              << "suite: run it in a data directory; suite init DIR makes one\n";
    return 1;
  }
  if (!platform::startConsole()) return 1;
  const MenuList menu = {kTitle, "Cash Disbursements", "Cash Receipts", "Set Current Group",
                         "Set Current Date"};
  for (;;) {
    drawHeader(state);
    int choice = runMenu(menu);
    if (choice == kReturnKey) break;
    switch (choice) {
      case 'A': startModule("paydesk"); break;
      case 'B': startModule("cashdesk"); break;
      case 'C': chooseGroup(state); break;
      case 'D': chooseDate(state); break;
      default: break;
    }
    // A module writes the group, property and date back when it ends.
    if (!readState(state, false, problem)) showProblem(">> " + problem);
  }
  clearScreen();
  gotoXY(0, 0);
  return 0;
}
