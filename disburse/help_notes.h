// The notes shown when "?" is typed at a question that offers help: a
// centred title over a line of dashes, then the text. Each note is drawn
// in the work area and blanked again once the question has been answered.
#ifndef DISBURSE_HELP_NOTES_H_
#define DISBURSE_HELP_NOTES_H_

#include <string>
#include <string_view>

enum class HelpNote { kCheckNumberNotes, kCheckTypeNotes, kVendorIdNotes };

// Draws the note.
void showHelpNote(HelpNote note);

// Blanks the rows the note uses (for the vendor ID notes, rows 10 to 18).
void blankHelpNote(HelpNote note);

// A text question that offers help: "Press '?' for help" on the message
// line (unless showHelpLine is false, when the line keeps what it shows),
// then the prompt for up to `width` characters. "?" on an empty entry shows
// the note and asks once more without help; after that answer the note is
// blanked and `afterNote`, when given, redraws what the note covered.
// Returns the field result of the answer that counts.
int promptWithHelp(std::string_view prompt, std::string& buffer, int width, HelpNote note,
                   void (*afterNote)() = nullptr, bool showHelpLine = true);

#endif  // DISBURSE_HELP_NOTES_H_
