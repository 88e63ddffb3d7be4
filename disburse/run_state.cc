/*
 * Defines the globals the disbursement functions share; each exists once for the whole run.
 */
#include "disburse/run_state.h"

LineTable gLines;

kf::KeyedFile gChecksFile;
kf::KeyedFile gVendorChecksFile;
kf::KeyedFile gVendorFile;
kf::KeyedFile gTransFile;
kf::KeyedFile gLedgerFile;

std::string gCashAccount;
std::string gPayablesAccount;

std::int32_t nextCheckNumber = 1;

bool permanentOnly = false;
