// The commands of fle, the keyed-file tool. Each takes its arguments, writes
// its results to out and its complaints to err, and returns the exit status.
#ifndef TOOLS_FLE_COMMANDS_H_
#define TOOLS_FLE_COMMANDS_H_

#include <ostream>
#include <string>

namespace fle {

// Exit statuses of check.
inline constexpr int kSound = 0;
inline constexpr int kDamaged = 1;
inline constexpr int kUnreadable = 2;

// Structure check: every problem with its node number, every warning (what
// departs from the layout without making the file less usable, as stray
// bytes in a spare node), and the commit logs beside the file that hold
// changes for it. kSound, warnings or not; kDamaged, also for a sound file
// that a kept commit log refuses (recovery.h); or kUnreadable when the file
// cannot be read as a keyed file at all.
int runCheck(const std::string& path, std::ostream& out, std::ostream& err);
// Every entry in order, one line each: index, key, record id and the data
// as its zero-terminated fields, non-printable bytes escaped. 0 or 1.
int runDump(const std::string& path, std::ostream& out, std::ostream& err);
// Every entry in order as the JSON form of record_json.h. 0 or 1.
int runDumpJson(const std::string& path, std::ostream& out, std::ostream& err);
// Adds the entries of the JSON file to an existing file in the order
// given, stopping at the first malformed entry, malformed JSON or refused
// add and keeping what was added before it. A file that does not exist is
// made whole of all the entries, or, after any such problem, not at all.
// 0 or 1.
int runLoad(const std::string& path, const std::string& jsonPath, std::ostream& out,
            std::ostream& err);
// Rewrites the file with every leaf as full as the format allows, keeping
// every entry (keyedfile/compact.h), and tells the nodes before and after.
// Refuses a file in use or damaged. 0 or 1.
int runCompact(const std::string& path, std::ostream& out, std::ostream& err);
// Header values, node count, height, entries per index, how full the
// leaves are and how much of the node limit the file takes. 0 or 1.
int runStat(const std::string& path, std::ostream& out, std::ostream& err);

// The whole tool: "fle check|compact|dump [--json]|load|stat FILE
// [RECORDS.json]".
// A wrong command line prints the usage and returns 2.
int fleMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace fle

#endif  // TOOLS_FLE_COMMANDS_H_
