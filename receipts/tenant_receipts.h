// Menu choice A: a batch of tenant (member) receipts from entry to
// posting. For each check the user picks the property and the tenant,
// types the check number and amount, sees the amount spread over what the
// tenant owes, and changes lines until they add up to the check; the batch
// is then listed as the cash receipts journal (at least once), corrected,
// optionally printed as a deposit slip, and posted or kept for later.
#ifndef RECEIPTS_TENANT_RECEIPTS_H_
#define RECEIPTS_TENANT_RECEIPTS_H_

// Enters one receipt on the entry screen: property, tenant, check number,
// check amount and the default breakdown. False when the user gave the
// receipt up at the tenant or check number question.
bool enterOneReceipt();

// The function of menu choice A.
void enterTenantReceipts();

#endif  // RECEIPTS_TENANT_RECEIPTS_H_
