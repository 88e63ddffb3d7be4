// suite archive DIR --before MMDDYY [--group LETTER]
//
// For the group given, or every group of the system file in DIR, moves
// the transactions and the vendor and tenant check history entries dated
// before that day into the archive file beside each history file
// (archive_files.h), then compacts each file it moved records out of and
// its archive (keyedfile/compact.h), so that the nodes the moved records
// took are free for new ones. Every file is opened exclusively, as the
// programs open them: nothing runs while a program of the suite has one of
// them open. A run that stops midway leaves every record whole in one file
// or the other; running it again finishes the work.
#ifndef TOOLS_SUITE_ARCHIVE_COMMAND_H_
#define TOOLS_SUITE_ARCHIVE_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

// Exit statuses of suite archive.
inline constexpr int kArchived = 0;
inline constexpr int kNotArchived = 1;  // a file refused or a step failed: see err
inline constexpr int kWrongArchiveCommand = 2;

// The arguments after "archive". Reports each file on out and every
// problem on err; returns the exit status.
int runArchive(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

#endif  // TOOLS_SUITE_ARCHIVE_COMMAND_H_
