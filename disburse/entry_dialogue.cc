/*
 * Asks the questions that build one check in gFields and gLines, showing each answer on the check
 * screen as it is taken. enterOneCheck sets the order: print status first, since it decides
 * whether a number is asked for, then type, due date and payee, and the lines last. Questions with
 * a refusable answer loop until it is accepted, and their reason for refusing stays on the message
 * line during the next try. Nothing is stored here; the caller decides that from the returned line
 * count.
 */
#include "disburse/entry_dialogue.h"

#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_number.h"
#include "disburse/check_record.h"
#include "disburse/entry_lines.h"
#include "disburse/entry_screen.h"
#include "disburse/help_notes.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"

namespace {

constexpr std::string_view kPrintNote = "If 'N' is entered, the check will NOT be printed by the system";
constexpr std::string_view kPrintQuestion = "Is this check to be printed by the system? (Y/N): ";
constexpr std::string_view kTypePrompt =
    "Enter <Return> for One time check or 'P' for Permanent check: ";
constexpr std::string_view kBadType = "Check type must be either 'O' or 'P'";
constexpr std::string_view kDuePrompt = "Enter due date or <Return> for today: ";
constexpr std::string_view kVendorPrompt = "Enter Vendor ID or <Return> if not in system: ";
constexpr std::string_view kChangesQuestion = "Any changes? (Y/N): ";
constexpr std::string_view kNumberAgainQuestion = "Use this check number again? (Y/N): ";

constexpr int kCheckNumberWidth = 10;
constexpr int kVendorIdWidth = layout::vendor::kIdWidth;
constexpr int kNameWidth = 30;
constexpr int kZipWidth = 10;

// Check type: Return for one time, else "O" or "P" in either case.
void askCheckType() {
  std::string answer;
  bool firstAsk = true;
  for (;;) {
    // The help line is offered on the first try only, because on later tries it would replace the
    // kBadType message on the same line.
    promptWithHelp(kTypePrompt, answer, 1, HelpNote::kCheckTypeNotes, showLabelsAndCashAgain, firstAsk);
    firstAsk = false;
    if (acceptCheckType(answer.empty() ? 'O' : answer[0])) break;
  }
  clearMessageLine();
  showCheckTypeValue();
}

// A payee outside the vendor file: name and address typed, until the user
// has no changes.
void askPayeeAddress() {
  struct Question {
    std::string_view prompt;
    int field;
    int width;
    void (*show)();
  };
  // The city has to come before the zip code: showPayeeZip finds its column from the length of the
  // city in the field table.
  static constexpr Question kQuestions[] = {
      {"Enter Vendor Name: ", kCheckPayeeName, kNameWidth, showPayeeName},
      {"Enter Vendor's Address: ", kCheckPayeeAddress, kNameWidth, showPayeeAddress},
      {"Enter City, State: ", kCheckCityState, kNameWidth, showPayeeCity},
      {"Enter Zip Code: ", kCheckZip, kZipWidth, showPayeeZip},
  };
  std::string answer;
  for (;;) {
    for (const Question& q : kQuestions) {
      promptField(q.prompt, "", answer, q.width);
      gFields.set(q.field, answer);
      q.show();
    }
    if (askYesNo(kChangesQuestion) != 'Y') return;
    blankPayee();
  }
}

// An unknown ID is asked again and never becomes a typed payee; only an empty answer leads to the
// name and address questions.
void askPayee() {
  std::string id;
  for (;;) {
    if (promptField(kVendorPrompt, "", id, kVendorIdWidth) <= 0) break;
    std::string vendor;
    if (findVendor(id, &vendor)) {
      clearMessageLine();
      gFields.set(kCheckVendorId, id);
      copyVendorFields(vendor);
      showPayee();
      return;
    }
    showMessage(">> Vendor ID " + id + " is not in system. Please re-enter.");
  }
  clearMessageLine();
  // A payee typed by hand has no vendor, so the ID field is emptied before the address is asked.
  gFields.set(kCheckVendorId, "");
  askPayeeAddress();
}

}  // namespace

