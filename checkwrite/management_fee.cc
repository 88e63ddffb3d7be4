#include "checkwrite/management_fee.h"

#include <string>

#include "checkwrite/computed_check_steps.h"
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
constexpr char kIncomeClass = 'I';
constexpr std::string_view kFeeDescription = "Management Fee";

bool isNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The fee's product before its division: 128 bits, which the compilers
// give as an extension.
__extension__ typedef __int128 Wide;

// The most digits a percentage is read with, exactly: what 64 bits hold,
// and few enough places that the fee's divisor stays within 128 bits.
constexpr int kPercentDigits = 18;

// The percentage of the digits and points before the "%": its digits up to
// a second point, the places after the first. False when it has more
// digits than are read exactly.
bool readPercentage(std::string_view text, FeeTerms* terms) {
  bool afterPoint = false;
  int digits = 0;
  for (const char c : text) {
    if (c == '.') {
      if (afterPoint) break;
      afterPoint = true;
      continue;
    }
    if (++digits > kPercentDigits) return false;
    terms->percentDigits = terms->percentDigits * 10 + (c - '0');
    if (afterPoint) ++terms->percentPlaces;
  }
  return true;
}

// Adds the first amount of the current property's record of the account
// to the income, which must stay within the largest amount.
MaybeFault addFirstAmount(kf::KeyedFile& ledger, std::string_view account, Cents* sum) {
  Cents amount = 0;
  if (MaybeFault fault = tryAccountFirstAmount(ledger, account, &amount)) return fault;
  if (!centsInRange(*sum + amount)) {
    return FileFault{"locating account total", "Account", std::string(account), kAmountOutOfRange,
                     fileNameOf(ledger),
                     amountPassesLargestDetail("the income of " + gChain.currentProperty)};
  }
  *sum += amount;
  return std::nullopt;
}

// Without PM settings: every account of the chart from the lowest income
// digit of the ledger definition on, as long as the accounts are income.
MaybeFault addIncomeAccounts(kf::KeyedFile& ledger, Cents* sum) {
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

std::optional<FeeTerms> parseFeeTerms(std::string_view terms) {
  FeeTerms result;
  if (const std::size_t percent = terms.find('%'); percent != std::string_view::npos) {
    std::size_t start = percent;
    while (start > 0 && isNumberCharacter(terms[start - 1])) --start;
    if (!readPercentage(terms.substr(start, percent - start), &result)) return std::nullopt;
  }
  if (const std::size_t dollar = terms.find('$'); dollar != std::string_view::npos) {
    const std::optional<Cents> fixed = readCents(terms.substr(dollar + 1));
    if (!fixed) return std::nullopt;
    result.fixed = *fixed;
  }
  return result;
}

std::optional<Cents> feeOnIncome(Cents income, const FeeTerms& terms) {
  // income × digits / (100 × 10^places): below 10^15 × 10^18 over at most
  // 10^20, well inside 128 bits.
  Wide divisor = 100;
  for (int p = 0; p < terms.percentPlaces; ++p) divisor *= 10;
  const Wide product = static_cast<Wide>(income) * terms.percentDigits;
  Wide share = product / divisor;
  const Wide rest = product % divisor;
  if (2 * (rest < 0 ? -rest : rest) >= divisor) share += product < 0 ? -1 : 1;
  const Wide fee = share + terms.fixed;
  if (fee < -kMaxCents || fee > kMaxCents) return std::nullopt;
  return static_cast<Cents>(fee);
}

MaybeFault tryPropertyIncome(kf::KeyedFile& ledger, const PmAccounts& pm, Cents* income) {
  Cents sum = 0;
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

MaybeFault tryManagementFee(kf::KeyedFile& ledger, const PmAccounts& pm, std::string_view feeTerms,
                            std::string* fee) {
  Cents income = 0;
  if (MaybeFault fault = tryPropertyIncome(ledger, pm, &income)) return fault;
  const std::string& property = gChain.currentProperty;
  auto fault = [&](std::string detail) {
    return FileFault{"computing management fee", "Property", property, kAmountOutOfRange,
                     fileNameOf(gPropertyFile), std::move(detail)};
  };
  const std::optional<FeeTerms> terms = parseFeeTerms(feeTerms);
  if (!terms) return fault(unreadableAmountDetail("fee terms of " + property, feeTerms));
  const std::optional<Cents> cents = feeOnIncome(income, *terms);
  if (!cents) return fault(amountPassesLargestDetail("the management fee of " + property));
  *fee = centsToText(*cents);
  return std::nullopt;
}

std::string managementFee(const PmAccounts& pm) {
  const std::string record = propertyRecord(gChain.currentProperty);
  std::string fee;
  if (MaybeFault fault = tryManagementFee(gLedgerFile, pm,
                                          fieldAt(record, layout::property::kFeeTermsField), &fee)) {
    reportFault(*fault);
  }
  return fee;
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
