// The three forms suite export writes an Export in (export_books.h):
//
//   journal  a plain-text accounting journal that hledger and ledger read:
//            one transaction per document, dated YYYY-MM-DD, the payee or
//            tenant as its description and the check number as its code,
//            one posting per account and property, "$" amounts exact to
//            the cent (a debit positive), the property as a tag of each
//            posting, the accounts under assets, liabilities, equity,
//            income and expenses by the ledger's classes.
//   csv      one row per transaction record (RFC 4180, CR LF line ends),
//            under a header row.
//   balance  the trial balance: each account's balance per property at the
//            end of the range, as a debit or a credit, with each property's
//            totals.
//
// All three are UTF-8. Nothing here reads or writes a file.
#ifndef TOOLS_SUITE_EXPORT_WRITERS_H_
#define TOOLS_SUITE_EXPORT_WRITERS_H_

#include <ostream>

#include "tools/suite/export_books.h"

void writeJournal(std::ostream& out, const Books& books, const Selection& selection,
                  const Export& exported);
void writeCsv(std::ostream& out, const Books& books, const Export& exported);
void writeTrialBalance(std::ostream& out, const Books& books, const Selection& selection,
                       const Export& exported);

#endif  // TOOLS_SUITE_EXPORT_WRITERS_H_
