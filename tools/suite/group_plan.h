// The files of one group of a company description: properties, ledger,
// vendors, owners, tenants, the checks file with its counter and the empty
// journals and histories.
#ifndef TOOLS_SUITE_GROUP_PLAN_H_
#define TOOLS_SUITE_GROUP_PLAN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "tools/suite/data_set_plan.h"
#include "tools/suite/description_reader.h"

// What the system and hand-over files need to know of a group.
struct GroupSummary {
  char letter = 0;
  std::string record;  // the group record of the system file
  std::vector<std::string> propertyIds;
};

struct GroupContext {
  std::string drive;                       // data drive, empty for the data directory
  std::string date;                        // the data set's current date, MMDDYY
  const Json* management = nullptr;        // the company-wide management payee, if given
  const Json* company = nullptr;           // the description, for what groups share
};

// Reads the group object, entry `position` (from 0) of the description's
// groups, and adds its files to the plan. Returns reader.ok().
bool planGroup(DescriptionReader& reader, const Json& group, std::size_t position,
               const GroupContext& context, DataSetPlan& plan, GroupSummary& summary);

#endif  // TOOLS_SUITE_GROUP_PLAN_H_
