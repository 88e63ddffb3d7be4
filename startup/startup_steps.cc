/*
 * Brings a run from a bare terminal to a filled gChain, and ends it again. beginRun comes first,
 * since it sets the identity and the handler that an early end depends on; runSharedStartUp then
 * opens the shared files and reads the date, drive, group and property, each step using what
 * earlier ones stored. readLedgerDefinition needs the drive and group from those steps, and endRun
 * hands the values on to the next program.
 */
#include "startup/startup_steps.h"

#include "console/terminal.h"
#include "platform/console_input.h"
#include "platform/terminal_session.h"
#include "records/dates.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/handover.h"

namespace {

namespace system = layout::system;

constexpr int kWriteMode = 3;
constexpr int kDigitsWidth = 4;

void (*gCloseModuleFiles)() = nullptr;

// The module files are closed first because abortRun does not return.
void endRunOnLostInput() {
  if (gCloseModuleFiles != nullptr) gCloseModuleFiles();
  abortRun();
}

void readCurrentDate() {
  bool found = false;
  std::string date = readHandOverEntry(kDateEntry, kDateSize, &found);
  // Without a usable hand-over date the run works on today's date, which
  // is then handed on.
  gChain.currentDate = found && isValidDate(date) == 1 ? date : todayDate();
}

void readDataDrive() {
  // Found without a buffer first, so that a file fault ends the run while a missing setting just
  // leaves the drive empty, as runSharedStartUp cleared it.
  const kf::Status s =
      gSystemFile.find(system::kSettingIndex, system::kDriveSetting, 0, nullptr, 0);
  endRunUnlessFoundOrAbsent(s, "locating system setting", "Setting", system::kDriveSetting,
                            kSystemFileName);
  if (s != kf::kOk) return;
  char drive[system::kDriveSize] = {};
  if (gSystemFile.readCurrent(system::kSettingIndex, drive, sizeof drive) != kf::kOk) return;
  gChain.dataDrive = copiedText(drive, gSystemFile.bytesRead());
}

void readGroup() {
  bool found = false;
  const std::string code = readHandOverEntry(kGroupEntry, kGroupSize, &found);
  // No group is the starting assumption; the early returns below rely on it, and the letter is
  // replaced once the system file has confirmed the code.
  gChain.groupLetter = 'n';
  gChain.propertyType = PropertyType::kNone;
  if (code.empty()) return;
  char record[system::kGroupRecordSize] = {};
  const kf::Status s = gSystemFile.find(system::kGroupIndex, code, 0, record, sizeof record);
  endRunUnlessFoundOrAbsent(s, "locating group", "Group", code, kSystemFileName);
  if (s != kf::kOk) return;
  const std::string_view data(record, static_cast<size_t>(gSystemFile.bytesRead()));
  std::string_view type = fieldAt(data, system::kGroupTypeField);
  gChain.groupLetter = code[0];
  gChain.propertyType = propertyTypeOf(type.empty() ? '\0' : type[0]);
}

}  // namespace

bool beginRun(const ProgramIdentity& identity, void (*closeModuleFiles)()) {
  gProgram = identity;
  if (!platform::startConsole()) return false;
  // Stored before the handler is installed, so the handler cannot run without it.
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

  // The drive and the group letter must both be known before the property file's path can be built
  // from them.
  readDataDrive();
  readGroup();
  const std::string properties =
      kf::dataFilePath(gChain.dataDrive, layout::property::kBaseName, gChain.groupLetter);
  (void)kf::openDataFile(gPropertyFile, properties, kWriteMode);
  // The flag is not looked at: the property takes whatever text the read returned.
  bool found = false;
  gChain.currentProperty = readHandOverEntry(kPropertyEntry, kPropertySize, &found);
}

LedgerDefinitionRead readLedgerDefinition() {
  LedgerDefinitionRead read;
  kf::KeyedFile ledger;
  read.opened = ledger.open(kf::dataFilePath(gChain.dataDrive, layout::ledger::kBaseName,
                                             gChain.groupLetter)) == kf::kOk;
  char record[layout::ledger::kStartUpDefinitionSize] = {};
  // Runs even when the open failed; the status it then gives is what the caller sees in found.
  read.found = ledger.find(layout::ledger::kDefinitionIndex, layout::ledger::kDefinitionKey,
                           layout::ledger::kDefinitionId, record, sizeof record);
  if (read.found == kf::kOk) {
    // This overwrites the shared gFields, so a caller must use the definition's fields before
    // another record is unpacked.
    unpackRecord(std::string_view(record, static_cast<size_t>(ledger.bytesRead())),
                 layout::ledger::kDefinitionFieldCount);
    gChain.ledgerDigits = textToInt(gFields.text(layout::ledger::kDigitsField), kDigitsWidth);
  }
  ledger.close();
  return read;
}

int endRun() {
  // Unlike abortRun, this returns to its caller, which still has to leave the program with the
  // status.
  saveHandOver();
  closeSharedFiles();
  return gProgram.exitStatus;
}
