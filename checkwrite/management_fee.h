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

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"
#include "records/numbers.h"

// The accounts of the settings "PM1" to "PM9" that are set, in that order.
// Empty when none is: the fee is then charged on every income account.
using PmAccounts = std::vector<std::string>;
PmAccounts readPmAccounts();

// A property's fee terms (property field 31): the percentage is the number
// written directly before the first "%" (its digits and points; a blank
// between the number and the "%" leaves none), the fixed amount the number
// after the first "$"; each is 0 when its sign is not there. Both are held
// exactly: the percentage as its digits and the places after its point
// (4.5% is 45 with one place), the fixed amount in cents.
struct FeeTerms {
  std::int64_t percentDigits = 0;
  int percentPlaces = 0;
  Cents fixed = 0;
};
// Empty when a number of the terms holds more than it may: a percentage of
// more than 18 digits, a fixed amount past the largest amount.
std::optional<FeeTerms> parseFeeTerms(std::string_view terms);

// income × percent / 100, rounded half away from zero to the cent, + fixed.
// Empty when the fee would pass the largest amount.
std::optional<Cents> feeOnIncome(Cents income, const FeeTerms& terms);

// The income of the current property the fee is charged on, from `ledger`,
// added in cents. Faults: "locating account total" (an account record the
// property lacks, an amount that does not read, an income that would pass
// the largest amount: kAmountOutOfRange) and "locating ledger definition".
MaybeFault tryPropertyIncome(kf::KeyedFile& ledger, const PmAccounts& pm, Cents* income);

// The fee of the current property under the terms `feeTerms` (its property
// record's field 31), as two-decimal text, from its income in `ledger`.
// Faults: those of tryPropertyIncome, and "computing management fee" with
// the property (kAmountOutOfRange: terms whose numbers do not read, or a
// fee that would pass the largest amount). No figure is ever guessed.
MaybeFault tryManagementFee(kf::KeyedFile& ledger, const PmAccounts& pm, std::string_view feeTerms,
                            std::string* fee);

// tryManagementFee on gLedgerFile with the terms of the current property's
// record. Ends the run through the fatal report on a fault.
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
