// Writing a planned data set into a data directory, all or nothing: every
// file is built in a temporary folder inside the directory and moved into
// place only when all of them were written; a failure leaves the directory
// as it was.
#ifndef TOOLS_SUITE_DATA_SET_FILES_H_
#define TOOLS_SUITE_DATA_SET_FILES_H_

#include <string>

#include "tools/suite/data_set_plan.h"

// The first file of a data set that the directory already holds: a file of
// the plan, or any group file ("tenantb.fle", ...) beside it. Empty when
// there is none (also when the directory does not exist).
std::string existingDataFile(const std::string& dir, const DataSetPlan& plan);

// Creates the directory if needed and writes the plan's files into it.
// Refuses, changing nothing, when existingDataFile finds a file. False with
// a message in `problem` on any failure, after taking back everything it
// made (the directory too, when it made it and it is empty).
bool writeDataSet(const std::string& dir, const DataSetPlan& plan, std::string& problem);

#endif  // TOOLS_SUITE_DATA_SET_FILES_H_
