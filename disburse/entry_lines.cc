#include "disburse/entry_lines.h"

#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/check_record.h"
#include "disburse/entry_screen.h"
#include "disburse/run_state.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/property_select.h"

namespace {

constexpr std::string_view kNewAccountPrompt = "Enter Account # or <Return> if done: ";
constexpr std::string_view kChangeAccountPrompt = "Enter Account # or <Return> to delete: ";
constexpr std::string_view kAmountPrompt = "Enter Amount for this account: $";
constexpr std::string_view kDescriptionPrompt = "Enter Invoice or Description: ";
constexpr std::string_view kPropertyPrompt =
    "Enter property name for this account or <Return> for current: ";
constexpr std::string_view kNoCurrentProperty = ">> No current property. Please re-enter.";
constexpr std::string_view kLinePrompt = "Enter Number to change or <Return> if done: ";

constexpr int kAmountWidth = 10;
constexpr int kAmountDecimals = 2;
constexpr int kDescriptionWidth = 20;

// Account numbers are entered with the ledger's number of digits.
int accountWidth() {
  const int digits = gChain.ledgerDigits;
  return digits >= 1 && digits <= kLineAccountSize ? digits : kLineAccountSize;
}

// Asks for the account of line n until the answer is empty (false) or an
// account of the chart, which goes into the line and is shown with its name.
bool askAccount(std::string_view prompt, int n) {
  std::string answer;
  for (;;) {
    if (promptField(prompt, "", answer, accountWidth()) <= 0) return false;
    std::string name;
    if (findAccountName(answer, &name)) {
      clearMessageLine();
      gLines.line[n].account = answer;
      gLines.line[n].accountName = name;
      showLine(n);
      return true;
    }
    showMessage(">> Account number " + answer + " is not in system. Please re-enter.");
  }
}

// Amount, description and property of line n, each shown once entered.
// False, with the account and the property named on the message line, when
// the property has no record of the account: posting could not post it.
bool askLineDetails(int n) {
  DistributionLine& line = gLines.line[n];
  std::string answer;
  promptAmount(kAmountPrompt, answer, kAmountWidth, kAmountDecimals);
  // The field holds too few digits for an amount out of range.
  line.amount = centsToText(textToCents(answer));
  showLine(n);
  promptField(kDescriptionPrompt, "", answer, kDescriptionWidth);
  line.description = answer;
  showLine(n);
  for (;;) {
    if (askProperty(kPropertyPrompt, line.property) == 1) break;
    if (!gChain.currentProperty.empty()) {
      line.property = gChain.currentProperty.substr(0, kLinePropertySize);
      break;
    }
    showMessage(kNoCurrentProperty);
  }
  showLine(n);
  if (propertyHasAccount(line.property, line.account)) return true;
  showMessage(">> Account " + line.account + " has no record for property " + line.property +
              ". Please re-enter.");
  return false;
}

// Line n through its questions until it is one posting can post; false when
// Return at the account gives it up. A refused line is asked again from its
// account, showing `before` (a copy of the line as it was) meanwhile.
bool askWholeLine(std::string_view accountPrompt, int n, DistributionLine before) {
  for (;;) {
    if (!askAccount(accountPrompt, n)) return false;
    if (askLineDetails(n)) return true;
    gLines.line[n] = before;
    showLine(n);
  }
}

void deleteLine(int n) {
  for (int i = n; i < gLines.count; ++i) gLines.line[i] = gLines.line[i + 1];
  gLines.line[gLines.count] = DistributionLine{};
  --gLines.count;
  gFields.set(kCheckAmount, lineTotal(gLines.count));
  showLinesFrom(n);
}

}  // namespace

int askKeyAmong(std::string_view prompt, std::string_view accepted) {
  showPrompt(prompt);
  for (;;) {
    const int k = upperCaseKey(readPlainKey());
    if (k == kReturnKey) return k;
    if (k > 0 && k < 128 && accepted.find(static_cast<char>(k)) != std::string_view::npos) {
      putChar(static_cast<char>(k));
      return k;
    }
  }
}

int enterLines() {
  while (gLines.count < kMaxCheckLines) {
    const int n = gLines.count + 1;
    gLines.line[n] = DistributionLine{};
    if (!askWholeLine(kNewAccountPrompt, n, DistributionLine{})) {
      blankLine(n);
      break;
    }
    gLines.count = n;
  }
  if (gLines.count > 0) showLinesAndTotal();
  return gLines.count;
}

int changeLines() {
  while (gLines.count > 0) {
    const int count = gLines.count;
    const int highest = count < kMaxCheckLines ? count + 1 : kMaxCheckLines;
    std::string accepted;
    for (int i = 1; i <= highest; ++i) accepted.push_back(static_cast<char>('0' + i));
    const int k = askKeyAmong(kLinePrompt, accepted);
    if (k == kReturnKey) break;
    const int n = k - '0';
    if (n > count) gLines.line[n] = DistributionLine{};
    if (askWholeLine(kChangeAccountPrompt, n, gLines.line[n])) {
      if (n > count) gLines.count = n;
      showLinesAndTotal();
    } else if (n <= count) {
      deleteLine(n);
    } else {
      showLinesFrom(n);  // the new line was not begun: the row holds the total again
    }
  }
  return gLines.count;
}
