// The data set a company description stands for: the hand-over file, the
// system file and every group's files, planned record by record. The
// description format is documented in demo/README.md.
#ifndef TOOLS_SUITE_COMPANY_PLAN_H_
#define TOOLS_SUITE_COMPANY_PLAN_H_

#include <string>
#include <string_view>

#include "tools/suite/data_set_plan.h"
#include "tools/suite/description_reader.h"

// Parses the JSON text of a description. False with a message in `problem`
// for malformed JSON and for an object that names a member twice.
bool parseDescription(std::string_view text, Json& description, std::string& problem);

// Plans the data set of the description; `today` (MMDDYY) is its current
// date unless the description gives one. False with the first problem of
// the description, naming the record and the field, in `problem`.
bool planDataSet(const Json& description, const std::string& today, DataSetPlan& plan,
                 std::string& problem);

#endif  // TOOLS_SUITE_COMPANY_PLAN_H_
