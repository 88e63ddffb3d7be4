// Whether the people who pay are tenants or members, and whether their
// periodic charge is rent or fees: members and fees for a Condominium
// group, tenants and rent for every other property type. Derived from
// gChain.propertyType whenever a text is shown or printed, never stored.
#ifndef RECEIPTS_WORDING_H_
#define RECEIPTS_WORDING_H_

#include <string_view>

#include "records/run_state.h"

struct PartyWord {
  std::string_view party;   // "Tenant" or "Member"
  std::string_view charge;  // "Rent" or "Fees"
};

PartyWord partyWord(PropertyType type);
// partyWord of the run's property type.
PartyWord partyWord();

// Every receipts text that has a tenant and a member form.
struct ReceiptWording {
  std::string_view enterReceiptsItem;  // menu item A
  std::string_view enterNsfItem;       // menu item B
  std::string_view nsfEntryTitle;      // NSF entry screen title
  std::string_view baseChargeLabel;    // entry screen label, row 4
  std::string_view lineC;              // breakdown lines C, F and G
  std::string_view lineF;
  std::string_view lineG;
  std::string_view amountPromptC;      // amount prompts for C, F and G
  std::string_view amountPromptF;
  std::string_view amountPromptG;
  std::string_view journalHeading;     // column heading of the receipts journal
  std::string_view nsfListHeading;     // column heading of the NSF list
  std::string_view reportLabelC;       // report breakdown labels for C, F and G
  std::string_view reportLabelF;
  std::string_view reportLabelG;
  std::string_view totalsLine1;        // journal totals templates
  std::string_view totalsLine2;
  std::string_view totalsLine3;
};

const ReceiptWording& receiptWording(PropertyType type);
// receiptWording of the run's property type.
const ReceiptWording& receiptWording();

// Report breakdown labels and the NSF list title, the same in both forms.
inline constexpr std::string_view kOtherFeesLabel = "Other Fees";
inline constexpr std::string_view kLateFeeLabel = "Late Fee";
inline constexpr std::string_view kCleaningDepositLabel = "Cleaning Deposit";
inline constexpr std::string_view kSecurityDepositLabel = "Security Deposit";
inline constexpr std::string_view kNsfListTitle = "T E N A N T   N S F   C H E C K S";

#endif  // RECEIPTS_WORDING_H_
