// Setting up next month's recurring payments. A permanent check ("P") is
// the template of a monthly payment: setting up a month turns the template
// into an ordinary one-time check, which keeps its print and post history,
// number and cleared mark, and adds a fresh permanent copy "To Print" and
// "To Post", entered today and due on the template's day of the new month.
#ifndef DISBURSE_PERMANENT_CHECKS_H_
#define DISBURSE_PERMANENT_CHECKS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// The answer to the month question as two digits ("7" gives "07") when its
// integer value is 1 to 12; empty otherwise, and the question is asked
// again.
std::string setUpMonth(std::string_view answer);

// The answer to the year question (month 01) as two digits ("5" gives
// "05") when it is one or two digits; empty otherwise.
std::string setUpYear(std::string_view answer);

// The copy's due date MMDDYY: the month and year set up, the day of the
// template's due date. A day the month does not have (31 in April, 29 to
// 31 in February of a common year) becomes the month's last day, so the
// copy never carries an impossible date.
std::string copyDueDate(std::string_view templateDue, std::string_view month,
                        std::string_view year);

// Whether a template's due date already lies in the month set up (MM and
// YY): then the month was set up for it before, and setting it up again
// would make the payment twice.
bool alreadySetUp(std::string_view templateDue, std::string_view month, std::string_view year);

// Where a check stands in index 1 of the checks file.
struct CheckPlace {
  std::string key;
  std::int32_t id = 0;
};

// The permanent checks (type beginning with "P") of the checks file, in
// index-1 order: the templates a set-up run visits, so that the copies it
// adds are never visited in the same run. A read that fails other than at
// the end gives a fault.
MaybeFault findTemplates(kf::KeyedFile& checks, std::vector<CheckPlace>* templates);

// Sets up one template, as one unit of work: `stored` is the template as
// stored, index 1 of `checks` stands on it and the working copy holds it
// unpacked. The stored template gets type "O" in place (nothing else of it
// changes); the copy in the working copy (number and cleared mark empty,
// due date for the month, entered and updated today, "To Print", "To
// Post") is added under a new record id. On a fault nothing of it is
// written.
MaybeFault trySetUpCheck(kf::KeyedFile& checks, std::string_view stored, std::string_view month,
                         std::string_view year);

// Choice A of journal maintenance: the month (and for January the year),
// the confirmation, select or all, then every permanent check that exists
// when the run starts, except those already set up for the month; the
// counts set up and passed over are shown at the end. A refused write ends
// the run through the fatal report.
void setUpPermanentChecks();

#endif  // DISBURSE_PERMANENT_CHECKS_H_
