// suite export DIR [--group LETTER] [--format journal|csv|balance]
//                  [--from DATE] [--to DATE] [--property ID] [--output FILE]
//
// Writes the transactions of a group of the data set in DIR as an
// accounting journal, as CSV or as a trial balance (export_writers.h), to
// the standard output or to FILE. Reads the files exclusively, as the
// programs do, and changes none of them.
#ifndef TOOLS_SUITE_EXPORT_COMMAND_H_
#define TOOLS_SUITE_EXPORT_COMMAND_H_

#include <ostream>
#include <string>
#include <vector>

// Exit statuses of suite export.
inline constexpr int kExported = 0;
inline constexpr int kNotExported = 1;  // a file refused or unreadable: nothing written
inline constexpr int kWrongCommand = 2;
inline constexpr int kExportedWithProblems = 3;  // written; the problems named on err

// The arguments after "export". Writes the export to out (or to the file
// of --output) and every message to err; returns the exit status.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

#endif  // TOOLS_SUITE_EXPORT_COMMAND_H_
