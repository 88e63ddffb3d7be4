// What the main menu reads and writes: the hand-over file chain.fle and the
// system file system.fle of the current directory. Each is opened for one
// use and closed again, because a module opens them for itself (and for
// itself alone) while it runs.
#ifndef TOOLS_SUITE_LAUNCHER_FILES_H_
#define TOOLS_SUITE_LAUNCHER_FILES_H_

#include <string>
#include <vector>

#include "records/layouts.h"

// The hand-over entries "GROUP", "CURPROP" and "DATE".
struct HandOver {
  std::string group;     // one letter; empty when the entry is missing
  std::string property;  // property id
  std::string date;      // MMDDYY
};

// One group record of the system file.
struct GroupRecord {
  char letter = 0;
  std::string name;  // field 1
  char type = 0;     // first character of field 2: R, C, M, other Commercial
};

inline constexpr const char* kHandOverFile = layout::chain::kFileName;
inline constexpr const char* kSystemFile = layout::system::kFileName;

// Reads the three entries (exact keys; a missing one stays empty). False
// with a message when chain.fle cannot be opened.
bool readHandOver(HandOver& handOver, std::string& problem);
// Stores the three entries (add or replace). False with a message when
// chain.fle cannot be opened or an entry not stored.
bool writeHandOver(const HandOver& handOver, std::string& problem);

// The group records in letter order and the "DRIVE" setting (empty when
// there is none). When loadTerminal is set, also loads the terminal
// definition from the file. False with a message when system.fle cannot be
// opened or read.
bool readSystem(std::vector<GroupRecord>& groups, std::string& drive, bool loadTerminal,
                std::string& problem);

// The first property id of the group's property file on the drive, or
// empty when the file has none or cannot be opened.
std::string firstPropertyOf(const std::string& drive, char groupLetter);

// "Residential", "Condominium", "Mini-Storage" or "Commercial" for a type
// letter; empty for 0.
std::string propertyTypeText(char type);

#endif  // TOOLS_SUITE_LAUNCHER_FILES_H_
