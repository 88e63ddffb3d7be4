// The management fee on ledger and property files of the simulated disk:
// the fee terms, the income a fee is charged on with and without PM
// settings, and the checks of nine lines over a list of properties and
// over all properties of a file that holds more than fifty.
#include "checkwrite/management_fee.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/run_state.h"
#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "posting/posting_keys.h"
#include "records/file_fault.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"

namespace {

using kf::kOk;

constexpr char kUserProperty[] = "OAKS";

// Assets 1, liabilities 2, equity 3, income 4, expenses 5 to 9.
const std::string kDefinition = packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "9", "4"});

// The fee of terms on an income (cents), or "out of range" when the terms
// or the fee hold more than they may.
std::string feeText(std::string_view terms, Cents income) {
  const std::optional<FeeTerms> parsed = parseFeeTerms(terms);
  if (!parsed) return "terms out of range";
  const std::optional<Cents> fee = feeOnIncome(income, *parsed);
  return fee ? centsToText(*fee) : "fee out of range";
}

TEST(FeeTerms, ThePercentageBeforeTheSignAndTheAmountAfterTheDollar) {
  struct Case {
    const char* terms;
    Cents income;
    const char* fee;
  } cases[] = {
      {"5%", 1200'00, "60.00"},
      {"5% + $25", 1200'00, "85.00"},
      {"$100", 1200'00, "100.00"},
      {"", 1200'00, "0.00"},
      {"monthly", 1200'00, "0.00"},  // neither sign
      {"5 %", 1200'00, "0.00"},      // a blank before the "%": no percentage
      {"5 % + $25", 1200'00, "25.00"},
      {"$25 + 5%", 1200'00, "85.00"},  // either order
      {"4.5%", 2000'00, "90.00"},
      {"2%+$10", 4000'00, "90.00"},
      {"$50.00", 0, "50.00"},
      {"6%", 333'33, "20.00"},                      // 19.9998, rounded once, to the cent
      {"10% of rent, 2% of fees", 1000'00, "100.00"},  // the first "%" counts
      {"5%", -400'00, "-20.00"},
      {"1.2.5%", 1000'00, "12.00"},  // the number ends at its second point
      // A fee of half a cent rounds away from zero; in doubles 50.025 and
      // 100.005 lie just below the half and came out a cent short.
      {"5%", 1000'50, "50.03"},
      {"10%", 1000'05, "100.01"},
      {"5%", -1000'50, "-50.03"},
      {"0.00000000000000001%", 999'999'999'999'999, "0.00"},  // 18 digits
      {"0.000000000000000001%", 100, "terms out of range"},    // 19
      {"000000000000000000000000005%", 100, "terms out of range"},
      // The largest income at 100% is the largest fee; anything more is
      // no figure at all.
      {"100%", 999'999'999'999'999, "9999999999999.99"},
      {"100% + $0.01", 999'999'999'999'999, "fee out of range"},
      {"200%", 999'999'999'999'999, "fee out of range"},
      {"$99999999999999999", 0, "terms out of range"},
      {"1234567890123456789%", 100, "terms out of range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(feeText(c.terms, c.income), c.fee) << "\"" << c.terms << "\" on " << c.income;
  }
}

// A property: its fee terms and the first and second amount of each of
// its account records.
struct Property {
  std::string id;
  std::string terms;
  std::map<std::string, std::pair<std::string, std::string>> accounts;
};

// The ledger and property files of the group as the run keeps them open
// (gLedgerFile, gPropertyFile), on a simulated disk.
class FeeTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentProperty = kUserProperty;
    gChain.currentDate = "031526";
    ASSERT_EQ(gLedgerFile.create("/d/ledgera.fle"), kOk);
    ASSERT_EQ(gPropertyFile.create("/d/proprtya.fle"), kOk);
    put(gLedgerFile, 10, "", 1, kDefinition);
    for (const auto& [account, name] :
         std::map<std::string, std::string>{{"1010", "CASH IN BANK"},
                                            {"3010", "OWNER WITHDRAWALS"},
                                            {"4010", "RENT INCOME"},
                                            {"4020", "OTHER FEES"},
                                            {"4030", "LATE FEES"},
                                            {"6010", "MANAGEMENT FEES"}}) {
      put(gLedgerFile, 1, account, 0, packTexts({account, name}));
    }
  }
  void TearDown() override {
    gLedgerFile.close();
    gPropertyFile.close();
    kf::closeAllFiles();
  }

  static void put(kf::KeyedFile& file, int index, const std::string& key, std::int32_t id,
                  const std::string& data) {
    ASSERT_EQ(file.add(index, key, id, data.data(), static_cast<int>(data.size())), kOk)
        << "index " << index << " key \"" << key << "\"";
  }

  static void addProperty(const Property& p) {
    std::vector<std::string> fields(37);
    fields[0] = p.id;
    fields[30] = p.terms;
    std::string record;
    for (const std::string& f : fields) record += packTexts({f});
    put(gPropertyFile, 1, p.id, 0, record);
    for (const auto& [account, amounts] : p.accounts) {
      put(gLedgerFile, 2, accountKey(p.id, account), 0,
          packTexts({amounts.first, amounts.second, "0.00", "010126"}));
    }
  }

  static void setting(const std::string& name, const std::string& account) {
    put(gLedgerFile, 11, name, 0, packTexts({account}));
  }

  kf::FaultEnv env_;
  kf::ScopedDefaultEnv scoped_{&env_};
};

const std::map<std::string, std::pair<std::string, std::string>> kOaksAccounts = {
    {"1010", {"5000.00", "5000.00"}},  {"3010", {"0.00", "0.00"}},
    {"4010", {"1200.00", "14400.00"}}, {"4020", {"300.00", "3600.00"}},
    {"4030", {"45.50", "200.00"}},     {"6010", {"75.00", "900.00"}},
};

TEST_F(FeeTest, IncomeOfThePmAccountsOrOfEveryIncomeAccount) {
  addProperty({kUserProperty, "5%", kOaksAccounts});
  struct Case {
    const char* name;
    PmAccounts pm;
    Cents income;
  } cases[] = {
      {"PM1 alone: its first amount", {"4010"}, 1200'00},
      {"two PM settings", {"4010", "4030"}, 1245'50},
      {"without PM settings: the first amounts of 4010, 4020, 4030", {}, 1545'50},
  };
  for (const Case& c : cases) {
    Cents income = -1;
    EXPECT_FALSE(tryPropertyIncome(gLedgerFile, c.pm, &income)) << c.name;
    EXPECT_EQ(income, c.income) << c.name;
  }
}

// Incomes past what doubles hold to the cent add up exactly; an income or
// a fee past the largest amount, or an amount that does not read, ends
// the computation with a fault that names it, never with a figure.
TEST_F(FeeTest, LargeIncomesAreExactAndThoseBeyondTheLargestAreFaults) {
  addProperty({kUserProperty, "10%",
               {{"4010", {"7000000000000.01", "0.00"}},
                {"4020", {"2999999999999.98", "0.00"}},
                {"4030", {"0.01", "0.00"}}}});
  Cents income = 0;
  ASSERT_FALSE(tryPropertyIncome(gLedgerFile, {"4010", "4020"}, &income));
  EXPECT_EQ(income, 999'999'999'999'999);
  std::string fee;
  ASSERT_FALSE(tryManagementFee(gLedgerFile, {"4010", "4020"}, "10% + $0.01", &fee));
  EXPECT_EQ(fee, "1000000000000.01");  // 999,999,999,999.9999, rounded, and the cent

  struct Case {
    const char* name;
    PmAccounts pm;
    const char* terms;
    const char* step;
    const char* key;
    const char* detail;
  } cases[] = {
      {"an income past the largest amount", {"4010", "4020", "4030"}, "10%",
       "locating account total", "4030",
       "the income of OAKS would pass the largest amount, 9999999999999.99"},
      {"a fee past the largest amount", {"4010", "4020"}, "100% + $1", "computing management fee",
       kUserProperty, "the management fee of OAKS would pass the largest amount, 9999999999999.99"},
      {"a fixed amount that does not read", {"4030"}, "$12345678901234567", "computing management fee",
       kUserProperty, "fee terms of OAKS: $12345678901234567 is more than an amount holds"},
  };
  for (const Case& c : cases) {
    fee = "untouched";
    const MaybeFault fault = tryManagementFee(gLedgerFile, c.pm, c.terms, &fee);
    ASSERT_TRUE(fault) << c.name;
    EXPECT_EQ(fault->status, kAmountOutOfRange) << c.name;
    EXPECT_EQ(fault->step, c.step) << c.name;
    EXPECT_EQ(fault->keyValue, c.key) << c.name;
    EXPECT_EQ(fault->detail, c.detail) << c.name;
    EXPECT_EQ(fee, "untouched") << c.name;
  }
}

TEST_F(FeeTest, ReadPmAccountsTakesTheSettingsThatAreThere) {
  EXPECT_TRUE(readPmAccounts().empty());
  setting("PM1", "4010");
  setting("PM3", "4030");
  setting("PM10", "4020");  // not one of PM1 to PM9
  setting("PM", "4020");
  EXPECT_EQ(readPmAccounts(), (PmAccounts{"4010", "4030"}));
}

TEST_F(FeeTest, AMissingAccountRecordOrDefinitionIsAFault) {
  auto accounts = kOaksAccounts;
  accounts.erase("4020");
  addProperty({kUserProperty, "5%", accounts});
  struct Case {
    const char* name;
    PmAccounts pm;
    const char* step;
    const char* key;
  } cases[] = {
      {"an income account of the chart", {}, "locating account total", "4020"},
      {"a PM account", {"4010", "4020"}, "locating account total", "4020"},
      {"a PM account outside the chart", {"4090"}, "locating account total", "4090"},
  };
  for (const Case& c : cases) {
    Cents income = -1;
    const MaybeFault fault = tryPropertyIncome(gLedgerFile, c.pm, &income);
    ASSERT_TRUE(fault) << c.name;
    EXPECT_EQ(fault->step, c.step) << c.name;
    EXPECT_EQ(fault->keyName, "Account") << c.name;
    EXPECT_EQ(fault->keyValue, c.key) << c.name;
    EXPECT_EQ(income, -1) << c.name;
  }

  ASSERT_EQ(gLedgerFile.deleteEntry(10, "", 1), kOk);
  Cents income = -1;
  const MaybeFault fault = tryPropertyIncome(gLedgerFile, {}, &income);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->step, "locating ledger definition");
}

TEST_F(FeeTest, TheFeeOfTheCurrentPropertyUnderItsTerms) {
  addProperty({kUserProperty, "5% + $25", kOaksAccounts});
  addProperty({"PINES", "$100", kOaksAccounts});
  setting("PM1", "4010");
  EXPECT_EQ(managementFee(readPmAccounts()), "85.00");
  gChain.currentProperty = "PINES";
  EXPECT_EQ(managementFee(readPmAccounts()), "100.00");
}

// ---------------------------------------------------------------------------
// Checks over several properties.

// What a completed check held when it was handed on.
struct CompletedCheck {
  std::string currentProperty;
  std::string payee;
  std::vector<std::string> properties;
  std::vector<std::string> amounts;
  bool linesAsWritten = true;  // fee account, its name and the description
};

class FeeChecksTest : public FeeTest {
 protected:
  // Properties A001, A002, ... with the fixed fee of their number, "$n",
  // and an income account record each; the user's property, after them in
  // id order, too.
  void addNumberedProperties(int count) {
    addProperty({kUserProperty, "1%", {{"4010", {"100.00", "100.00"}}}});
    for (int n = 1; n <= count; ++n) {
      addProperty({id(n), "$" + std::to_string(n), {{"4010", {"100.00", "100.00"}}}});
    }
    setting("PM1", "4010");
  }
  static std::string id(int n) {
    std::string digits = std::to_string(n);
    return "A" + std::string(3 - digits.size(), '0') + digits;
  }

  // Runs the checks over the properties with a completion that records
  // each check and then, as a real one does, changes the working copy.
  std::vector<CompletedCheck> build(const FeeProperties& properties) {
    gFields.clear();
    gFields.set(kCheckPayeeName, "BRIGHTWATER MGMT");
    std::vector<CompletedCheck> checks;
    buildFeeChecks(properties, "6010", readPmAccounts(), [&] {
      CompletedCheck c{gChain.currentProperty, std::string(gFields.text(kCheckPayeeName)), {}, {}};
      for (int n = 1; n <= gLines.count; ++n) {
        const DistributionLine& line = gLines.line[n];
        c.properties.push_back(line.property);
        c.amounts.push_back(line.amount);
        c.linesAsWritten = c.linesAsWritten && line.account == "6010" &&
                           line.accountName == "MANAGEMENT FEES" &&
                           line.description == "Management Fee";
      }
      checks.push_back(c);
      gFields.set(kCheckPayeeName, "");
      gFields.set(kCheckDueDate, "040126");
    });
    EXPECT_EQ(gChain.currentProperty, kUserProperty) << "the user's property given back";
    return checks;
  }

  // Every property of the checks, in order, and what each check was
  // handed with.
  void expectChecks(const std::vector<CompletedCheck>& checks, int properties,
                    const std::vector<int>& lineCounts) {
    std::vector<int> counts;
    std::vector<std::string> listed, want;
    for (const CompletedCheck& c : checks) {
      counts.push_back(static_cast<int>(c.properties.size()));
      EXPECT_EQ(c.currentProperty, kUserProperty);
      EXPECT_EQ(c.payee, "BRIGHTWATER MGMT");
      EXPECT_TRUE(c.linesAsWritten);
      for (std::size_t i = 0; i < c.properties.size(); ++i) {
        listed.push_back(c.properties[i] + " " + c.amounts[i]);
      }
    }
    for (int n = 1; n <= properties; ++n) want.push_back(id(n) + " " + std::to_string(n) + ".00");
    EXPECT_EQ(counts, lineCounts);
    EXPECT_EQ(listed, want);
  }
};

TEST_F(FeeChecksTest, TwelvePropertiesGiveChecksOfNineAndThreeLines) {
  addNumberedProperties(12);
  FeeProperties chosen;
  for (int n = 1; n <= 12; ++n) chosen.ids.push_back(id(n));
  expectChecks(build(chosen), 12, {9, 3});
}

TEST_F(FeeChecksTest, NinePropertiesGiveOneCheck) {
  addNumberedProperties(9);
  FeeProperties chosen;
  for (int n = 1; n <= 9; ++n) chosen.ids.push_back(id(n));
  expectChecks(build(chosen), 9, {9});
}

TEST_F(FeeChecksTest, AllPropertiesPastFiftyEachGetTheirLine) {
  // 120 properties and the user's: the list is taken again after the 50th
  // and the 100th, and OAKS, after A120 in id order, comes last.
  addNumberedProperties(120);
  FeeProperties all{true, firstPropertyIds()};
  ASSERT_EQ(all.ids.size(), 50u);
  const std::vector<CompletedCheck> checks = build(all);
  ASSERT_EQ(checks.size(), 14u);
  ASSERT_EQ(checks.back().properties.size(), 4u);
  EXPECT_EQ(checks.back().properties.back(), kUserProperty);
  EXPECT_EQ(checks.back().amounts.back(), "1.00");  // 1% of 100.00
  std::vector<CompletedCheck> numbered = checks;
  numbered.back().properties.pop_back();
  numbered.back().amounts.pop_back();
  std::vector<int> counts(13, 9);
  counts.push_back(3);
  expectChecks(numbered, 120, counts);
}

TEST_F(FeeChecksTest, AllOfExactlyFiftyPropertiesListsEachOnce) {
  addNumberedProperties(49);  // and OAKS: 50
  const std::vector<CompletedCheck> checks = build({true, firstPropertyIds()});
  int lines = 0;
  for (const CompletedCheck& c : checks) lines += static_cast<int>(c.properties.size());
  EXPECT_EQ(lines, 50);
  EXPECT_EQ(checks.size(), 6u);
}

TEST_F(FeeChecksTest, PropertyIdsAfterAnIdFollowInIdOrder) {
  addNumberedProperties(3);
  EXPECT_EQ(propertyIdsAfter("A001"), (std::vector<std::string>{"A002", "A003", "OAKS"}));
  EXPECT_EQ(propertyIdsAfter("A0015"), (std::vector<std::string>{"A002", "A003", "OAKS"}));
  EXPECT_EQ(propertyIdsAfter("OAKS"), (std::vector<std::string>{}));
}

}  // namespace