bool acceptCheckType(char answer) {
  // The cast to unsigned char keeps a character above 127 from reaching upperCaseKey as a negative
  // number.
  const char type = static_cast<char>(upperCaseKey(static_cast<unsigned char>(answer)));
  if (type != 'O' && type != 'P') {
    showMessage(kBadType);
    return false;
  }
  gFields.set(kCheckType, std::string_view(&type, 1));
  return true;
}

void askPrintStatus() {
  showMessage(kPrintNote);
  const char answer = askYesNo(kPrintQuestion);
  const std::string_view status = gFields.text(kCheckPrintStatus);
  if (answer == 'Y') {
    gFields.set(kCheckPrintStatus, "Y");
  } else if (status.empty() || status == "Y") {
    gFields.set(kCheckPrintStatus, "N");
  }
  clearMessageLine();
}

void askDueDate() {
  std::string date;
  if (promptDate(kDuePrompt, date) == 0) date = gChain.currentDate;
  gFields.set(kCheckDueDate, date);
  showDueDateValue();
}

std::string askCheckNumber(std::int32_t offered, bool showHelpLine) {
  const std::string number = longToText(offered);
  std::string answer;
  promptWithHelp("Enter check number [" + number + "] : ", answer, kCheckNumberWidth,
                 HelpNote::kCheckNumberNotes, showLabelsAndCashAgain, showHelpLine);
  clearMessageLine();
  return answer.empty() ? number : answer;
}

void showCheckNumberTooHigh(std::string_view number) {
  // The limit is one below the largest 32-bit value, 2147483647, so a number after it still fits
  // the std::int32_t counter.
  showMessage(">> Check number " + std::string(number) + " is too high: the highest is " +
              longToText(kHighestManualNumber) + ".");
}

bool mayTakeCheckNumber(std::string_view number, std::optional<std::int32_t> ownId) {
  // The range comes first, so the user is not asked about reusing a number that would be refused
  // anyway.
  if (!counterCanFollow(number)) {
    showCheckNumberTooHigh(number);
    return false;
  }
  if (!checkNumberInJournal(number, ownId)) return true;
  showMessage(">> Check number " + std::string(number) + " is already in the journal");
  const char answer = askYesNo(kNumberAgainQuestion);
  clearMessageLine();
  return answer == 'Y';
}

std::string askManualCheckNumber(std::int32_t offered) {
  bool firstAsk = true;
  for (;;) {
    std::string number = askCheckNumber(offered, firstAsk);
    // Later tries leave out the help line, so the "too high" message stays in view while the
    // number is asked again.
    firstAsk = false;
    if (mayTakeCheckNumber(number, std::nullopt)) return number;
  }
}

int enterOneCheck() {
  for (int field : {kCheckPrintStatus, kCheckCleared, kCheckNumber}) gFields.set(field, "");
  askPrintStatus();
  // A check to be printed by the system skips this block: its number field stays empty and the
  // counter does not move.
  if (gFields.text(kCheckPrintStatus) == "N") {
    gFields.set(kCheckNumber, askManualCheckNumber(nextCheckNumber));
    showCheckNumberValue();
    // The number asked for is one the counter can follow.
    nextCheckNumber = counterAfter(nextCheckNumber, gFields.text(kCheckNumber)).value_or(nextCheckNumber);
  }
  // Set before showPrintAndPostStatus draws it; an empty status would be taken there for a posting
  // date.
  gFields.set(kCheckPostStatus, "Y");
  askCheckType();
  askDueDate();
  askPayee();
  showPrintAndPostStatus();

  showLineHeader();
  enterLines();
  // The count comes from changeLines, not enterLines, because lines can still be deleted there:
  // three lines entered and all three deleted return 0, and the caller then does not offer to add
  // the check.
  const int lines = changeLines();
  gFields.set(kCheckEntryDate, gChain.currentDate);
  gFields.set(kCheckLastUpdate, gChain.currentDate);
  return lines;
}
