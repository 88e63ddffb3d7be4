#include "checkwrite/management_fee.h"

#include <string>

#include "checkwrite/special_check_steps.h"
#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "disburse/run_state.h"
#include "posting/posting.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/borrowed_property.h"
#include "startup/run_end.h"

namespace {

constexpr int kPmSettings = 9;  // "PM1" to "PM9"
constexpr int kAmountDecimals = 2;
constexpr char kIncomeClass = 'I';
constexpr std::string_view kFeeDescription = "Management Fee";

bool isNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Adds the first amount of the current property's record of the account.
MaybeFault addFirstAmount(kf::KeyedFile& ledger, std::string_view account, double* sum) {
  double amount = 0;
  if (MaybeFault fault = tryAccountFirstAmount(ledger, account, &amount)) return fault;
  *sum += amount;
  return std::nullopt;
}

// Without PM settings: every account of the chart from the lowest income
// digit of the ledger definition on, as long as the accounts are income.
MaybeFault addIncomeAccounts(kf::KeyedFile& ledger, double* sum) {
  char definition[layout::ledger::kDefinitionSize];
  kf::Status s = ledger.find(layout::ledger::kDefinitionIndex, "", layout::ledger::kDefinitionId,
                             definition, sizeof definition);
  if (s != kf::kOk) return FileFault{"locating ledger definition", "", "", s};
  const std::string lowerBound(
      fieldAt(std::string_view(definition, static_cast<std::size_t>(ledger.bytesRead())),
              layout::ledger::lowBoundField(layout::ledger::kIncomeClass)));

  for (s = kf::findAtOrAfter(ledger, layout::ledger::kChartIndex, lowerBound, 0, nullptr, 0);
       s == kf::kOk; s = ledger.next(layout::ledger::kChartIndex, nullptr, 0)) {
    const std::string account = ledger.currentKey();
    char accountClass = kNoClass;
    if (MaybeFault fault =
            tryAccountClass(ledger, account.empty() ? '\0' : account.front(), &accountClass)) {
      return fault;
    }
    if (accountClass != kIncomeClass) return std::nullopt;
    if (MaybeFault fault = addFirstAmount(ledger, account, sum)) return fault;
  }
  // The end of the chart ends the walk; a chart that cannot be read would
  // leave accounts out of the income.
  if (s != kf::kNotFound) return FileFault{"locating account total", "Account", lowerBound, s};
  return std::nullopt;
}

// Ids of property index 1 from the entry the positioning `s` reached on,
// at most kFeeListSize of them, passing over the id `skip`.
std::vector<std::string> collectIds(kf::Status s, std::string_view skip) {
  std::vector<std::string> ids;
  for (; s == kf::kOk && ids.size() < static_cast<std::size_t>(kFeeListSize);
       s = gPropertyFile.next(layout::property::kIndex, nullptr, 0)) {
    if (gPropertyFile.currentKey() != skip) ids.push_back(gPropertyFile.currentKey());
  }
  // A property file that cannot be read would leave properties out.
  if (isFileError(s)) {
    reportFileError("locating property", "", "", s, fileNameOf(gPropertyFile));
  }
  return ids;
}

}  // namespace

PmAccounts readPmAccounts() {
  PmAccounts pm;
  for (int n = 1; n <= kPmSettings; ++n) {
    std::string account;
    if (readAccountSetting("PM" + std::to_string(n), account)) pm.push_back(account);
  }
  return pm;
}

FeeTerms parseFeeTerms(std::string_view terms) {
  FeeTerms result;
  if (const std::size_t percent = terms.find('%'); percent != std::string_view::npos) {
    std::size_t start = percent;
    while (start > 0 && isNumberCharacter(terms[start - 1])) --start;
    result.percent = textToAmount(terms.substr(start, percent - start));
  }
  if (const std::size_t dollar = terms.find('$'); dollar != std::string_view::npos) {
    result.fixed = textToAmount(terms.substr(dollar + 1));
  }
  return result;
}

std::string feeOnIncome(double income, const FeeTerms& terms) {
  return amountToText(income * terms.percent / 100 + terms.fixed, kAmountDecimals);
}

MaybeFault tryPropertyIncome(kf::KeyedFile& ledger, const PmAccounts& pm, double* income) {
  double sum = 0;
  if (pm.empty()) {
    if (MaybeFault fault = addIncomeAccounts(ledger, &sum)) return fault;
  } else {
    for (const std::string& account : pm) {
      if (MaybeFault fault = addFirstAmount(ledger, account, &sum)) return fault;
    }
  }
  *income = sum;
  return std::nullopt;
}

std::string managementFee(const PmAccounts& pm) {
  double income = 0;
  if (MaybeFault fault = tryPropertyIncome(gLedgerFile, pm, &income)) reportFault(*fault);
  const std::string record = propertyRecord(gChain.currentProperty);
  return feeOnIncome(income, parseFeeTerms(fieldAt(record, layout::property::kFeeTermsField)));
}

std::vector<std::string> firstPropertyIds() {
  // No property id is empty, so nothing is passed over.
  return collectIds(gPropertyFile.first(layout::property::kIndex, nullptr, 0), {});
}

std::vector<std::string> propertyIdsAfter(std::string_view after) {
  return collectIds(
      kf::findAtOrAfter(gPropertyFile, layout::property::kIndex, after, 0, nullptr, 0), after);
}

void buildFeeChecks(const FeeProperties& properties, std::string_view feeAccount,
                    const PmAccounts& pm, const std::function<void()>& completeCheck) {
  const FieldTable header = gFields;
  const std::string account(feeAccount.substr(0, kLineAccountSize));
  std::string accountName;
  findAccountName(account, &accountName);

  BorrowedProperty borrowed;
  const std::string userProperty = gChain.currentProperty;
  auto finishCheck = [&] {
    borrowed.use(userProperty);
    completeCheck();
    gFields = header;
    gLines = LineTable{};
  };

  gLines = LineTable{};
  std::vector<std::string> ids = properties.ids;
  std::size_t next = 0;
  while (next < ids.size()) {
    const std::string id = ids[next++];
    if (gLines.count == kMaxCheckLines) finishCheck();
    borrowed.use(id);
    gLines.line[++gLines.count] = {account, accountName, managementFee(pm),
                                   std::string(kFeeDescription), id.substr(0, kLinePropertySize)};
    // The list holds 50 ids at a time: after the last of a full list come
    // the next 50 of the property file.
    const bool fullListDone =
        next == ids.size() && ids.size() == static_cast<std::size_t>(kFeeListSize);
    if (properties.allProperties && fullListDone) {
      ids = propertyIdsAfter(id);
      next = 0;
    }
  }
  finishCheck();
}
