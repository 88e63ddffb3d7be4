// Reading a group's books for suite export: the system file for the data
// drive and the group, then the group's property, ledger and transaction
// files. Every file is opened exclusively, as the programs open them, and
// only read. The group's files are open together while they are read, so
// no program can change one of them in between, and all are closed before
// anything is written.
#ifndef TOOLS_SUITE_EXPORT_FILES_H_
#define TOOLS_SUITE_EXPORT_FILES_H_

#include <string>
#include <vector>

#include "tools/suite/export_books.h"

// A path of the data set as seen from here: a relative one is taken from
// the data directory `dir`.
std::string inDirectory(const std::string& dir, const std::string& path);

// The transaction files of a group, oldest first, as paths from the data
// directory `dir`: the archive that suite archive moved earlier
// transactions into (archive_files.h), when there is one, then the live
// "trans" file. Everything after this reads the records of each file
// listed, one file after the other.
std::vector<std::string> transactionFilePaths(const std::string& dir, const std::string& drive,
                                              char group);

// Reads the books of the group (0: the group of the hand-over file) in the
// data directory `dir`. Fills `books` and `paths` (every file read, as
// paths that name them from here). False with a message for the user when
// a file cannot be opened (a file in use by another program among them) or
// read, when the group is not in the system file, or when the ledger has no
// definition of its account classes.
bool readBooks(const std::string& dir, char group, Books& books, std::vector<std::string>& paths,
               std::string& problem);

#endif  // TOOLS_SUITE_EXPORT_FILES_H_
