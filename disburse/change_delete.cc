#include "disburse/change_delete.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/format.h"
#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/check_number.h"
#include "disburse/check_record.h"
#include "disburse/entry_dialogue.h"
#include "disburse/entry_lines.h"
#include "disburse/entry_screen.h"
#include "disburse/help_notes.h"
#include "disburse/issue_register.h"
#include "disburse/module_files.h"
#include "disburse/run_state.h"
#include "posting/posting.h"
#include "records/dates.h"
#include "records/keys.h"
#include "records/records.h"
#include "startup/header.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kPermanentTitle = "CHANGE/DELETE PERMANENT";
constexpr std::string_view kAllTitle = "CHANGE/DELETE DISBURSEMENTS";
constexpr std::string_view kVendorPrompt = "Enter Vendor ID or <Return> to end: ";
constexpr std::string_view kDatePrompt = "Enter date of disbursement: ";
constexpr std::string_view kActionPrompt =
    "Enter <N>ext, <P>rev, <C>hange, <D>elete, or <Return> to quit: ";
constexpr std::string_view kNoMore = ">> No more records.";
constexpr std::string_view kNoCurrent = ">> No current record.";
constexpr std::string_view kNumberPrompt = "Enter new check number or <Return> for no change: ";
constexpr std::string_view kPostQuestion = "Is this check to be posted? (Y/N): ";
constexpr std::string_view kDuePrompt = "Enter new date due or <Return> for no change: ";
constexpr std::string_view kTypePrompt = "Enter <O>netime, <P>ermanent or <Return> for no change: ";
constexpr std::string_view kSaveQuestion = "Enter 'Y' to save your change or 'N' to quit: ";
constexpr std::string_view kNotSaved = ">> Note! Changes not saved!!";
constexpr std::string_view kDeleteQuestion = "Enter 'Y' to delete record or 'N' to quit: ";
constexpr std::string_view kNotDeleted = ">> Note! Record not deleted!!";

constexpr int kSearchIdWidth = 10;
constexpr int kCheckNumberWidth = 10;
// A search without a date starts before every check of the payee.
constexpr std::string_view kEarliestDate = "010101";

enum class State { kSearch, kFound, kNone };

// The browse: the check shown, cash in bank and whether anything changed.
class Browse {
 public:
  bool run();

 private:
  // Asks where to start and shows the first check from there; false on
  // Return at the vendor ID question.
  bool search();
  // Moves with next or previous (skipping one-time checks in permanent
  // mode) and shows the check reached, or blanks the screen at the end.
  void move(bool forward);
  // Reads what a find or move reached and moves on past one-time checks
  // in permanent mode; true when a check is in the working copy.
  bool settle(kf::Status s, bool forward);
  void change();
  void remove();
  void showFound();
  void showNone();

  // A number typed for the check shown, once mayTakeCheckNumber took it;
  // false at Return.
  bool askNewNumber();

  Cents cash_ = 0;
  bool changed_ = false;
  State state_ = State::kSearch;
  std::int32_t id_ = 0;  // the record id of the check shown
  char record_[kMaxPackedCheck] = {};
};

bool isShownHere(std::string_view type) {
  return !permanentOnly || (!type.empty() && type.front() == 'P');
}

bool Browse::settle(kf::Status s, bool forward) {
  for (;;) {
    // The ends of the journal show "no more"; a file that cannot be read
    // ends the run.
    if (isFileError(s)) {
      reportFileError("locating disbursement", "", "", s, fileNameOf(gChecksFile));
    }
    if (s != kf::kOk) return false;
    id_ = gChecksFile.currentRecordId();
    unpackCheckRecord(std::string_view(record_, static_cast<std::size_t>(gChecksFile.bytesRead())));
    if (isShownHere(gFields.text(kCheckType))) return true;
    s = forward ? gChecksFile.next(kCheckPrimaryIndex, record_, kMaxPackedCheck)
                : gChecksFile.previous(kCheckPrimaryIndex, record_, kMaxPackedCheck);
  }
}

void Browse::showFound() {
  state_ = State::kFound;
  clearMessageLine();
  showCheck(true);
}

void Browse::showNone() {
  state_ = State::kNone;
  clearCheck(true);
  showMessage(kNoMore);
}

bool Browse::search() {
  std::string id;
  if (promptWithHelp(kVendorPrompt, id, kSearchIdWidth, HelpNote::kVendorIdNotes) <= 0) return false;
  std::string date;
  if (promptDate(kDatePrompt, date) == 0) date = kEarliestDate;
  const std::string key = padKeyText(id, kSearchIdWidth) + dateSortForm(date);
  const kf::Status s =
      kf::findAtOrAfter(gChecksFile, kCheckPrimaryIndex, key, 0, record_, kMaxPackedCheck);
  if (settle(s, true)) {
    showFound();
  } else {
    showNone();
  }
  return true;
}

