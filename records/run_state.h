// The run state both programs keep for the whole run, read by every screen
// and posting: the current date, property and group handed over from module
// to module (the chain state) and the three shared files each program keeps
// open. With the field table (gFields, records.h), which is defined here as
// well, this is all the global state the layers below the modules share;
// each module's own state is in its run_state.h (disburse/, receipts/), the
// console's is the terminal definition and the printer of a running report.
#ifndef RECORDS_RUN_STATE_H_
#define RECORDS_RUN_STATE_H_

#include <cstdint>
#include <string>

#include "keyedfile/keyed_file.h"

enum class PropertyType { kNone, kResidential, kCondominium, kMiniStorage, kCommercial };

// The name shown in the header: "Residential", "Condominium", "Mini-Storage",
// "Commercial", or empty for kNone.
const char* propertyTypeName(PropertyType type);

// The property type of a group record's type letter (the first character of
// its field 2): R, C and M, and Commercial for any other letter.
PropertyType propertyTypeOf(char letter);

struct ChainState {
  std::string currentDate;      // MMDDYY, empty before it is read
  std::string currentProperty;  // property id, at most 20 characters
  char groupLetter = 'n';       // 'n' means no group
  PropertyType propertyType = PropertyType::kNone;
  std::string dataDrive;  // empty: the current directory
  std::int16_t ledgerDigits = 0;
};

// One instance per run.
extern ChainState gChain;

// The hand-over file chain.fle, the system file system.fle (both in the
// current directory) and the group's property file, open for the run.
extern kf::KeyedFile gChainFile;
extern kf::KeyedFile gSystemFile;
extern kf::KeyedFile gPropertyFile;

#endif  // RECORDS_RUN_STATE_H_
