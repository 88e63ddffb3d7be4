/*
 * Lets the user enter the lines of the receipt in gFields again until they add up to the check
 * amount. changeReceiptLines compares the two, asks for a letter and hands it to enterReceiptLine,
 * which sends A to the check number, J to an account with its amount, and other letters to a
 * single amount question. The answers go back into gFields, where the next comparison finds them.
 */
#include "receipts/receipt_lines.h"

#include <string>
#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "receipts/receipt_questions.h"
#include "receipts/receipt_screen.h"
#include "receipts/run_state.h"
#include "receipts/wording.h"
#include "records/run_state.h"

namespace {

constexpr std::string_view kLetterQuestion = "Enter Letter to change or <Return> if done: ";
constexpr std::string_view kNotBalanced = ">> Total receipts do not equal check amount!";
constexpr std::string_view kAccountQuestion = "Enter Account #: ";
constexpr std::string_view kOtherAmountQuestion = "Enter Amount for this account: ";

// Line J: an account of the ledger (or none), then its amount.
void enterOtherLine() {
  for (;;) {
    std::string account;
    (void)promptField(kAccountQuestion, "", account, gChain.ledgerDigits);
    // The account is stored before it is looked up; a refused one is overwritten on the next pass,
    // as the loop ends only with an empty or a known account.
    gFields.set(kReceiptOtherAccount, account);
    if (account.empty()) {
      // Clearing the amount as well keeps line J from holding money without an account to post it
      // to.
      gFields.set(kReceiptOtherAmount, "");
      return;
    }
    std::string name;
    if (findLedgerAccount(gReceiptFiles.ledger, account, &name)) break;
    showError("Account number " + account + " is not in system. Please re-enter.");
  }
  clearMessageLine();
  showReceiptLine('J');
  askLineAmount(kOtherAmountQuestion, kReceiptOtherAmount);
}

// The question of an amount line.
std::string amountQuestion(char letter) {
  const ReceiptWording& w = receiptWording();
  switch (letter) {
    case 'B':
      return "Enter Check Amount: $";
    case 'C':
      return std::string(w.amountPromptC);
    case 'D':
      return "Enter Amount for Other Fees: ";
    case 'E':
      return "Enter Amount for Late Fee: ";
    case 'F':
      return std::string(w.amountPromptF);
    case 'G':
      return std::string(w.amountPromptG);
    case 'H':
      return "Enter Amount for Cleaning Deposit: ";
    case 'I':
      return "Enter Amount for Security Deposit: ";
    default:
      return gLedgerDefaults.items[itemOfLetter(letter)].name + ": ";
  }
}

}  // namespace

void enterReceiptLine(char letter) {
  // This must come before amountQuestion, which uses the item's name as its question. The letter
  // is tested first so that itemOfLetter is called only for letters past the plain ones.
  if (letter > kLastPlainLetter && !gLedgerDefaults.items[itemOfLetter(letter)].named()) return;
  if (letter == 'A') {
    (void)askCheckNumber(false);
    return;
  }
  if (letter == 'J') {
    enterOtherLine();
  } else {
    askLineAmount(amountQuestion(letter), fieldOfLetter(letter));
  }
  showReceiptLine(letter);
}

bool changeReceiptLines() {
  bool entered = false;
  for (;;) {
    const bool balanced = receiptDifference(gFields) == 0;
    if (!balanced) {
      showError(kNotBalanced);
    } else if (entered) {
      clearMessageLine();
    }
    showPaymentLine();
    const int key = promptChoice(kLetterQuestion, kFirstLineLetter, lastLineLetter());
    if (key == kReturnKey) {
      if (balanced) return entered;
      entered = true;
      continue;
    }
    // Other keys ask again without counting as a change.
    if (key < kFirstLineLetter || key > lastLineLetter()) continue;
    entered = true;
    enterReceiptLine(static_cast<char>(key));
  }
}
