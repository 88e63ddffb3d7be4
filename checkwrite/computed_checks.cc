/*
 * Runs the special checks menu in a loop: each choice calls one function and comes back to the
 * menu, and Return leaves it.
 */
#include "checkwrite/computed_checks.h"

#include <string>
#include <string_view>

#include "checkwrite/management_check.h"
#include "checkwrite/owner_check.h"
#include "console/input.h"
#include "startup/header.h"
#include "startup/property_select.h"

namespace {

constexpr std::string_view kTitle = "SPECIAL CHECKS";

const MenuList kMenu = {std::string(kTitle), "Owner Check", "Management Check",
                        "Set Current Property"};

}  // namespace

void specialChecks() {
  for (;;) {
    const int answer = runMenu(kMenu);
    if (answer == kReturnKey) return;
    if (answer == 'A') {
      ownerWithdrawalCheck();
    } else if (answer == 'C') {
      selectCurrentProperty();
    } else {
      managementFeeCheck();
    }
    // managementFeeCheck() puts up its own title, so this one is drawn again before the menu
    // returns.
    showModuleMainScreen(kTitle);
  }
}
