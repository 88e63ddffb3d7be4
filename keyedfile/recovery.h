// Recovery: folding the logs of processes that ended without closing their
// files into those files, before one of them is opened again, and clearing
// away what an interrupted create left.
#ifndef KEYEDFILE_RECOVERY_H_
#define KEYEDFILE_RECOVERY_H_

#include <string>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"

namespace kf {

// Removes the temporaries of new files (create_file.h) left in `dir` by
// ended processes, and looks at every commit log in `dir` except the ones
// named in `ownLogs`.
// A log whose lock can be taken belongs to an ended process: its committed
// groups are written into their files, which are locked meanwhile, and the
// log is removed. A file named in a log is written only when the file at
// that name still has the device and inode the log recorded. `opening` is
// the file being opened (locked by the caller, identity `openingId`); with
// `fresh` it was just created, and whatever a log holds for its identity is
// dropped rather than written.
//
// Returns 0, or kInUse when a log holding changes for `opening` cannot be
// folded now (another process holds it or one of its files), or an I/O
// status; logs that could not be folded are left as they are.
[[nodiscard]] Status recoverLogs(Env* env, const std::string& dir, File* opening,
                                 const FileId& openingId, bool fresh,
                                 const std::vector<std::string>& ownLogs);

}  // namespace kf

#endif  // KEYEDFILE_RECOVERY_H_
