/*
 * Draws fixed notes over rows of the work area and lets a text question bring one up when help is
 * asked for. The question goes out first through a prompt that can answer with a list request; on
 * that answer the note is drawn, the question is put again through the plain prompt, and the
 * note's rows are blanked before the caller's redraw runs. The notes are constants, so only the
 * screen and the caller's buffer change.
 */
#include "disburse/help_notes.h"

#include <initializer_list>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace {

constexpr int kScreenWidth = 80;

// lastRowBlanked is kept by hand and must reach the last text row, or lines stay on the screen.
// The check type note has its title on 7, dashes on 8 and four lines on 9 to 12, so 12.
struct Note {
  int titleRow;
  int lastRowBlanked;
  std::string_view title;
  std::string_view dashes;
  std::initializer_list<std::string_view> text;
};

const Note kCheckNumberNote = {
    7, 10, "Notes on Entering Check Numbers", "-------------------------------",
    {"You have the option of just pressing <Return> and the check number in ",
     "brackets ([]) will be assigned to the check."}};

const Note kCheckTypeNote = {
    7, 12, "Notes on Entering Check Type", "----------------------------",
    {"Enter <Return> for a One time check, that is a check that will be printed once",
     "and then removed from the system.",
     "Enter a 'P' for a Permanent check, that is a check that will be stay in the",
     "system after printing (like a payment made every month)."}};

const Note kVendorIdNote = {
    10, 18, "Notes on Entering Vendor ID", "---------------------------",
    {"If the Vendor is in the system, then just enter the ID.",
     "If the Vendor is not in the system, preface the vendor's name with a space and",
     "use this for the ID."}};

const Note& noteOf(HelpNote note) {
  switch (note) {
    case HelpNote::kCheckNumberNotes: return kCheckNumberNote;
    case HelpNote::kCheckTypeNotes: return kCheckTypeNote;
    case HelpNote::kVendorIdNotes: break;
  }
  // Standing after the switch, this also serves a value outside the enum.
  return kVendorIdNote;
}

// A title of 31 characters starts at column (80 - 31) / 2 = 24.
void putCentred(std::string_view text, int row) {
  gotoXY(0, row);
  clearToEndOfLine();
  putAt(text, (kScreenWidth - static_cast<int>(text.size())) / 2, row);
}

}  // namespace

void showHelpNote(HelpNote which) {
  const Note& note = noteOf(which);
  int row = note.titleRow;
  putCentred(note.title, row++);
  putCentred(note.dashes, row++);
  for (std::string_view line : note.text) {
    gotoXY(0, row);
    clearToEndOfLine();
    putAt(line, 0, row++);
  }
}

void blankHelpNote(HelpNote which) {
  const Note& note = noteOf(which);
  for (int row = note.titleRow; row <= note.lastRowBlanked; ++row) {
    gotoXY(0, row);
    clearToEndOfLine();
  }
}

int promptWithHelp(std::string_view prompt, std::string& buffer, int width, HelpNote note,
                   void (*afterNote)(), bool showHelpLine) {
  if (showHelpLine) showMessage("Press '?' for help");
  const int result = promptFieldOrList(prompt, "", buffer, width);
  if (result != kListRequested) return result;
  showHelpNote(note);
  clearMessageLine();
  // This prompt has no list request, so the note is offered once per question.
  const int again = promptField(prompt, "", buffer, width);
  blankHelpNote(note);
  // The redraw has to follow the blanking, which would otherwise wipe it out again.
  if (afterNote != nullptr) afterNote();
  return again;
}
