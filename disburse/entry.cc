/*
 * Runs a session of check entry: the counter is loaded, checks are entered, confirmed and stored
 * one by one, and reports, changes and payables posting follow if at least one was added. The
 * check passes between the calls in the shared field and line tables, while the cash figure is a
 * local running value.
 */
#include "disburse/entry.h"

#include <cstdint>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/change_delete.h"
#include "disburse/check_number.h"
#include "disburse/check_record.h"
#include "disburse/entry_dialogue.h"
#include "disburse/entry_lines.h"
#include "disburse/entry_screen.h"
#include "disburse/posting_run.h"
#include "disburse/reports.h"
#include "records/numbers.h"
#include "records/records.h"

namespace {

constexpr std::string_view kTitle = "ENTER CASH DISBURSEMENTS";
constexpr std::string_view kAddQuestion = "Enter 'Y' to add record or 'N' to quit: ";
constexpr std::string_view kNotEntered = ">> Note! Record not entered!!";
constexpr std::string_view kMoreQuestion = "Enter 'Y' to add more or <Return> to end: ";
constexpr std::string_view kPostQuestion = "Do you want to post Accounts Payable now (Y/N) ? ";
constexpr std::string_view kNotPosted = ">> Accounts Payable not posted at this time!";

}  // namespace

void enterDisbursements() {
  loadNextCheckNumber();
  Cents cash = cashInBank();
  showScreenTitle(kTitle);
  clearWorkArea();
  showCheckLabels(false);
  showCashInBank(centsToAmount(cash));
  clearCheck(false);

  bool anyAdded = false;
  int more = 'Y';
  while (more == 'Y') {
    // Remembered before the dialogue, because enterOneCheck already moves nextCheckNumber on for a
    // manual number.
    const std::int32_t offered = nextCheckNumber;
    const int lines = enterOneCheck();
    bool added = false;
    bool declined = false;
    if (lines > 0) {
      if (askYesNo(kAddQuestion) == 'Y') {
        added = anyAdded = true;
        // Reads the amount while the field table still holds the check; clearCheck empties it
        // below. With 1,000.00 in the bank, a check of 250.00 leaves 750.00 on the screen.
        cash = addToTotal(cash, -checkAmountCents(gFields.text(kCheckAmount)));
        showCashInBank(centsToAmount(cash));
        // With the counter, so the number the check took is never offered again.
        addCheckAndCounter(lines);
      } else {
        declined = true;
      }
    }
    // Covers a declined check as well as one left without lines.
    if (!added) nextCheckNumber = offered;

    clearCheck(false);
    clearMessageLine();
    // The note stays in view while the next question waits.
    if (declined) {
      showMessage(kNotEntered);
      ringBell();
    }
    more = askKeyAmong(kMoreQuestion, "Y");
  }
  storeNextCheckNumberOrEnd();
  if (!anyAdded) return;

  runReportMenu(kEnteredTodayMode);
  if (changeAndDeleteChecks()) runReportMenu(kEnteredTodayMode);
  if (askYesNo(kPostQuestion) == 'Y') {
    postDisbursements(kPayablesPosting);
  } else {
    showMessage(kNotPosted);
    waitForKey();
  }
}
