// The start-up of both programs, in its order: the console, the shared
// files, the terminal definition, the current date, the data drive, the
// group and its property type, the property file, the current property
// and the ledger definition; and the normal end of a run.
#ifndef STARTUP_STARTUP_STEPS_H_
#define STARTUP_STARTUP_STEPS_H_

#include "keyedfile/keyed_file.h"
#include "startup/run_end.h"

// Exit status of a run that could not start (a terminal smaller than 80 by
// 25): distinct from both programs' statuses of a run that took place.
inline constexpr int kCannotStartStatus = 2;

// Sets gProgram, puts the terminal into raw mode after checking its size,
// and installs the end-of-run handler: when the input ends or a termination
// signal arrives, closeModuleFiles runs (when given) and then the emergency
// end (abortRun), so the hand-over is saved, the files are closed and the
// terminal restored. False when the terminal is too small (the reason is on
// the standard error); nothing has been opened then.
bool beginRun(const ProgramIdentity& identity, void (*closeModuleFiles)());

// The start-up steps both programs share: chain.fle and system.fle opened
// in the current directory (their results are not looked at: a file that
// did not open answers every later operation with a status), the terminal
// definition loaded, the field table and the data drive cleared, the
// current date read and the screen cleared, then the data drive ("DRIVE"),
// the group (chain "GROUP", confirmed in system index 4, 'n' when not
// there), the property type, the property file of the group and the
// current property (chain "CURPROP"). A missing or invalid "DATE" gives
// today's date.
void runSharedStartUp();

// What reading the ledger definition found.
struct LedgerDefinitionRead {
  bool opened = false;          // the group's ledger file opened
  kf::Status found = kf::kNotOpen;  // the find of the definition; 0 when exact
};

// Opens the group's ledger file, finds the definition (index 10, the empty
// key, record id 1) and, when it is there exactly, unpacks its fields 1 to
// 11 into gFields and sets gChain.ledgerDigits from field 11. The ledger
// file is closed again in every case. Requires a group other than 'n'.
LedgerDefinitionRead readLedgerDefinition();

// The normal end of a run: the hand-over saved and the shared files closed.
// Returns the program's exit status for main to return.
int endRun();

#endif  // STARTUP_STARTUP_STEPS_H_
