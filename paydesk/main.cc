// paydesk, the cash-disbursements module: takes the group, property and
// date over from chain.fle, keeps its five module files open while its menu
// runs, and hands the (possibly changed) values on when the user leaves.
#include "disburse/module_files.h"
#include "paydesk/menu.h"
#include "records/layouts.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/node_limit.h"
#include "startup/run_end.h"
#include "startup/startup_steps.h"

int main() {
  if (!beginRun({"Velmark", 0}, closeModuleFiles)) return kCannotStartStatus;
  runSharedStartUp();

  if (gChain.groupLetter != 'n') {
    const LedgerDefinitionRead ledger = readLedgerDefinition();
    if (ledger.found != kf::kOk) {
      reportFileError("finding ledger definition record", "", "", ledger.found);
    }
  }

  if (openModuleFiles() != 0) {
    closeModuleFiles();
  } else if (readAccountSettings()) {
    warnOfFilesNearTheNodeLimit(startUpFilePaths(
        {layout::property::kBaseName, layout::ledger::kBaseName, layout::trans::kBaseName,
         layout::checks::kBaseName, layout::vchecks::kBaseName, layout::vendor::kBaseName}));
    runDisbursementMenu();
    closeModuleFiles();
  }
  return endRun();
}
