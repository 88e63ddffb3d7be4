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
// mode takes posted (postOneCheck) and then rewritten in place with its
// new post status and the current date as its last update, then "Done
// Posting." and a wait for Return. Requires the module files open and the
// account settings read. Each check's postings and its rewrite are one unit
// of work, committed with one flush: a failed keyed-file operation ends the
// run with nothing of that check written, and the checks finished before
// it keep their new status, so no check is ever posted twice.
void postDisbursements(char mode);

// Posts the whole check held in the working copy (field table and line
// table) in one call: in mode C, for a check to a vendor, the vendor's
// payments to date and last payment date and the vendor check history;
// then the two postings of every line. A check whose vendor is no longer
// in the vendor file is named on the message line (with a wait for a key)
// and posts its lines without touching any vendor record. Does not change
// the check itself. A failed keyed-file operation ends the run.
void postOneCheck(char mode);

// postOneCheck, handing a failed keyed-file operation back instead of
// ending the run; the postings made before it stay made until the caller's
// unit of work is rolled back.
MaybeFault tryPostOneCheck(char mode);

// Menu choices E and G: the screen title, then the run in mode A or C.
void postAccountsPayable();
void postChecks();

#endif  // DISBURSE_POSTING_RUN_H_
