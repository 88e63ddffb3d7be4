// A large disbursement journal for the benchmark, made without a terminal
// or suite init: one group's ledger (definition, chart, settings and the
// account records of every property), vendors, and checks written with the
// check record routines.
#ifndef DISBURSE_BENCH_JOURNAL_DATA_H_
#define DISBURSE_BENCH_JOURNAL_DATA_H_

#include <string>

struct JournalShape {
  int checks = 50000;
  int properties = 200;
  int vendors = 100;
  int expenseAccounts = 20;
  // One check in this many is still to be printed and to be posted: the
  // checks accounts payable posting takes. The others are printed or
  // manual, most of them posted already.
  int toPostEvery = 10;
};

// What was made.
struct JournalData {
  int checks = 0;
  int lines = 0;
  int payablesChecks = 0;  // to be printed and to be posted
  int payablesLines = 0;
};

// Makes group 'a' in the empty directory: ledgera, vendora, checksa and
// empty vchecksa and transa. Entry dates run from 1996 to 2026, across
// the turn of the century; every check has 1 to 9 lines over the
// properties. Written without flushing each operation (it is a data set,
// not a run of the program). Empty, or what went wrong.
std::string makeJournal(const std::string& dir, const JournalShape& shape, JournalData* made);

// The current date of the data set, MMDDYY.
inline constexpr const char* kJournalDate = "122226";
// The property the run works on.
std::string propertyId(int n);

#endif  // DISBURSE_BENCH_JOURNAL_DATA_H_
