/*
 * Gathers what the management fee checks need and leaves the building of them to buildFeeChecks().
 * The payee goes into gFields first, then the user picks the properties, and each finished check
 * comes back through a callback that completes and offers it. Posting is offered once, at the end,
 * and only if a check was added.
 */
#include "checkwrite/management_check.h"

#include <string>
#include <string_view>

#include "checkwrite/management_fee.h"
#include "checkwrite/computed_check_steps.h"
#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_record.h"
#include "disburse/entry_screen.h"
#include "disburse/module_files.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/property_select.h"

namespace {

constexpr std::string_view kTitle = "MANAGEMENT CHECK";
constexpr std::string_view kNoFeeAccount =
    "Management Fee Account not set. Set Through Maintain System.";
constexpr std::string_view kMultipleQuestion = "Do you want a multiple property check (Y/N)? ";
constexpr std::string_view kAllQuestion = "Do you want all properties (Y/N)? ";
constexpr std::string_view kListNote = "Enter properties for check until done, then enter <Return>";
constexpr std::string_view kPropertyPrompt = "Enter Property for check or <Return> if done: ";

// The management company of the current property is the payee.
void setAndShowPayee() {
  const std::string property = propertyRecord(gChain.currentProperty);
  gFields.set(kCheckPayeeName, fieldAt(property, layout::property::kManagerNameField));
  gFields.set(kCheckPayeeAddress, fieldAt(property, layout::property::kManagerAddressField));
  gFields.set(kCheckCityState, fieldAt(property, layout::property::kManagerCityStateField));
  gFields.set(kCheckZip, fieldAt(property, layout::property::kManagerZipField));
  setSpecialCheckFields();
  showCheckTypeValue();
  showPayeeName();
  showPayeeAddress();
  showPayeeCity();
  showPayeeZip();
  showPrintAndPostStatus();
}

// The current property alone, the properties typed (up to 50), or all.
FeeProperties askFeeProperties() {
  FeeProperties chosen;
  if (askYesNo(kMultipleQuestion) == 'Y') {
    if (askYesNo(kAllQuestion) == 'Y') {
      chosen.allProperties = true;
      // This is only the first list; with allProperties set, buildFeeChecks() fetches the
      // following ids each time a full list is used up.
      chosen.ids = firstPropertyIds();
      return chosen;
    }
    showMessage(kListNote);
    std::string id;
    // The size is tested first, so a full list ends the questions without another prompt.
    while (chosen.ids.size() < static_cast<std::size_t>(kFeeListSize) &&
           askProperty(kPropertyPrompt, id) == 1) {
      chosen.ids.push_back(id);
    }
  }
  // The list is empty here after N to the first question, or when Return is the first answer to
  // the property prompt.
  if (chosen.ids.empty()) chosen.ids.push_back(gChain.currentProperty);
  return chosen;
}

}  // namespace

int managementFeeCheck() {
  showScreenTitle(kTitle);
  clearWorkArea();
  std::string feeAccount;
  if (!readAccountSetting("MFEE", feeAccount)) {
    showMessage(kNoFeeAccount);
    waitForKey();
    return -1;
  }
  Cents cash = showSpecialCheckScreen();
  clearCheck(false);
  // buildFeeChecks() keeps a copy of gFields and puts it back after each check, so the payee set
  // here stands on all of them.
  setAndShowPayee();
  const PmAccounts pm = readPmAccounts();
  const FeeProperties properties = askFeeProperties();

  bool anyAdded = false;
  // The callback runs once per check: 20 properties make checks of 9, 9 and 2 lines. Each one
  // added lowers the same cash figure, and a later check declined does not reset anyAdded.
  buildFeeChecks(properties, feeAccount, pm, [&] {
    if (completeSpecialCheck(&cash) == CheckOutcome::kAdded) anyAdded = true;
  });
  if (anyAdded) listTodayAndOfferPayablesPosting();
  return 0;
}