void Browse::move(bool forward) {
  const kf::Status s = forward ? gChecksFile.next(kCheckPrimaryIndex, record_, kMaxPackedCheck)
                               : gChecksFile.previous(kCheckPrimaryIndex, record_, kMaxPackedCheck);
  if (settle(s, forward)) {
    showFound();
  } else {
    showNone();
  }
}

bool Browse::askNewNumber() {
  std::string answer;
  for (;;) {
    if (promptField(kNumberPrompt, "", answer, kCheckNumberWidth) <= 0) return false;
    // The check keeps its own number without a question.
    if (mayTakeCheckNumber(answer, id_)) break;
  }
  clearMessageLine();
  gFields.set(kCheckNumber, answer);
  showCheckNumberValue();
  return true;
}

void Browse::change() {
  const Cents before = countedAmount(gFields.text(kCheckPostStatus), gFields.text(kCheckAmount));
  const int lines = changeLines();

  const bool renumbered = askNewNumber();
  askPrintStatus();
  const char post = askYesNo(kPostQuestion);
  if (post == 'Y') {
    gFields.set(kCheckPostStatus, "Y");
  } else if (gFields.text(kCheckPostStatus) == "Y") {
    gFields.set(kCheckPostStatus, "N");
  }
  showPrintAndPostStatus();
  std::string answer;
  if (promptDate(kDuePrompt, answer) > 0) {
    gFields.set(kCheckDueDate, answer);
    showDueDateValue();
  }
  for (;;) {
    if (promptField(kTypePrompt, "", answer, 1) <= 0 || acceptCheckType(answer[0])) break;
  }
  clearMessageLine();
  showCheckTypeValue();

  if (askYesNo(kSaveQuestion) == 'Y') {
    changed_ = true;
    const Cents after = countedAmount(gFields.text(kCheckPostStatus), gFields.text(kCheckAmount));
    // A number typed moves the counter past it, so it is not offered again.
    if (renumbered) {
      rewriteRenumberedCheck(lines);
    } else {
      rewriteCheckRecord(lines);
    }
    showLastUpdateDate(gFields.text(kCheckLastUpdate));
    cash_ = addToTotal(cash_, before - after);
    showCashInBank(centsToAmount(cash_));
    return;
  }
  showMessage(kNotSaved);
  ringBell();
  // The stored check again, so the screen and the working copy drop the edits.
  const kf::Status s = gChecksFile.readCurrent(kCheckPrimaryIndex, record_, kMaxPackedCheck);
  if (s != kf::kOk) reportFileError("regetting data", "", "", s, fileNameOf(gChecksFile));
  unpackCheckRecord(std::string_view(record_, static_cast<std::size_t>(gChecksFile.bytesRead())));
  showCheck(true);
}

void Browse::remove() {
  const Cents before = countedAmount(gFields.text(kCheckPostStatus), gFields.text(kCheckAmount));
  if (askYesNo(kDeleteQuestion) != 'Y') {
    showMessage(kNotDeleted);
    ringBell();
    return;
  }
  changed_ = true;
  deleteIssuedCheck();  // a printed check deleted is a void for the bank
  cash_ = addToTotal(cash_, before);
  showCashInBank(centsToAmount(cash_));
  showNone();
}

bool Browse::run() {
  showScreenTitle(permanentOnly ? kPermanentTitle : kAllTitle);
  clearWorkArea();
  showCheckLabels(true);
  cash_ = cashInBank();
  showCashInBank(centsToAmount(cash_));
  clearCheck(true);

  for (;;) {
    if (state_ == State::kSearch && !search()) return changed_;
    const int action = askKeyAmong(kActionPrompt, "NPCD");
    switch (action) {
      case 'N': move(true); break;
      case 'P': move(false); break;
      case 'C':
      case 'D':
        if (state_ != State::kFound) {
          showMessage(kNoCurrent);
        } else if (action == 'C') {
          change();
        } else {
          remove();
        }
        break;
      default:
        clearCheck(true);
        clearMessageLine();
        state_ = State::kSearch;
        break;
    }
  }
}

}  // namespace

bool changeAndDeleteChecks() {
  Browse browse;
  return browse.run();
}

void runChangeAndDelete() { (void)changeAndDeleteChecks(); }
