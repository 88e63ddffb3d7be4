/*
 * Runs a lettered menu from one table: the items shown, the last letter accepted and the function
 * called all come from kChoices, so rows and letters cannot drift apart. Each pass redraws the
 * screen, asks for a letter, sets the shared flag permanentOnly and then calls the chosen
 * function. Return ends the loop.
 */
#include "paydesk/menu.h"

#include <iterator>

#include "checkwrite/print_checks.h"
#include "checkwrite/computed_checks.h"
#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/change_delete.h"
#include "disburse/entry.h"
#include "disburse/journal_maintenance.h"
#include "disburse/posting_run.h"
#include "disburse/reconciliation.h"
#include "disburse/reports.h"
#include "disburse/run_state.h"
#include "startup/header.h"
#include "startup/property_select.h"

namespace {

constexpr std::string_view kTitle = "CASH DISBURSEMENTS";
constexpr std::string_view kPrompt = "Enter Desired Choice or <Return> to End: ";

struct MenuChoice {
  const char* text;
  void (*run)();       // nullptr: not built yet, the choice comes back to the menu
  bool permanentOnly;  // the value of permanentOnly while it runs
};

// Choice n has the letter 'A' + n and stands on body line n + 1.
const MenuChoice kChoices[] = {
    {"Enter Disbursements", enterDisbursements, false},
    {"Change/Delete Disbursements", runChangeAndDelete, false},
    {"Change/Delete Permanent", runChangeAndDelete, true},
    {"Disbursement Reports", runDisbursementReports, false},
    {"Post Accounts Payable", postAccountsPayable, false},
    {"Print Checks", printChecks, false},
    {"Post Checks", postChecks, false},
    {"Special Checks", specialChecks, false},
    {"Reconcile Bank Statement", reconcileBank, false},
    {"Check Journal Maintenance", maintainJournal, false},
    {"Set Current Property", runSetCurrentProperty, false},
    {"Set Current Date", setCurrentDate, false},
};
constexpr int kChoiceCount = static_cast<int>(std::size(kChoices));
// With twelve rows this is 'A' + 11, or 'L'.
constexpr char kLastLetter = static_cast<char>('A' + kChoiceCount - 1);

// The answer may be a key outside the letters, so the caller must test it before using it as an
// index.
int showMenuAndAsk() {
  showModuleMainScreen(kTitle);
  clearWorkArea();
  std::string_view items[kChoiceCount];
  for (int n = 0; n < kChoiceCount; ++n) items[n] = kChoices[n].text;
  showLetteredItems(items);
  return promptChoice(kPrompt, 'A', kLastLetter);
}

}  // namespace

void runDisbursementMenu() {
  for (;;) {
    const int answer = showMenuAndAsk();
    if (answer == kReturnKey) return;
    // Cleared before the letter is tested, so a blank after choice C does not leave the flag true.
    permanentOnly = false;
    if (answer < 'A' || answer > kLastLetter) continue;  // a blank or "?": no choice
    // 'C' gives index 2, which runs the same function as 'B' but with permanentOnly true.
    const MenuChoice& choice = kChoices[answer - 'A'];
    permanentOnly = choice.permanentOnly;
    if (choice.run != nullptr) choice.run();
  }
}
