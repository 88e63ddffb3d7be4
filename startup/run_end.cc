#include "startup/run_end.h"

#include <cstdlib>
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/pager.h"
#include "keyedfile/unit_of_work.h"
#include "platform/terminal_session.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "startup/borrowed_property.h"
#include "startup/fault_cause.h"
#include "startup/handover.h"

ProgramIdentity gProgram = {"", 0};

namespace {

// One hand-over entry: the text, its terminator, and zero bytes up to
// `size` when the entry has a fixed size.
void storeEntry(kf::KeyedFile& chain, std::string_view key, std::string_view text, size_t size) {
  std::string data(text);
  data.push_back('\0');
  if (data.size() < size) data.resize(size, '\0');
  // The run is ending: a refused store has nowhere to be reported, and the
  // next module reads whatever the file holds.
  (void)chain.store(kHandOverIndex, key, 0, data.data(), static_cast<int>(data.size()));
}

}  // namespace

void saveHandOver() {
  kf::KeyedFile chain;
  if (chain.open(kChainFileName) != kf::kOk) return;
  storeEntry(chain, kGroupEntry, std::string(1, gChain.groupLetter), kGroupSize);
  storeEntry(chain, kPropertyEntry, gChain.currentProperty, 0);
  storeEntry(chain, kDateEntry, gChain.currentDate.substr(0, kDateSize - 1), kDateSize);
  chain.close();
}

void closeSharedFiles() {
  gPropertyFile.close();
  gSystemFile.close();
  gChainFile.close();
}

void abortRun() {
  // A unit of work still open is half a document: drop it first, so the
  // hand-over stored next is written on its own and nothing of the unit is.
  kf::rollbackOpenUnit();
  // A walk over other properties hands the user's own on, not the one it
  // had borrowed when the fault came.
  giveBorrowedPropertyBack();
  saveHandOver();
  closeSharedFiles();
  // Module files still open are left open, but every file's log is folded
  // so that the next program finds plain keyed files.
  kf::closeAllFiles();
  platform::restoreConsole();
  std::exit(gProgram.exitStatus);
}

void reportFileError(std::string_view step, std::string_view keyName, std::string_view keyValue,
                     kf::Status status, std::string_view file) {
  reportFault(FileFault{step, keyName, std::string(keyValue), status, std::string(file)});
}

void reportFault(const FileFault& fault) {
  std::string text = "Error in ";
  text += fault.step;
  if (!fault.keyName.empty()) {
    text += ". ";
    text += fault.keyName;
    text += " = ";
    text += fault.keyValue;
  }
  text += ". Error = ";
  text += intToText(fault.status);

  ringBell();
  // The line is cleared before reverse video goes on, so only the text
  // itself stands out.
  clearMessageLine();
  setReverse();
  putText(text);
  setNormal();

  std::string support = "Please copy error message and call ";
  support += gProgram.supportCompany;
  support += " immediately!!";
  showOnRow22(support);
  // Below the report's own text: what happened in plain words.
  const std::string cause = faultCause(fault);
  if (!cause.empty()) showCause(cause);

  waitForKey();
  clearMessageLine();
  clearRow22();
  clearCauseLine();
  abortRun();
}
