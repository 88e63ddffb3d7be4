// Test driver for the screen tests: paydesk's start-up on the data set in
// the current directory, then, instead of the menu, one way into the
// disbursement listing that only functions not in the menu use:
//
//   journal_driver entered            the report run after check entry (mode E)
//   journal_driver printed FROM TO    the report run after check printing (mode P)
//   journal_driver reconcile          the bank reconciliation's listing (type X)
//                                     for each device answered, its total then
//                                     shown as "NOT CLEARED <amount>" on row 22
//
// The run then ends as paydesk's does (status 0); status 2 for bad
// arguments.
#include <string>
#include <string_view>

#include "console/report.h"
#include "console/screen.h"
#include "disburse/module_files.h"
#include "disburse/reports.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "startup/run_end.h"
#include "startup/startup_steps.h"

namespace {

constexpr int kUsage = 2;

void listForReconciliation() {
  for (;;) {
    const ReportDevice device = askReportDevice();
    if (device == kNoReport) return;
    const bool printed = device != kScreenDevice;
    if (printed && !openPrinter()) return;
    const ListedChecks listed =
        listChecks(kLowestCheckNumber, kHighestCheckNumber, device, kBankReconciliation);
    if (printed) closePrinter();
    showOnRow22("NOT CLEARED " + centsToText(listed.total));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return kUsage;
  const std::string_view what = argv[1];
  if (what == "printed" && argc < 4) return kUsage;
  if (what != "entered" && what != "printed" && what != "reconcile") return kUsage;

  if (!beginRun({"Velmark", 0}, closeModuleFiles)) return kCannotStartStatus;
  runSharedStartUp();
  if (openModuleFiles() != 0) {
    closeModuleFiles();
  } else if (readAccountSettings()) {
    if (what == "entered") {
      runReportMenu(kEnteredTodayMode);
    } else if (what == "printed") {
      runReportMenu(kJustPrintedMode, argv[2], argv[3]);
    } else {
      listForReconciliation();
    }
    closeModuleFiles();
  }
  return endRun();
}
