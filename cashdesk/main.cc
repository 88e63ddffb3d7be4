// cashdesk, the cash-receipts module: takes the group, property and date
// over from chain.fle, runs its menu (each receipts function opens and
// closes its own files), and hands the (possibly changed) values on when
// the user leaves.
#include "cashdesk/menu.h"
#include "console/input.h"
#include "console/screen.h"
#include "records/layouts.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/node_limit.h"
#include "startup/run_end.h"
#include "startup/startup_steps.h"

namespace {

// Shows why the run cannot go on, waits for a key and clears the message.
void cannotContinue(std::string_view message) {
  showMessage(message);
  waitForKey();
  clearMessageLine();
}

}  // namespace

int main() {
  if (!beginRun({"Tarnhollow", 1}, nullptr)) return kCannotStartStatus;
  runSharedStartUp();
  dottedBodyLines = true;

  // Without a group there are no receipts to work on.
  if (gChain.groupLetter == 'n') return endRun();
  const LedgerDefinitionRead ledger = readLedgerDefinition();
  if (!ledger.opened) {
    cannotContinue("Error in opening ledger file. Can't continue.");
    return endRun();
  }
  if (ledger.found != kf::kOk) {
    cannotContinue("Error! Cant find number of ledger digits. Cant continue.");
    return endRun();
  }

  // The receipts functions open their files when they start; these are
  // the ones that grow.
  warnOfFilesNearTheNodeLimit(startUpFilePaths(
      {layout::property::kBaseName, layout::ledger::kBaseName, layout::trans::kBaseName,
       layout::tenant::kBaseName, layout::tchecks::kBaseName, layout::journal::kBaseName}));
  runReceiptsMenu();
  return endRun();
}
