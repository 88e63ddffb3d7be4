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
  double Reconciliation::*figure;  // null: the bank balance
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

// An amount question; Return gives 0.00.
std::string askAmount(std::string_view prompt) {
  std::string answer;
  if (promptField(prompt, "", answer, kAmountWidth) <= 0) return std::string(kNoAmount);
  return answer;
}

// One pass of the device loop: the listing and the summary on the device.
void produceReconciliation(ReportDevice device, const Reconciliation& typed) {
  const ListedChecks listed =
      listChecks(kLowestCheckNumber, kHighestCheckNumber, device, kBankReconciliation);
  if (!listed.completed) return;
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

double bankBalance(const Reconciliation& r) {
  return r.cashOnBooks + r.notCleared - r.charges + r.interest - r.deposits;
}

void writeReconciliationSummary(ReportDevice device, const Reconciliation& r) {
  std::string line;
  for (const SummaryLine& s : kSummary) {
    const double figure = s.figure != nullptr ? r.*(s.figure) : bankBalance(r);
    formatTemplateLine(s.templ, line,
                       {FieldSpec{'$', amountToText(figure, kMoneyDecimals), kMoneyWidth,
                                  kMoneyDecimals}});
    writeReportLine(device, line);
  }
}

double cashOnBooks() {
  BorrowedProperty borrowed;
  double total = 0;
  kf::Status s = gPropertyFile.first(layout::property::kIndex, nullptr, 0);
  for (; s == kf::kOk; s = gPropertyFile.next(layout::property::kIndex, nullptr, 0)) {
    borrowed.use(gPropertyFile.currentKey());
    total += accountBalance(gLedgerFile, gCashAccount);
  }
  return total;
}

void reconcileBank() {
  showScreenTitle(kTitle);
  clearWorkArea();
  showCheckLabels(true);

  showMessage(kPostFirst);
  if (askYesNo(kPostQuestion) == 'Y') {
    clearMessageLine();
    postDisbursements(kCheckPosting);
  }
  clearMessageLine();

  std::string start;
  const bool typed = promptField(kStartPrompt, "", start, kNumberWidth) > 0;
  markReceivedChecks(typed ? std::string_view(start) : kLowestCheckNumber);

  clearWorkArea();
  Reconciliation amounts;
  amounts.charges = textToAmount(askAmount(kChargesPrompt));
  amounts.interest = textToAmount(askAmount(kInterestPrompt));
  amounts.deposits = textToAmount(askAmount(kDepositsPrompt));

  for (;;) {
    const ReportDevice device = askReportDevice();
    if (device == kNoReport) return;
    (void)produceOnDevice(device, [&] { produceReconciliation(device, amounts); });
  }
}
