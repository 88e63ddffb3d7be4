/*
 * Carries a special check from its starting fields to its record in the checks file. The working
 * copy in gFields and gLines is the shared state: the caller fills it, completeSpecialCheck() lets
 * the user change it, and tryAddSpecialCheck() stores it. The caller also keeps the cash figure,
 * which it gets from showSpecialCheckScreen() and passes to each completion.
 */
#include "checkwrite/computed_check_steps.h"

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/check_record.h"
#include "disburse/entry_dialogue.h"
#include "disburse/entry_lines.h"
#include "disburse/entry_screen.h"
#include "disburse/posting_run.h"
#include "disburse/reports.h"
#include "disburse/run_state.h"
#include "keyedfile/unit_of_work.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/fatal_posting.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kAddQuestion = "Enter 'Y' to add record or 'N' to quit: ";
constexpr std::string_view kNotEntered = ">> Note! Record not entered!!";
constexpr std::string_view kNotAboveZero =
    ">> Check amount is not above zero. Record not entered!!";
constexpr std::string_view kPostQuestion = "Do you want to post Accounts Payable now (Y/N) ? ";
constexpr std::string_view kNotPosted = ">> Accounts Payable not posted at this time!";

// The dates row 2 shows on the record screens, blanked before the listing.
constexpr int kRecordDatesWidth = 35;
constexpr int kHeaderItemsRow = 2;

// A check is worth writing when it pays at least one cent.
bool aboveZero(std::string_view amount) { return checkAmountCents(amount) >= 1; }

}  // namespace

std::string propertyRecord(std::string_view id) {
  // The buffer has room for the largest record and is cut below to the bytes read, so the caller
  // gets no padding.
  std::string record(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  const kf::Status s =
      gPropertyFile.find(layout::property::kIndex, id, 0, record.data(), kf::kMaxDataLength);
  // A property file that cannot be read is no property without settings.
  if (isFileError(s)) {
    reportFileError("locating property", "Property", id, s, fileNameOf(gPropertyFile));
  }
  if (s != kf::kOk) return {};
  record.resize(static_cast<std::size_t>(gPropertyFile.bytesRead()));
  return record;
}

void setSpecialCheckFields() {
  gFields.set(kCheckType, "O");
  gFields.set(kCheckEntryDate, gChain.currentDate);
  gFields.set(kCheckLastUpdate, gChain.currentDate);
  gFields.set(kCheckPrintStatus, "Y");
  gFields.set(kCheckPostStatus, "Y");
}

Cents showSpecialCheckScreen() {
  showCheckLabels(true);
  const Cents cash = accountBalanceInCents(gLedgerFile, gCashAccount);
  showCashInBank(centsToAmount(cash));
  return cash;
}

CheckOutcome completeSpecialCheck(Cents* cash) {
  showCheck(false);
  askDueDate();
  const int lines = changeLines();
  // The total is taken after changeLines(), so it includes the user's changes; the test below and
  // the cash figure both use this field.
  gFields.set(kCheckAmount, lineTotal(lines));
  if (lines == 0 || !aboveZero(gFields.text(kCheckAmount))) {
    showError(kNotAboveZero);
    ringBell();
    waitForKey();
    return CheckOutcome::kNotAboveZero;
  }
  if (askYesNo(kAddQuestion) != 'Y') {
    // Unlike the refusal above, this does not wait for a key, so a screen that clears the message
    // line next has to show the note again.
    showNotEnteredNote();
    ringBell();
    return CheckOutcome::kDeclined;
  }
  if (MaybeFault fault = tryAddSpecialCheck(gChecksFile, lines)) reportFault(*fault);
  *cash = addToTotal(*cash, -checkAmountCents(gFields.text(kCheckAmount)));
  showCashInBank(centsToAmount(*cash));
  return CheckOutcome::kAdded;
}

void showNotEnteredNote() { showMessage(kNotEntered); }

MaybeFault tryAddSpecialCheck(kf::KeyedFile& checks, int lineCount) {
  // Opened before the first write, so that all entries of the check belong to it. A return before
  // commit() leaves none of them in the file.
  kf::UnitOfWork unit;
  if (MaybeFault fault = tryAddCheckRecord(checks, lineCount)) return fault;
  if (const kf::Status s = unit.commit(); s != kf::kOk) {
    return FileFault{"adding check record", "", "", s};
  }
  return std::nullopt;
}

void listTodayAndOfferPayablesPosting() {
  blankField(0, kHeaderItemsRow, kRecordDatesWidth);
  runReportMenu(kEnteredTodayMode);
  if (askYesNo(kPostQuestion) == 'Y') {
    postDisbursements(kPayablesPosting);
  } else {
    showError(kNotPosted);
    waitForKey();
  }
}
