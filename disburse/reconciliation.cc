#include "disburse/reconciliation.h"

#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_record.h"
#include "disburse/check_totals.h"
#include "disburse/entry_screen.h"
#include "disburse/posting_run.h"
#include "disburse/reports.h"
#include "disburse/reports_scan.h"
#include "disburse/run_state.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/borrowed_property.h"
#include "startup/fatal_posting.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kTitle = "RECONCILE BANK STATEMENT";
constexpr std::string_view kPostFirst = "All checks should be posted before trying to reconcile.";
constexpr std::string_view kPostQuestion = "Do you want to post checks now (Y/N) ? ";
constexpr std::string_view kStartPrompt = "Enter starting check number or <Return> for first: ";
constexpr std::string_view kReceivedQuestion = "Was this check received (Y/N) ? ";
constexpr std::string_view kChargesPrompt = "Enter total bank charges: ";
constexpr std::string_view kInterestPrompt = "Enter total interest: ";
constexpr std::string_view kDepositsPrompt = "Enter total unrecorded deposits: ";
constexpr std::string_view kNoAmount = "0.00";
constexpr int kNumberWidth = 10;
constexpr int kAmountWidth = 10;
constexpr int kScreenEndLines = 4;

// The summary lines: the template and its figure.
struct SummaryLine {
  std::string_view templ;
  Cents Reconciliation::*figure;  // null: the bank balance
};
constexpr SummaryLine kSummary[] = {
    {"Cash on books         @", &Reconciliation::cashOnBooks},
    {"Checks not cleared    @", &Reconciliation::notCleared},
    {"Bank charges          @", &Reconciliation::charges},
    {"Bank interest         @", &Reconciliation::interest},
    {"Unrecorded deposits   @", &Reconciliation::deposits},
    {"Bank balance          @", nullptr},
};
constexpr std::int16_t kMoneyWidth = 13;
constexpr std::int16_t kMoneyDecimals = 2;

// The numbered checks from the starting number on that the bank has not
// been seen to pay, each shown and asked about; a check received is marked
// cleared and dated today. A check still to be printed has not gone out,
// so it is never offered.
void markReceivedChecks(std::string_view start) {
  CheckRangeScan scan(kCheckNumberIndex, start, kHighestCheckNumber);
  while (scan.next()) {
    if (statusLetter(gFields.text(kCheckCleared)) == 'Y') continue;
    if (statusLetter(gFields.text(kCheckPrintStatus)) == 'Y') continue;
    showCheck(false);
    if (askYesNo(kReceivedQuestion) == 'Y') {
      gFields.set(kCheckCleared, "Y");
      rewriteCheckRecord(gLines.count);  // dates field 5 today; the keys stay
    }
    clearCheck(false);
  }
}

// An amount question; Return gives 0.00. Ten characters never hold more
// than an amount may, so every answer reads.
Cents askAmount(std::string_view prompt) {
  std::string answer;
  if (promptField(prompt, "", answer, kAmountWidth) <= 0) answer = kNoAmount;
  return textToCents(answer);
}

// One pass of the device loop: the listing and the summary on the device.
void produceReconciliation(ReportDevice device, const Reconciliation& typed) {
  const ListedChecks listed =
      listChecks(kLowestCheckNumber, kHighestCheckNumber, device, kBankReconciliation);
  if (!listed.completed) return;  // no summary from part of the checks
  Reconciliation r = typed;
  r.notCleared = listed.total;
  r.cashOnBooks = cashOnBooks();
  writeReportLine(device, "");
  writeReconciliationSummary(device, r);
  if (device == kScreenDevice) {
    for (int i = 0; i < kScreenEndLines; ++i) writeReportLine(device, "");
  } else {
    printerFormFeed();
    clearMessageLine();
  }
}

}  // namespace

Cents bankBalance(const Reconciliation& r) {
  Cents balance = r.cashOnBooks;
  for (Cents figure : {r.notCleared, -r.charges, r.interest, -r.deposits}) {
    balance = addToTotal(balance, figure);
  }
  return balance;
}

void writeReconciliationSummary(ReportDevice device, const Reconciliation& r) {
  std::string line;
  for (const SummaryLine& s : kSummary) {
    const Cents figure = s.figure != nullptr ? r.*(s.figure) : bankBalance(r);
    formatTemplateLine(s.templ, line,
                       {FieldSpec{'$', centsToText(figure), kMoneyWidth, kMoneyDecimals}});
    writeReportLine(device, line);
  }
}

Cents cashOnBooks() {
  BorrowedProperty borrowed;
  Cents total = 0;
  kf::Status s = gPropertyFile.first(layout::property::kIndex, nullptr, 0);
  for (; s == kf::kOk; s = gPropertyFile.next(layout::property::kIndex, nullptr, 0)) {
    borrowed.use(gPropertyFile.currentKey());
    total = addToTotal(total, accountBalanceInCents(gLedgerFile, gCashAccount));
  }
  // A property file that stops the walk would leave properties out.
  if (s != kf::kNotFound) {
    reportFileError("locating property", "", "", s, fileNameOf(gPropertyFile));
  }
  return total;
}

void reconcileBank() {
  showScreenTitle(kTitle);
  clearWorkArea();
  showCheckLabels(true);

  // The note, or the posting run's "Done Posting.", stays on the message
  // line through the walk; the amount questions clear it.
  showMessage(kPostFirst);
  if (askYesNo(kPostQuestion) == 'Y') {
    clearMessageLine();
    postDisbursements(kCheckPosting);
  }

  std::string start;
  const bool typed = promptField(kStartPrompt, "", start, kNumberWidth) > 0;
  markReceivedChecks(typed ? std::string_view(start) : kLowestCheckNumber);

  clearWorkArea();
  Reconciliation amounts;
  amounts.charges = askAmount(kChargesPrompt);
  amounts.interest = askAmount(kInterestPrompt);
  amounts.deposits = askAmount(kDepositsPrompt);

  for (;;) {
    const ReportDevice device = askReportDevice();
    if (device == kNoReport) return;
    (void)produceOnDevice(device, [&] { produceReconciliation(device, amounts); });
  }
}
