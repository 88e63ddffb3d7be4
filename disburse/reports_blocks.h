// The blocks the disbursement listing is printed in: the page header, a
// check's detail block (or its one reconciliation line), the block that
// ends a page in the middle of a listing, and the totals. Each writes its
// lines through writeReportLine to the device given; the check comes from
// the working copy (field table and line table). For the report engine.
#ifndef DISBURSE_REPORTS_BLOCKS_H_
#define DISBURSE_REPORTS_BLOCKS_H_

#include <string_view>

#include "console/report.h"
#include "disburse/check_totals.h"
#include "disburse/reports.h"

// What a page header says: the type's subtitle, the range or the section
// of the aged list, and on the printer the page number.
struct PageHeading {
  ReportDevice device;
  ReportType type;
  int page;
  std::string_view from;  // the range of types A to D, as MMDDYY
  std::string_view to;
  int section;            // type G: 1 over 60 days, 2 between 60 and 30, 3 less than 30
};

// Writes the page header and returns the number of lines it counts for:
// 10 for type X, 7 for types E and F, 8 for the others.
int writePageHeader(const PageHeading& heading);

// The check's detail block: 8 lines and one per distribution line.
void writeDetailBlock(ReportDevice device);

// The check's line in the bank reconciliation: number, print date, payee,
// amount.
void writeReconciliationLine(ReportDevice device);

// The end of a page that the listing goes on after: rules around "REPORT
// CONTINUED ON NEXT PAGE", then the form feed.
void writeContinuationBlock(ReportDevice device);

// The totals block: all checks, then the print and post buckets side by
// side.
void writeTotalsBlock(ReportDevice device, const CheckTotals& totals);

#endif  // DISBURSE_REPORTS_BLOCKS_H_
