#include "cashdesk/menu.h"

#include <iterator>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "receipts/tenant_receipts.h"
#include "receipts/wording.h"
#include "records/run_state.h"
#include "startup/header.h"
#include "startup/property_select.h"

namespace {

constexpr std::string_view kTitle = "CASH RECEIPTS";
constexpr std::string_view kPrompt = "Enter Desired Selection or <Return> to end: ";

struct MenuChoice {
  std::string_view text;
  // When set, the text comes from the wording of the run instead.
  std::string_view ReceiptWording::*worded;
  void (*run)();  // nullptr: not built yet, the choice comes back to the menu
};

// Choice n has the letter 'A' + n and stands on body line n + 1.
const MenuChoice kChoices[] = {
    {"", &ReceiptWording::enterReceiptsItem, enterTenantReceipts},
    {"", &ReceiptWording::enterNsfItem, nullptr},        // not built yet: enterNsfChecks
    {"Enter Miscellaneous Receipts", nullptr, nullptr},  // not built yet: enterMiscReceipts
    {"NSF Checks - Miscellaneous Receipts", nullptr,
     nullptr},  // not built yet: enterNsfMiscReceipts
    {"Set Current Property", nullptr, runSetCurrentProperty},
    {"Set Current Date", nullptr, setCurrentDate},
};
constexpr int kChoiceCount = static_cast<int>(std::size(kChoices));
constexpr char kLastLetter = static_cast<char>('A' + kChoiceCount - 1);

// After a function: the header again (the property or the date may have
// changed) and a clean work area for the items.
void redrawAfterChoice() {
  clearMessageLine();
  clearPromptLine();
  clearBodyRows(kFirstBodyLine, kLastBodyLine);
  showModuleHeader(gChain.currentDate, kTitle);
  showCurrentProperty(gChain.currentProperty);
}

int showItemsAndAsk() {
  std::string_view items[kChoiceCount];
  for (int n = 0; n < kChoiceCount; ++n) {
    const MenuChoice& choice = kChoices[n];
    items[n] = choice.worded != nullptr ? receiptWording().*choice.worded : choice.text;
  }
  showLetteredItems(items);
  return askChoice(kPrompt, 0, kPromptRow, 'A', kLastLetter);
}

}  // namespace

void runReceiptsMenu() {
  showModuleMainScreen(kTitle);
  for (;;) {
    const int answer = showItemsAndAsk();
    if (answer == kReturnKey) return;
    if (answer >= 'A' && answer <= kLastLetter && kChoices[answer - 'A'].run != nullptr) {
      kChoices[answer - 'A'].run();
    }
    redrawAfterChoice();
  }
}
