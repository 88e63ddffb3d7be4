// The start-up warning of a file that is filling up. The format gives a
// file at most 32,767 nodes; a change that needs one more is refused, and
// the run ends there. Long before, at start-up, both programs name each
// file they work on that is past 90% of the limit, so the user can make
// room while there is time (fle compact, suite archive).
#ifndef STARTUP_NODE_LIMIT_H_
#define STARTUP_NODE_LIMIT_H_

#include <initializer_list>
#include <string>
#include <vector>

// The files to look at: chain.fle and system.fle, then, with a group, the
// group's file of each base name, where the data drive has them.
std::vector<std::string> startUpFilePaths(std::initializer_list<const char*> groupBaseNames);

// For each file that opens (with this process's other handles, if any) and
// is past 90% of the node limit: ">> transa.fle is 93% full: run fle
// compact on it" on the message line, the continue prompt and a key, then
// the message line cleared. A file that does not open is passed over: the
// run says so where it needs the file.
void warnOfFilesNearTheNodeLimit(const std::vector<std::string>& paths);

#endif  // STARTUP_NODE_LIMIT_H_
