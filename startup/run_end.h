// The end of a run, normal or emergency, and the fatal report of a failed
// keyed-file operation.
#ifndef STARTUP_RUN_END_H_
#define STARTUP_RUN_END_H_

#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// What differs between the two programs at the end of a run. Set once by
// each main routine before anything can fail.
struct ProgramIdentity {
  const char* supportCompany;  // named in the fatal report
  int exitStatus;              // on a normal and on an emergency end alike
};
extern ProgramIdentity gProgram;

// Stores "GROUP", "CURPROP" and "DATE" into chain.fle (opened afresh) and
// closes that second handle.
void saveHandOver();
// Closes the property file, the system file and the hand-over file.
void closeSharedFiles();
// The emergency end: a unit of work still open rolled back, a borrowed
// property given back (borrowed_property.h), saveHandOver,
// closeSharedFiles, every keyed file folded into itself (module files stay
// open until the process ends), the terminal restored, exit with
// gProgram.exitStatus.
[[noreturn]] void abortRun();

// Reports a keyed-file operation that failed where the program cannot go
// on: "Error in <step>[. <keyName> = <keyValue>]. Error = <status>" in
// reverse video on the message line, the call-support line on row 22, the
// cause in plain words below the message line (startup/fault_cause.h: a
// full disk, a full or damaged file, naming `file` when given), a wait for
// a key, then abortRun(). Never returns.
[[noreturn]] void reportFileError(std::string_view step, std::string_view keyName,
                                  std::string_view keyValue, kf::Status status,
                                  std::string_view file = {});

// The same report of the fault, its detail (when it has one) being the
// cause.
[[noreturn]] void reportFault(const FileFault& fault);

#endif  // STARTUP_RUN_END_H_
