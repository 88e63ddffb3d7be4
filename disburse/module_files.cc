/*
 * Opens the run's data files through one table, closes them, and reads two account numbers out of
 * the ledger. The files must be open before the settings are read, since the lookup goes through
 * gLedgerFile. A missing setting closes the files again, whereas a failed open leaves those opened
 * before it as they are.
 */
#include "disburse/module_files.h"

#include <string_view>

#include "console/input.h"
#include "console/screen.h"
#include "records/layouts.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/fault_cause.h"
#include "startup/handover.h"
#include "startup/run_end.h"

namespace {

constexpr int kWriteMode = 3;

struct ModuleFile {
  kf::KeyedFile* file;
  const char* baseName;
  std::string_view missing;  // shown when the file does not open
};

// Table order is opening order, and the first failure ends the pass, so it also decides which
// message appears when several files are missing.
const ModuleFile kModuleFiles[] = {
    {&gChecksFile, layout::checks::kBaseName, ">> Disbursement file not found. Cannot continue!"},
    {&gVendorChecksFile, layout::vchecks::kBaseName, ">> Check file not found. Cannot continue!"},
    {&gVendorFile, layout::vendor::kBaseName, ">> Vendor file not found. Cannot continue!"},
    {&gTransFile, layout::trans::kBaseName, ">> Transaction file not found. Cannot continue!"},
    {&gLedgerFile, layout::ledger::kBaseName, ">> Ledger file not found. Cannot continue!"},
};

// Closes the files before waiting for the key, so none is held open while the message stands.
bool settingMissing(std::string_view message) {
  closeModuleFiles();
  showMessage(message);
  waitForKey();
  return false;
}

}  // namespace

int openModuleFiles() {
  for (const ModuleFile& m : kModuleFiles) {
    const std::string path = kf::dataFilePath(gChain.dataDrive, m.baseName, gChain.groupLetter);
    const kf::Status opened = kf::openDataFile(*m.file, path, kWriteMode);
    if (opened != kf::kOk) {
      showError(m.missing);
      // The message says "not found" whatever kept the file from opening;
      // the line below says what did, when it was not its absence.
      const std::string cause = openFailureCause(opened, path);
      if (!cause.empty()) showCause(cause);
      waitForKey();
      clearCauseLine();
      return -1;
    }
  }
  return 0;
}

void closeModuleFiles() {
  for (kf::KeyedFile* file :
       {&gVendorFile, &gChecksFile, &gVendorChecksFile, &gLedgerFile, &gTransFile}) {
    file->close();
  }
}

bool readAccountSettings() {
  if (!readAccountSetting(layout::ledger::kCashSetting, gCashAccount)) {
    return settingMissing("Common Cash Account not set. Set Through Maintain System.");
  }
  // By now gCashAccount is filled, and it stays so even when this second setting is missing.
  if (!readAccountSetting(layout::ledger::kPayablesSetting, gPayablesAccount)) {
    return settingMissing("Accounts Payable Account not set. Set Through Maintain System.");
  }
  return true;
}

bool readAccountSetting(std::string_view name, std::string& account) {
  char data[layout::ledger::kSettingSize] = {};
  const kf::Status s = gLedgerFile.find(layout::ledger::kSettingIndex, name, 0, data, sizeof data);
  // A ledger that cannot be read is no setting left unset.
  if (isFileError(s)) {
    reportFileError("locating account setting", "Setting", name, s, fileNameOf(gLedgerFile));
  }
  // What remains here is a status that isFileError does not count, such as a name without an
  // entry. Returning before the assignment keeps the old text in account.
  if (s != kf::kOk) return false;
  account = copiedText(data, gLedgerFile.bytesRead());
  return true;
}
