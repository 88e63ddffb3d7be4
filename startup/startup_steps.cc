#include "startup/startup_steps.h"

#include "console/terminal.h"
#include "platform/console_input.h"
#include "platform/terminal_session.h"
#include "records/dates.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/handover.h"

namespace {

constexpr int kWriteMode = 3;
constexpr int kSettingsIndex = 3;
constexpr int kGroupIndex = 4;
constexpr std::string_view kDriveSetting = "DRIVE";
constexpr int kDriveSize = 20;
constexpr int kGroupRecordSize = 50;
constexpr int kLedgerDefinitionIndex = 10;
constexpr std::int32_t kLedgerDefinitionId = 1;
constexpr int kLedgerDefinitionSize = 30;
constexpr int kLedgerDefinitionFields = 11;
constexpr int kDigitsField = 11;
constexpr int kDigitsWidth = 4;

void (*gCloseModuleFiles)() = nullptr;

void endRunOnLostInput() {
  if (gCloseModuleFiles != nullptr) gCloseModuleFiles();
  abortRun();
}

PropertyType propertyTypeOf(char letter) {
  switch (letter) {
    case 'R': return PropertyType::kResidential;
    case 'C': return PropertyType::kCondominium;
    case 'M': return PropertyType::kMiniStorage;
    default: return PropertyType::kCommercial;
  }
}

void readCurrentDate() {
  bool found = false;
  std::string date = readHandOverEntry(kDateEntry, kDateSize, &found);
  // Without a usable hand-over date the run works on today's date, which
  // is then handed on.
  gChain.currentDate = found && isValidDate(date) == 1 ? date : todayDate();
}

void readDataDrive() {
  if (gSystemFile.find(kSettingsIndex, kDriveSetting, 0, nullptr, 0) != kf::kOk) return;
  char drive[kDriveSize] = {};
  if (gSystemFile.readCurrent(kSettingsIndex, drive, sizeof drive) != kf::kOk) return;
  gChain.dataDrive = copiedText(drive, gSystemFile.bytesRead());
}

void readGroup() {
  bool found = false;
  const std::string code = readHandOverEntry(kGroupEntry, kGroupSize, &found);
  gChain.groupLetter = 'n';
  gChain.propertyType = PropertyType::kNone;
  if (code.empty()) return;
  char record[kGroupRecordSize] = {};
  if (gSystemFile.find(kGroupIndex, code, 0, record, sizeof record) != kf::kOk) return;
  std::string_view type =
      fieldAt(std::string_view(record, static_cast<size_t>(gSystemFile.bytesRead())), 2);
  gChain.groupLetter = code[0];
  gChain.propertyType = propertyTypeOf(type.empty() ? '\0' : type[0]);
}

}  // namespace

bool beginRun(const ProgramIdentity& identity, void (*closeModuleFiles)()) {
  gProgram = identity;
  if (!platform::startConsole()) return false;
  gCloseModuleFiles = closeModuleFiles;
  platform::setEndOfRunHandler(endRunOnLostInput);
  return true;
}

void runSharedStartUp() {
  (void)kf::openDataFile(gChainFile, kChainFileName, kWriteMode);
  (void)kf::openDataFile(gSystemFile, kSystemFileName, kWriteMode);
  loadTerminalDefinition(gSystemFile);
  gFields.clear();
  gChain.dataDrive.clear();

  readCurrentDate();
  clearScreen();

  readDataDrive();
  readGroup();
  (void)kf::openDataFile(
      gPropertyFile, kf::dataFilePath(gChain.dataDrive, "proprty", gChain.groupLetter), kWriteMode);
  bool found = false;
  gChain.currentProperty = readHandOverEntry(kPropertyEntry, kPropertySize, &found);
}

LedgerDefinitionRead readLedgerDefinition() {
  LedgerDefinitionRead read;
  kf::KeyedFile ledger;
  read.opened =
      ledger.open(kf::dataFilePath(gChain.dataDrive, "ledger", gChain.groupLetter)) == kf::kOk;
  char record[kLedgerDefinitionSize] = {};
  read.found =
      ledger.find(kLedgerDefinitionIndex, "", kLedgerDefinitionId, record, sizeof record);
  if (read.found == kf::kOk) {
    unpackRecord(std::string_view(record, static_cast<size_t>(ledger.bytesRead())),
                 kLedgerDefinitionFields);
    gChain.ledgerDigits = textToInt(gFields.text(kDigitsField), kDigitsWidth);
  }
  ledger.close();
  return read;
}

int endRun() {
  saveHandOver();
  closeSharedFiles();
  return gProgram.exitStatus;
}
