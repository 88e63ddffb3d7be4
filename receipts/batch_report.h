// What the reports on a receipt batch share: the report loop (the
// destination asked until the user is done), the page footer, the date
// line of their headers, and the walk over the batch entries in key order.
#ifndef RECEIPTS_BATCH_REPORT_H_
#define RECEIPTS_BATCH_REPORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/report.h"
#include "keyedfile/keyed_file.h"
#include "records/records.h"

inline constexpr int kPageLines = 56;

// The report loop: the title line, then the destination question until
// Return; each S, P or C runs `produce` once to that destination (the
// printer opened before and closed after it, with "Please wait..." while it
// prints). With mustRunOnce, Return before one report was produced is
// refused ("Report must be run at least once."). A printer that does not
// open, or a job that does not reach the printer whole, is named on the
// message line and does not count as produced. Afterwards the screen is
// cleared and the module header drawn with an empty title.
void runBatchReportLoop(std::string_view title, bool mustRunOnce, void (*produce)(ReportDevice));

// A line of 79 "=" or "-".
std::string ruleLine(char c);

// The header of the journal and of the deposit slip (8 lines): a "="
// rule, the date line (with the page on "P"), the title centred between
// empty lines, and the column heading between "=" rules.
void printBatchHeader(ReportDevice device, int page, std::string_view title,
                      std::string_view heading);

// The end of a page: on "P" a "=" rule, "REPORT CONTINUED ON NEXT PAGE"
// centred and a "=" rule; then the form feed.
void printPageFooter(ReportDevice device);

// The end of a report that ran to its totals: the page end on the printer
// and on continuous forms (and the message line cleared), four empty lines
// on the screen.
void endReport(ReportDevice device);

// A batch entry reached by the walk: its fields and record id.
struct BatchEntry {
  FieldTable fields;
  std::int32_t recordId = 0;
};

// Calls `visit` for each entry of index 1 of the batch file (its fields 1
// to fieldCount) in key order, from the first at or after the empty key,
// until it returns false or the batch ends. Returns false when the walk was
// stopped. A batch that cannot be read ends the run through the fatal
// report ("locating entry"): a list that stopped there would pass for the
// whole batch.
bool forEachBatchEntry(kf::KeyedFile& batch, int fieldCount,
                       const std::function<bool(const BatchEntry&)>& visit);

#endif  // RECEIPTS_BATCH_REPORT_H_
