// Posting the disbursement journal to the ledger: accounts payable for the
// checks still to be printed (mode A), and cash for the checks printed or
// written by hand (mode C), with the vendors' payments and check history.
//
// Post status moves "Y" -> "A" + date in mode A, and "Y" or "A" + date ->
// the posting date in mode C; "N" is never posted. Per distribution line,
// in line order, two postings, the credit first:
//   mode A              credit accounts payable, debit the line's account
//   mode C, status "Y"  credit cash,             debit the line's account
//   mode C, status "A"  credit cash,             debit accounts payable
// Each posting is an account posting and a transaction record (source
// "CD"), the transaction describing a cash or accounts payable posting by
// the vendor id and a posting to the line's account by the line's text.
#ifndef DISBURSE_POSTING_RUN_H_
#define DISBURSE_POSTING_RUN_H_

#include "posting/posting.h"

inline constexpr char kPayablesPosting = 'A';
inline constexpr char kCheckPosting = 'C';

// The posting run over every check of the checks file in primary-key
// order: "Posting. Do Not Interrupt!!" on the message line, each check the
// mode takes posted and rewritten with its new status
// (tryPostAndRewriteCheck), then "Done Posting." and a wait for Return.
// Requires the module files open and the account settings read. A fault
// ends the run through the fatal report with nothing of that check
// written, and the checks finished before it keep their new status, so no
// check is ever posted twice.
void postDisbursements(char mode);

// Posts the whole check held in the working copy (field table and line
// table) as one unit of work: in mode C, for a check to a vendor, the
// vendor's payments to date and last payment date with the vendor check
// history (a unit of its own inside it); then the two postings of every
// line. A check whose vendor is no longer in the vendor file is named on
// the message line (with a wait for a key) and posts its lines without
// touching any vendor record. Does not change the check itself. On its own
// it is on disk whole when it returns, and after a fault or a crash at any
// instant none of it is; inside a caller's unit it joins it, and a fault
// gives that whole unit up. Faults: those of the posting engine
// (posting/posting.h), "updating vendor file" (also for a refused commit of
// the vendor unit), and "adding transaction record" with "Source+chkno" =
// "CD+" and the check number for a refused commit. postOneCheck ends the
// run through the fatal report on a fault.
MaybeFault tryPostOneCheck(char mode);
void postOneCheck(char mode);

// The check in the working copy, which must be the current entry of index
// 1 of the checks file, posted (tryPostOneCheck) and rewritten in place
// with its new post status and today as its last update, as one unit of
// work committed with one flush: the files get all of it or, after a fault
// or a crash at any instant, nothing, so a run that ends in between never
// leaves the postings without the new status and the next run does not
// post the check again. Faults: those of tryPostOneCheck, and "updating
// check record" for the rewrite and for a refused commit.
MaybeFault tryPostAndRewriteCheck(char mode);

// Menu choices E and G: the screen title, then the run in mode A or C.
void postAccountsPayable();
void postChecks();

#endif  // DISBURSE_POSTING_RUN_H_
