// What the owner withdrawal check and the management fee check share: the
// check screen they work on, the completion of one check (shown, due date,
// line changes, the add question), the add itself, and what follows once a
// function has added checks. Both build ordinary one-time checks, marked to
// be printed and to be posted, in the working copy (gFields and gLines).
#ifndef CHECKWRITE_COMPUTED_CHECK_STEPS_H_
#define CHECKWRITE_COMPUTED_CHECK_STEPS_H_

#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"
#include "records/numbers.h"

// The record of the property with exactly this id (property index 1),
// whole; empty when there is none.
std::string propertyRecord(std::string_view id);

// Sets the fields every special check starts with: type one time, entry
// and last update date today, to be printed, to be posted.
void setSpecialCheckFields();

// Draws the check screen's labels and line header and shows the cash
// figure, the balance of the "CASH" account of the current property, which
// it returns. Ends the run when that account record is missing.
Cents showSpecialCheckScreen();

enum class CheckOutcome { kAdded, kDeclined, kNotAboveZero };

// Completes the check in the working copy: shows it (field 3 becomes the
// sum of its lines), asks the due date and runs the line change loop. A
// check whose amount is then above zero is offered with "Enter 'Y' to add
// record or 'N' to quit: ": Y adds it, lowers *cash by its amount and shows
// the figure again; N shows ">> Note! Record not entered!!" with the bell.
// A check without lines or whose amount is not above zero is not offered:
// the reason stands highlighted on the message line until a key is pressed.
CheckOutcome completeSpecialCheck(Cents* cash);

// The note of a check declined, as completeSpecialCheck shows it, for a
// screen that clears the message line before its next question.
void showNotEnteredNote();

// Adds the check in the working copy (`lineCount` lines) to `checks` under
// a new record id as one unit of work: when this hands a fault back, no
// entry of the check is in the file.
MaybeFault tryAddSpecialCheck(kf::KeyedFile& checks, int lineCount);

// What follows a special check function that added checks: the dates of
// row 2 blanked, today's entries listed (at least once), then "Do you want
// to post Accounts Payable now (Y/N) ? ": Y runs the accounts payable
// posting, N leaves ">> Accounts Payable not posted at this time!"
// highlighted until a key is pressed.
void listTodayAndOfferPayablesPosting();

#endif  // CHECKWRITE_COMPUTED_CHECK_STEPS_H_
