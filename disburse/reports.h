// The cash disbursements journal: one report engine that lists the checks
// of an index range with a selection rule, check by check, with totals; the
// report menu that runs it; and the date arithmetic its ranges need.
//
// Report types (one letter):
//   A all disbursements            entry date index, dates asked
//   B disbursements to be posted   entry date index, dates asked
//   C checks to be printed         due date index, dates asked
//   D checks to be posted          due date index, dates asked
//   E checks by number             number index, numbers asked
//   F checks not cleared           number index, numbers asked
//   G aged accounts payable        due date index, three fixed sections
//   X bank reconciliation          number index; not on the menu, one line
//                                  per check, and its total kept for the
//                                  reconciliation summary
#ifndef DISBURSE_REPORTS_H_
#define DISBURSE_REPORTS_H_

#include <functional>
#include <string>
#include <string_view>

#include "console/report.h"
#include "records/numbers.h"

using ReportType = char;
inline constexpr ReportType kAllDisbursements = 'A';
inline constexpr ReportType kDisbursementsToPost = 'B';
inline constexpr ReportType kChecksToPrint = 'C';
inline constexpr ReportType kChecksToPost = 'D';
inline constexpr ReportType kChecksByNumber = 'E';
inline constexpr ReportType kChecksNotCleared = 'F';
inline constexpr ReportType kAgedPayables = 'G';
inline constexpr ReportType kBankReconciliation = 'X';

// How the report menu runs: from the main menu (the user picks types until
// Return), after check entry (today's entries, type A) or after check
// printing (the checks just printed, type E). The last two refuse to end
// before a report has been produced.
inline constexpr char kReportMenuMode = 'M';
inline constexpr char kEnteredTodayMode = 'E';
inline constexpr char kJustPrintedMode = 'P';

// The widest range of check numbers.
inline constexpr std::string_view kLowestCheckNumber = "0";
inline constexpr std::string_view kHighestCheckNumber = "9999999999";

// What a listing did: whether it ran to its totals, and the sum of the
// amounts of the checks it listed (of its last section, for type G). The
// bank reconciliation takes the total of a type X listing for its summary.
struct ListedChecks {
  bool completed = false;  // false when the user stopped the listing
  Cents total = 0;
};

// Lists the checks of the type's index from `from` to `to` (MMDDYY dates
// for types A to D and G, check numbers as text for E, F and X) to the
// device; for type G the range is that of each of its three sections and
// the arguments are not looked at. Requires printerHandle open for "P" and
// "C". Each check goes through the working copy of the check record, which
// it leaves holding the last check read. When the user stops the listing
// no totals are written and the result is not completed.
ListedChecks listChecks(std::string_view from, std::string_view to, ReportDevice device,
                        ReportType type);

// The dates of a range of the listing: "Enter beginning date or <Return>
// for today: ", where Return takes today for both, then "Enter ending date
// or <Return> for today: ". The erase and check printing ask theirs so too.
void askDateRange(std::string& from, std::string& to);

// Runs `produce` for the device: for "P" and "C" inside a printer job.
// False, the user being told on the message line, when the printer cannot
// be opened (nothing is produced) and when the job did not reach the
// printer whole (">> Printer error: " and why): neither counts as a run.
bool produceOnDevice(ReportDevice device, const std::function<void()>& produce);

// The report menu run in a mode above. Mode P lists the check numbers
// `from` to `to`; the other modes ignore them.
void runReportMenu(char mode, std::string_view from = {}, std::string_view to = {});

// Menu choice D: the report menu run in mode M.
void runDisbursementReports();

// The MMDDYY date `days` days before a valid date (month and day with
// leading zeros, leap years as every date of the suite). The window of
// two-digit years ends at 01/01/50: a result before it is 01/01/50.
std::string subtractDays(int days, std::string_view mmddyy);

#endif  // DISBURSE_REPORTS_H_
