/*
 * Holds the tenant and member forms of the receipts texts and picks one by property type. A single
 * test, membersPay, stands behind both the party words and the full wording, so the two cannot
 * disagree. The overloads without an argument read gChain.propertyType at each call, so a changed
 * type takes effect at once.
 */
#include "receipts/wording.h"

namespace {

// The texts are matched to the fields of ReceiptWording by position, and all have the same type,
// so a swapped pair would still compile.
const ReceiptWording kTenantWording = {
    "Enter Tenant Receipts",
    "Enter Tenant NSF",
    "ENTER TENANT NSF CHECKS",
    "Base Rent:",
    "C - Rent",
    "F - Advance Rent",
    "G - Last Months Rent",
    "Enter Amount for Rent: ",
    "Enter Amount for Advance Rent: ",
    "Enter Amount for Last Months Rent: ",
    "Prop ID    Unit#    Check#     Tenant            Amount Due    Payment  Balance",
    "Prop ID    Unit#    Check#    Tenant                           Amount",
    "Rent",
    "Advance Rent",
    "Last Month Rent",
    "Total Rents Received    @               Total Other Fees       @",
    "Total Late Fees         @               Total Advance Rents    @",
    "Total Last Month Rent   @               Total Cleaning Deposit @",
};

// Same order as the tenant texts. In the totals templates the @ marks stand in the same columns in
// both forms, the shorter words being made up with spaces.
const ReceiptWording kMemberWording = {
    "Enter Member Receipts",
    "Enter Member NSF",
    "ENTER MEMBER NSF CHECKS",
    "Base Fee:",
    "C - Base Fee",
    "F - Advance Fees",
    "G - Last Months Fees",
    "Enter Amount for Fees: ",
    "Enter Amount for Advance Fees: ",
    "Enter Amount for Last Months Fees: ",
    "Prop ID    Unit#    Check#     Member            Amount Due    Payment  Balance",
    "Prop ID    Unit#    Check#    Member                           Amount",
    "Fees",
    "Advance Fees",
    "Last Month Fees",
    "Total Fees Received     @               Total Other Fees       @",
    "Total Late Fees         @               Total Advance Fees     @",
    "Total Last Month Fees   @               Total Cleaning Deposit @",
};

bool membersPay(PropertyType type) { return type == PropertyType::kCondominium; }

}  // namespace

PartyWord partyWord(PropertyType type) {
  return membersPay(type) ? PartyWord{"Member", "Fees"} : PartyWord{"Tenant", "Rent"};
}

PartyWord partyWord() { return partyWord(gChain.propertyType); }

const ReceiptWording& receiptWording(PropertyType type) {
  return membersPay(type) ? kMemberWording : kTenantWording;
}

const ReceiptWording& receiptWording() { return receiptWording(gChain.propertyType); }
