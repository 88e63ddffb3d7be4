// Recovery: folding the logs of processes that ended without closing their
// files into those files, before one of them is opened again, and clearing
// away what an interrupted create left.
//
// A log belongs to the directory it lies in, and its slots name files of
// that directory by name (log.h), so a directory copied after a crash, log
// and all, recovers exactly as it would have in place. Before a log is
// written anywhere, each file it has changes for must fit it: the file
// holds a state that the log's committed groups can have left behind, as
// the engine writes a file only with what a flushed group holds and flushes
// every file before a new generation of the log begins. A file fits when
//
//   - its node count lies between the one the log recorded when it named
//     the file and the largest a committed group gave it;
//   - its 28 header bytes are those recorded then or those of a committed
//     group;
//   - every 512-byte sector of each node the groups change that the file
//     had then holds what a committed group replaced or wrote there. A
//     sector is written whole or not at all, so a torn block fits too.
//     (The nodes a group appended lay past the file's end, so no state of
//     the file is at stake there.)
//   - every node the groups change only in places (a change record, log.h)
//     comes out, with the file's bytes in the other places (zeros for a
//     node appended), as the last group left it: the checksums of its
//     sectors are those the group recorded.
//
// Another file put at the name, a copy of the file older or newer than
// every state the log knows, or a file that another program has changed in
// its header or in a node the log writes does not fit. (A change by
// another program that touches only nodes the log does not write, and
// leaves a header the log knows, cannot be told apart; such a change is
// kept beside the log's.)
//
// When every file of a log fits, its committed groups are written into the
// files and the log is removed. When one does not, nothing is written, the
// log is kept, and opening any file it has changes for is refused with
// kLogConflict, until the file that does not fit is put back or removed, or
// the log is removed by hand. A file the log names that is gone, or that
// was created just now at that name, is left out: there is nothing of it to
// bring up to date. A log of another format is kept, and refuses every file
// of its directory, since what it holds cannot be read.
#ifndef KEYEDFILE_RECOVERY_H_
#define KEYEDFILE_RECOVERY_H_

#include <string>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"

namespace kf {

// Removes the temporaries of new files (create_file.h) left in `dir` by
// ended processes, and looks at every commit log in `dir` except the ones
// named in `ownLogs`. A log whose lock can be taken belongs to an ended
// process: it is applied and removed when its files fit it, the files
// locked meanwhile. `opening` is the file being opened, called
// `openingName` in `dir` and locked by the caller; with `fresh` it was just
// created, and whatever a log holds for its name is dropped rather than
// written.
//
// Returns 0; kInUse when a log holding changes for `opening` cannot be
// folded now (another process holds it or one of its files); kLogConflict
// when one is kept because a file of it does not fit; or an I/O status.
// Logs that could not be folded are left as they are.
[[nodiscard]] Status recoverLogs(Env* env, const std::string& dir, File* opening,
                                 const std::string& openingName, bool fresh,
                                 const std::vector<std::string>& ownLogs);

// One log of an ended process as recovery would find it now.
struct StaleLog {
  std::string path;                // the log
  std::vector<std::string> files;  // paths of the files present it has changes for
  bool applicable = true;          // every one of them fits: the next open applies it
  bool otherFormat = false;        // a log of another format: it refuses every file
  std::string misfit;              // else the file that does not fit (the log, for one of
                                   // another format)
  std::string why;                 // and what does not fit, in words
};

// Every log of an ended process in `dir`, looked at as recovery would, in
// name order; logs that running processes hold are left out. Writes
// nothing and locks nothing but each log for the moment it is read.
[[nodiscard]] Status inspectLogs(Env* env, const std::string& dir, std::vector<StaleLog>* out);

// Whether `log` stands in the way of opening the file called `name` in its
// directory: it is kept, and has changes for that file or is of another
// format.
bool refusesFile(const StaleLog& log, const std::string& name);

// A line for people: "commit log LOG is kept: FILE: WHY".
std::string describeKeptLog(const StaleLog& log);

}  // namespace kf

#endif  // KEYEDFILE_RECOVERY_H_
