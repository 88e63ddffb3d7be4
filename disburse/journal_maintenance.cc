/*
 * Runs the maintenance menu in a loop, handing each choice to the set-up run or, once a Y confirms
 * it, to the erase run.
 */
#include "disburse/journal_maintenance.h"

#include "console/input.h"
#include "disburse/erase_checks.h"
#include "disburse/permanent_checks.h"

namespace {

const MenuList kMenu = {
    "CREATE NEW CHECK JOURNAL",   "Set up checks for next month", "Erase cleared checks",
    "Erase only one time checks", "Erase all checks",
};
constexpr std::string_view kEraseQuestion = "Erase Checks (Y/N) ? ";

}  // namespace

void maintainJournal() {
  for (;;) {
    const int choice = runMenu(kMenu);
    switch (choice) {
      case kReturnKey: return;
      case 'A': setUpPermanentChecks(); break;
      case kEraseCleared:
      case kEraseOneTime:
      case kEraseAll:
        // The menu letter itself tells eraseChecks which checks to take; any answer but Y returns
        // to the menu.
        if (askYesNo(kEraseQuestion) == 'Y') eraseChecks(static_cast<char>(choice));
        break;
      default: break;  // a blank or "?": no choice
    }
  }
}
