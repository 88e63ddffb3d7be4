// The special checks' "Management Check": one check to the management
// company of the current property, or several for a list of properties or
// for all of them, each line the fee of one property.
#ifndef CHECKWRITE_MANAGEMENT_CHECK_H_
#define CHECKWRITE_MANAGEMENT_CHECK_H_

// Under the title "MANAGEMENT CHECK": the payee from the current property's
// management company, the properties asked for, then each check of at most
// nine lines completed and offered in turn (completeSpecialCheck); once a
// check was added, today's entries and the accounts payable question.
// Requires the module files open and the account settings read. Returns
// -1 when "MFEE" is not set (nothing is written), else 0.
int managementFeeCheck();

#endif  // CHECKWRITE_MANAGEMENT_CHECK_H_
