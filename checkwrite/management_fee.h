// The management fee: what the management company charges a property, as
// a percentage of the property's income and a fixed amount, and the checks
// that pay it for a list of properties, one line per property and nine
// lines to a check.
//
// The fee is charged on the first amount of the property's account records
// (the amount of the period): of the income accounts set under "PM1" to
// "PM9" when any of them is set, else of every income account of the chart.
#ifndef CHECKWRITE_MANAGEMENT_FEE_H_
#define CHECKWRITE_MANAGEMENT_FEE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// The accounts of the settings "PM1" to "PM9" that are set, in that order.
// Empty when none is: the fee is then charged on every income account.
using PmAccounts = std::vector<std::string>;
PmAccounts readPmAccounts();

// A property's fee terms (property field 31): the percentage is the number
// written directly before the first "%" (its digits and points; a blank
// between the number and the "%" leaves none), the fixed amount the number
// after the first "$"; each is 0 when its sign is not there.
struct FeeTerms {
  double percent = 0;
  double fixed = 0;
};
FeeTerms parseFeeTerms(std::string_view terms);

// income × percent / 100 + fixed, as two-decimal text.
std::string feeOnIncome(double income, const FeeTerms& terms);

// The income of the current property the fee is charged on, from `ledger`.
// Faults: "locating account total" (an account record the property lacks)
// and "locating ledger definition".
MaybeFault tryPropertyIncome(kf::KeyedFile& ledger, const PmAccounts& pm, double* income);

// The fee of the current property as two-decimal text: its income (from
// gLedgerFile) under the terms of its property record. Ends the run on a
// fault of tryPropertyIncome.
std::string managementFee(const PmAccounts& pm);

// A management fee check's property list holds up to this many ids.
inline constexpr int kFeeListSize = 50;

// Up to kFeeListSize property ids in id order (property index 1, ids only,
// no record read): from the first property, or after the id `after`.
std::vector<std::string> firstPropertyIds();
std::vector<std::string> propertyIdsAfter(std::string_view after);

// The properties a management fee check is written for: their ids, and in
// all-properties mode the list is the first kFeeListSize of the property
// file, taken again after its last id whenever it was full.
struct FeeProperties {
  bool allProperties = false;
  std::vector<std::string> ids;
};

// Writes a line for each property, in order, with the fee account, its
// name, the property's fee (computed with the property current), the
// description "Management Fee" and the property id. Before a tenth line
// would be added, and after the last property, completeCheck is called
// with the check's lines in gLines, its header fields (those in gFields
// when this was called) in gFields and the property current that was
// current when this was called; afterwards the lines are emptied and the
// header fields put back for the next check. A fault in the middle hands
// the user's property on (BorrowedProperty).
void buildFeeChecks(const FeeProperties& properties, std::string_view feeAccount,
                    const PmAccounts& pm, const std::function<void()>& completeCheck);

#endif  // CHECKWRITE_MANAGEMENT_FEE_H_
