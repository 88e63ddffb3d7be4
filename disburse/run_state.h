// paydesk's own run state: everything the disbursement functions keep for
// the whole run besides what both programs share (records/run_state.h).
//
//   gLines             the distribution lines of the check being worked on;
//                      its fields 1 to 15 are in the field table (gFields)
//   gChecksFile ...    the five module files, open from the start of the
//                      menu loop to the end of the run (module_files.h
//                      opens and closes them)
//   gCashAccount,      the "CASH" and "ACTP" account settings, read when
//   gPayablesAccount   the module files open
//   nextCheckNumber    the number offered to the next numbered check
//                      (check_number.h loads and stores it)
//   permanentOnly      while change and delete works on permanent checks
//                      only (menu choice C)
#ifndef DISBURSE_RUN_STATE_H_
#define DISBURSE_RUN_STATE_H_

#include <cstdint>
#include <string>

#include "disburse/check_record.h"
#include "keyedfile/keyed_file.h"

extern LineTable gLines;

extern kf::KeyedFile gChecksFile;        // "checks": disbursements and the "NEXT" counter
extern kf::KeyedFile gVendorChecksFile;  // "vchecks": vendor check history
extern kf::KeyedFile gVendorFile;        // "vendor": vendors
extern kf::KeyedFile gTransFile;         // "trans": transaction journal
extern kf::KeyedFile gLedgerFile;        // "ledger": accounts, definition, settings

extern std::string gCashAccount;
extern std::string gPayablesAccount;

extern std::int32_t nextCheckNumber;

extern bool permanentOnly;

#endif  // DISBURSE_RUN_STATE_H_
