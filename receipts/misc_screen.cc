/*
 * Draws and fills the entry screen of a miscellaneous batch. A line's letter yields one index,
 * from which both its body line and its field in gFields follow, so labels, fields and letters
 * must keep the same order. Input goes into gFields first and is then shown from there; nothing
 * here writes to the batch file. Entering or showing an account looks it up in the ledger, which
 * must therefore be open.
 */
#include "receipts/misc_screen.h"

#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "receipts/ledger_defaults.h"
#include "receipts/receipt_lines.h"
#include "receipts/receipt_questions.h"
#include "receipts/run_state.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"

namespace journal = layout::journal;

namespace {

constexpr char kEntryNumberLine = ' ';
constexpr int kEntryNumberBodyLine = 1;

// In field order: the label at index i stands on body line i + 1, beside the value of field i + 1.
// A new line needs its label, field and letter at the same place.
constexpr std::string_view kLabels[] = {"  Entry Number",   "A - Account #", "B - Check Number",
                                        "C - Amount",       "D - From",      "E - Description",
                                        "F - Property Name"};

constexpr std::string_view kAccountQuestion = "Enter Account #: ";
constexpr std::string_view kCheckNumberQuestion = "Enter Check Number: ";
constexpr std::string_view kAmountQuestion = "Enter Amount: $";
constexpr std::string_view kPayerQuestion = "Enter Payer: ";
constexpr std::string_view kDescriptionQuestion = "Enter Description: ";
constexpr std::string_view kPropertyQuestion =
    "Enter property name for this account or <Return> for current: ";
constexpr int kCheckNumberWidth = 10;
constexpr int kAmountWidth = 15;
constexpr int kTextWidth = 30;  // payer and description

// Body line n + 1 and field n + 1 belong to the n-th letter after the
// entry number.
int indexOf(char letter) { return letter == kEntryNumberLine ? 0 : letter - kFirstMiscLetter + 1; }
int fieldOf(char letter) { return journal::kEntryNumberField + indexOf(letter); }
int bodyLineOf(char letter) { return kEntryNumberBodyLine + indexOf(letter); }

// Line A: an account of the ledger, asked until one is given.
void enterAccount() {
  // Left only with an account the ledger has. An empty answer fails before the lookup and gets the
  // same error as an unknown account.
  for (;;) {
    std::string account;
    (void)promptField(kAccountQuestion, "", account, gChain.ledgerDigits);
    // Needed just for the call; showMiscLine looks the name up again when it shows the line.
    std::string name;
    if (!account.empty() && findLedgerAccount(gReceiptFiles.ledger, account, &name)) {
      gFields.set(journal::kAccountField, account);
      clearMessageLine();
      return;
    }
    showError(accountNotInSystem(account));
  }
}

// A text line of the width into its field.
void enterText(std::string_view prompt, int width, int field) {
  std::string text;
  (void)promptField(prompt, "", text, width);
  gFields.set(field, text);
}

}  // namespace

void drawMiscScreen(std::string_view title) {
  showScreenTitle(title);
  clearWorkArea();
  for (int i = 0; i < static_cast<int>(std::size(kLabels)); ++i) {
    showBodyLine(kLabels[i], kEntryNumberBodyLine + i);
  }
}

void showMiscLine(char letter) {
  const std::string_view value = gFields.text(fieldOf(letter));
  const int line = bodyLineOf(letter);
  // Amounts have their own display. An empty account takes the plain branch, as the line would
  // otherwise show a lone " - ".
  if (letter == 'C') {
    showMoneyValue(value, line);
  } else if (letter == 'A' && !value.empty()) {
    std::string name;
    (void)findLedgerAccount(gReceiptFiles.ledger, value, &name);
    showValue(std::string(value) + " - " + name, line);
  } else {
    showValue(value, line);
  }
}

void showMiscEntry() {
  showMiscLine(kEntryNumberLine);
  for (char letter = kFirstMiscLetter; letter <= kLastMiscLetter; ++letter) showMiscLine(letter);
}

void clearMiscEntry() {
  // The upper bound is inclusive because fields count from 1, while the label index below counts
  // from 0.
  for (int field = journal::kEntryNumberField; field <= journal::kFieldCount; ++field) {
    gFields.set(field, "");
  }
  for (int i = 0; i < static_cast<int>(std::size(kLabels)); ++i) {
    // Blanks the value and leaves the label, so the screen need not be drawn again between
    // entries.
    showValue("", kEntryNumberBodyLine + i);
  }
  // entryId keeps its old value, so it may be used only while entryShown is true.
  gReceipt.entryShown = false;
}

void enterMiscLine(char letter) {
  switch (letter) {
    case 'A':
      enterAccount();
      break;
    case 'B':
      enterText(kCheckNumberQuestion, kCheckNumberWidth, journal::kCheckNumberField);
      break;
    case 'C':
      // A receipt of nothing posts nothing, a returned check of nothing
      // reverses nothing: the amount is required in both.
      askBatchAmount(kAmountQuestion, kAmountWidth, journal::kAmountField, true);
      break;
    case 'D':
      enterText(kPayerQuestion, kTextWidth, journal::kFromField);
      break;
    case 'E':
      enterText(kDescriptionQuestion, kTextWidth, journal::kDescriptionField);
      break;
    // Takes 'F', but also any other character, so callers must pass letters from A to F only.
    default:
      gFields.set(journal::kPropertyField, askPropertyOrCurrent(kPropertyQuestion));
      break;
  }
  // Shows what was stored, not what was typed, so the account appears with its name.
  showMiscLine(letter);
}

bool changeMiscLines() {
  bool entered = false;
  for (;;) {
    const int key = promptChoice(kLetterQuestion, kFirstMiscLetter, kLastMiscLetter);
    // Tested before the range check, which would otherwise send Return back to the question and
    // leave no way out.
    if (key == kReturnKey) return entered;
    if (key < kFirstMiscLetter || key > kLastMiscLetter) continue;
    // Set for a chosen line even when the same value is typed again, so true does not prove that
    // the entry differs.
    entered = true;
    enterMiscLine(static_cast<char>(key));
  }
}
