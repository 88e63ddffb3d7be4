// The questions of one receipt on the entry screen, in the order they are
// asked: the property, the tenant (with the browse inside the property),
// the check number and the check amount. Each writes into the receipt being
// worked on (field table entries 1 to 19) and gReceipt, and shows what it
// took on the screen.
#ifndef RECEIPTS_RECEIPT_QUESTIONS_H_
#define RECEIPTS_RECEIPT_QUESTIONS_H_

#include <string>
#include <string_view>

// The messages of a move that finds nothing and of a choice without an
// entry shown.
inline constexpr std::string_view kNoMoreRecords = ">> No more records.";
inline constexpr std::string_view kNoCurrentRecord = ">> No current record.";

// The questions and the note around adding an entry to a batch.
inline constexpr std::string_view kAddEntryQuestion = "Enter 'Y' to add entry or 'N' to quit: ";
// The answer N: ">> Note! Entry not added!!" with the bell.
void noteEntryNotAdded();
// "Enter 'Y' to enter more or <Return> to end: "; true for Y.
bool askToEnterMore();

// "Account number <account> is not in system. Please re-enter."
std::string accountNotInSystem(std::string_view account);

// The prompt until a known property is entered, or Return takes the
// current one; without a current property Return is refused (">> No
// current property. Please re-enter."). Returns the property id.
std::string askPropertyOrCurrent(std::string_view prompt);

// "Enter Name or <Return> to end: " (20 characters); false for an empty
// answer.
bool askTenantName(std::string& name);

// The prompt on the prompt line, then keys (a to z taken as A to Z) until
// one of `keys` ('\r' standing for Return); every other key is ignored. The
// key is echoed, unless it is Return, and returned.
int askOneOf(std::string_view prompt, std::string_view keys);

// "Enter property name or <Return> for current: " until a known property
// is entered, or Return takes the current one (there must be one). The
// property becomes the receipt's (entry 13), is shown on row 3, and, when
// items are in use, its item rates are read.
void askReceiptProperty();
// Makes the property the receipt's, as an answer to the question does.
void useReceiptProperty(std::string_view property);

// "Enter Name or <Return> to end: ", then the tenant found at or after the
// name within the receipt's property, confirmed with Y, or moved from with
// N and P (never out of the property). True with the tenant accepted: its
// header shown, its record id in gReceipt and its name in entry 1. False
// when the user gave up with Return.
bool chooseTenant();

// "Enter Check Number or <Return> to end: " into entry 2 (line A), refused
// while the batch already holds a receipt of this tenant with the number.
// An empty answer gives the receipt up (false) when emptyGivesUp, and is
// otherwise refused, since a receipt without a check number could not be
// found again by its key.
bool askCheckNumber(bool emptyGivesUp);

// "Enter Check Amount: [<amount due>] " into entry 3 (line B); Return takes
// the amount due in brackets. A negative amount is refused.
void askCheckAmountOrDue();

// An amount question of `width` characters with 2 decimals: the answer as
// two-decimal text, or empty for an empty answer. A field of 15 characters
// holds at most 999,999,999.99, far below the largest amount.
std::string askAmount(std::string_view prompt, int width);

// An amount question of the batch being entered: the answer (two-decimal
// text, or empty for an empty answer) into the entry. A negative amount is
// refused: a refund is no receipt, and a returned check is entered as it
// was received (its posting turns the signs). With `required`, an empty
// answer or 0.00 is refused too: a returned check of nothing reverses
// nothing, and a miscellaneous receipt of nothing posts nothing.
void askBatchAmount(std::string_view prompt, int width, int field, bool required);

// askBatchAmount for a line of a tenant receipt or returned check (10
// characters); the check amount of a returned check is required.
void askLineAmount(std::string_view prompt, int field);

#endif  // RECEIPTS_RECEIPT_QUESTIONS_H_
