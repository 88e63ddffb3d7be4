// Why a file could not be used, in plain words for the line below a message
// (console/screen.h, kCauseRow): what happened to which file, and what the
// user can do about it. The messages themselves keep their own text; the
// cause only adds to them.
#ifndef STARTUP_FAULT_CAUSE_H_
#define STARTUP_FAULT_CAUSE_H_

#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// The cause of a fault for the line below the fatal report: its detail
// when it has one, else what its status means for its file (">> transa.fle
// is full: run fle compact on it"). Empty when the status says nothing
// more than the report (a missing entry).
std::string faultCause(const FileFault& fault);

// What a status means for the file named `file` (empty: "a file"), as
// above; empty for a status that is an answer rather than a failure.
std::string statusCause(kf::Status status, std::string_view file);

// Why the keyed file at `path` did not open with `status`: in use by
// another program, damaged, no permission to change it, a commit log
// beside it that does not fit it (which file, which log, in one line of
// the last row; fle check on the file prints the whole account), or what
// else the system says. Empty when the file is simply not there, which
// the message that names it already says.
std::string openFailureCause(kf::Status status, const std::string& path);

#endif  // STARTUP_FAULT_CAUSE_H_
