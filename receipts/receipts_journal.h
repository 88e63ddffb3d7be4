// The cash receipts journal: every receipt of the batch in key order with
// its amount due, payment, balance and breakdown, and the totals per kind
// of receipt. The engine (page rules, breakdown items, totals) also prints
// the list of returned checks, with that list's own header and entry line.
//
// Page rules (printer, "P", only; the screen and continuous forms never
// break): a page holds 56 lines; the header counts 9; an entry breaks the
// page when 7 more lines would not fit, the totals block (reserved as 11
// lines) when 11 would not.
#ifndef RECEIPTS_RECEIPTS_JOURNAL_H_
#define RECEIPTS_RECEIPTS_JOURNAL_H_

#include <string>

#include "console/report.h"
#include "receipts/batch_report.h"
#include "records/numbers.h"
#include "records/tenant_layouts.h"

// The 14 totals of a list: C to I, the J amount, the check amounts and the
// items, summed over the entries printed.
struct JournalTotals {
  Cents byField[layout::receipt::kFieldCount + 1] = {};  // indexed by receipt field, in cents
  void add(const FieldTable& receipt);
};

// What a list prints of its own: the header of a page and one entry
// (returning the lines it printed).
struct BatchListLayout {
  void (*header)(ReportDevice device, int page);
  int (*entry)(ReportDevice device, const BatchEntry& entry);
};

// The list of the batch to the device: the header, the entries (each
// preceded by the user interruption test, which ends the list without
// totals), the totals, and the page end (printer) or four empty lines
// (screen). On the screen it starts on a cleared screen.
void printBatchList(ReportDevice device, const BatchListLayout& layout);

// The breakdown items of a receipt, two per line: C to I and the items K to
// O when not 0, J when its amount is there, each with its label. Returns
// the lines printed.
int printBreakdownItems(ReportDevice device, const FieldTable& receipt);

// The journal of the batch to the device.
void produceReceiptsJournal(ReportDevice device);

// The report loop "LIST CASH RECEIPTS" with the journal; it must be
// produced at least once.
void printReceiptsJournal();

#endif  // RECEIPTS_RECEIPTS_JOURNAL_H_
