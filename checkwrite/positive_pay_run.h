// Writing a positive-pay file: after each printing pass for what the bank
// has not been told yet (the checks just printed, and voids and checks left
// over by an earlier pass that could not write its file), or on demand
// (`suite positive-pay`) for a range of check numbers or dates.
//
// The file is written whole and made durable under a name of its own in
// the directory of PPDIR: positive-pay-YYYYMMDD.csv (.txt for FIXED), then
// -2, -3, ... for the further files of a day; no file is ever written over.
// Only then are the register entries it holds dated as reported, in one
// unit of work, so a crash in between can make the next file tell the bank
// something twice, but never leaves a check untold.
#ifndef CHECKWRITE_POSITIVE_PAY_RUN_H_
#define CHECKWRITE_POSITIVE_PAY_RUN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disburse/issue_register.h"
#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"
#include "records/numbers.h"
#include "records/positive_pay_settings.h"

// Which checks a file reports.
struct PaySelection {
  enum Kind { kPending, kNumbers, kDates } kind = kPending;
  std::string from;  // check numbers as text, or MMDDYY dates
  std::string to;
};

struct PayFileResult {
  bool written = false;
  std::string path;
  int issued = 0;
  int voids = 0;
  Cents total = 0;
  std::string problem;  // why no file was written, or the register not dated
  // The checks file (or the vendor file) could not be read to the end of
  // what the file must hold: nothing was written.
  std::optional<FileFault> fault;
};

// The records of the selection into *records, by check number, an issue
// before a void of the same number:
// - pending: the register entries not yet reported;
// - a range: every check of the checks file printed by the system whose
//   number (or print date) lies in it, as it stands now (a known vendor's
//   name from gVendorFile when it is open), and the voids of the register
//   whose number (or void date) lies in it.
// Only the end of an index ends its walk: a file that cannot be read is
// handed back as a fault ("locating issue record", "locating disbursement",
// "locating vendor"), with *records empty.
MaybeFault positivePayRecords(kf::KeyedFile& checks, const PaySelection& selection,
                              std::vector<IssueRecord>* records);

// Writes the file of the records of the selection on `today` (MMDDYY) and
// dates their register entries reported (entering the checks of a range the
// register did not have). Nothing is written, and written is false with an
// empty problem, when there is nothing to report, or, with the fault, when
// the records could not be read.
PayFileResult writePositivePayFile(kf::KeyedFile& checks, const PositivePaySettings& settings,
                                   const PaySelection& selection, std::string_view today);

// paydesk after a printing pass: with positive pay in use, the file of what
// is pending; the user is told where it went, or why there is none, and
// presses a key. A checks file that cannot be read ends the run through the
// fatal report.
void reportToBankAfterPrinting();

#endif  // CHECKWRITE_POSITIVE_PAY_RUN_H_
