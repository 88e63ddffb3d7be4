/*
 * Runs the key loop over a batch's entries, doing the batch's own work through the function
 * pointers it is handed. Moving needs no entry on screen, while changing and deleting do. Whether
 * anything was saved or deleted is gathered over the whole loop and returned on Return.
 */
#include "receipts/entry_correction.h"

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "receipts/receipt_questions.h"

namespace {

constexpr std::string_view kEntryQuestion =
    "Enter <N>ext, <P>rev, <C>hange, <D>elete, or <Return> to quit: ";
constexpr std::string_view kDeleteQuestion = "Enter 'Y' to delete entry or 'N' to quit: ";
constexpr std::string_view kNotSaved = ">> Note! Changes not saved!!";
constexpr std::string_view kNotDeleted = ">> Note! Entry not deleted!!";

// C on the entry shown; true when a change was saved.
bool changeEntry(const EntryCorrection& c) {
  if (!c.changeLines()) return false;
  if (c.confirmChange()) {
    c.saveChange();
    return true;
  }
  ringBell();
  showError(kNotSaved);
  c.showAgain();
  return false;
}

// D on the entry shown; true when it was deleted.
bool deleteEntry(const EntryCorrection& c) {
  if (askYesNo(kDeleteQuestion) != 'Y') {
    ringBell();
    showError(kNotDeleted);
    return false;
  }
  c.deleteShown();
  // With no entry shown, a further C or D is refused until N or P brings one up.
  c.clear();
  return true;
}

}  // namespace

bool correctShownEntries(const EntryCorrection& c) {
  bool changed = false;
  for (;;) {
    const int key = askOneOf(kEntryQuestion, "NPCD\r");
    if (key == kReturnKey) {
      c.clear();
      return changed;
    }
    if (key == 'N' || key == 'P') {
      c.move(key);
    } else if (!c.entryShown()) {
      showMessage(kNoCurrentRecord);
    } else if (key == 'C') {
      // The call stands left of || so that it still runs once changed is true; the other way
      // round, a second change would be skipped.
      changed = changeEntry(c) || changed;
    } else {
      changed = deleteEntry(c) || changed;
    }
  }
}
