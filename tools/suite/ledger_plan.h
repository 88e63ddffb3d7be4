// The ledger file of a group: the ledger definition (index 10), the chart
// of accounts (index 1), the account settings (index 11), the charge item
// names (index 12) and one property account record per property and
// account (index 2).
#ifndef TOOLS_SUITE_LEDGER_PLAN_H_
#define TOOLS_SUITE_LEDGER_PLAN_H_

#include <string>
#include <utility>
#include <vector>

#include "tools/suite/data_set_plan.h"
#include "tools/suite/description_reader.h"

struct LedgerChart {
  std::string bounds;  // the ten class bound characters, A low/high, L, Q, I, E
  int digits = 0;      // ledgerDigits
  std::vector<std::pair<std::string, std::string>> accounts;  // number, name; in order given

  // True when the number is an account of the chart.
  bool has(const std::string& number) const;
};

// Reads "ledger" (digits and class bounds) and "accounts" of the group and
// adds the definition and the chart to `entries`.
bool planChart(DescriptionReader& reader, const Json& group, LedgerChart& chart,
               std::vector<PlannedEntry>& entries);

// Reads "settings" and "items" of the group and adds their entries.
bool planSettings(DescriptionReader& reader, const Json& group, const LedgerChart& chart,
                  std::vector<PlannedEntry>& entries);

// Reads the "balances" of a property ({"1010": 1500, "4010": {"period":
// 700, "balance": 4200}}) and adds an account record for every account of
// the chart, dated `date`.
bool planAccountRecords(DescriptionReader& reader, const Json& property,
                        const std::string& propertyId, const LedgerChart& chart,
                        const std::string& date, std::vector<PlannedEntry>& entries);

#endif  // TOOLS_SUITE_LEDGER_PLAN_H_
