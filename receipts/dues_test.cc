// What a tenant owes, how a check is spread over it, the cent rule, the
// keys and the ledger defaults, as tables of cases.
#include "receipts/dues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "receipts/ledger_defaults.h"
#include "receipts/receipt_keys.h"
#include "receipts/receipts_test_support.h"
#include "records/numbers.h"

namespace receiptstest {
namespace {

// Item rates 40.00 and 120.00 (items 3 to 5 at 200.00), share basis 6000.
PropertyRates maple() {
  PropertyRates r;
  r.rate[0] = 40;
  r.rate[1] = 120;
  r.rate[2] = r.rate[3] = r.rate[4] = 200;
  r.shareBasis = 6000;
  return r;
}

TEST(ComputeDues, PendingChargesAndItems) {
  struct Case {
    const char* what;
    Fields tenant;
    bool itemsInUse;
    double amountDue, rentDue, feesDue, late, balance, itemsTotal;
    std::vector<double> itemDue;
  };
  const Case cases[] = {
      {"charges pending: base rent and fees join the dues",
       {{41, "N"}, {26, "500.00"}, {27, "25.00"}, {31, "0.00"}, {45, "0.00"}},
       false,
       525,
       500,
       25,
       0,
       0,
       0,
       {0, 0, 0, 0, 0}},
      {"charges billed: balance and late fee only",
       {{41, "Y"}, {26, "875.00"}, {31, "895.00"}, {43, "35.00"}, {45, "875.00"}},
       false,
       930,
       875,
       0,
       35,
       895,
       0,
       {0, 0, 0, 0, 0}},
      {"an empty flag is not pending",
       {{26, "500.00"}, {31, "100.00"}},
       false,
       100,
       0,
       0,
       0,
       100,
       0,
       {0, 0, 0, 0, 0}},
      {"only the first character of the flag counts",
       {{41, "NY"}, {26, "300.00"}},
       false,
       300,
       300,
       0,
       0,
       0,
       0,
       {0, 0, 0, 0, 0}},
      {"a credit lowers the amount due",
       {{41, "N"}, {26, "1025.00"}, {27, "15.00"}, {31, "-150.00"}},
       false,
       890,
       1025,
       15,
       0,
       -150,
       0,
       {0, 0, 0, 0, 0}},
      {"items as an amount, a share and a percentage, pending",
       {{41, "N"},
        {26, "1000.00"},
        {47, "5.00"},
        {52, "40"},
        {53, "1/1"},
        {54, "12.5%"},
        {57, "1000"}},
       true,
       1085,
       1000,
       0,
       0,
       0,
       85,
       {45, 20, 25, 0, 0}},
      {"a share takes the shares whatever numbers the text holds",
       {{41, "N"}, {53, "3/7"}, {57, "3000"}},
       true,
       60,
       0,
       0,
       0,
       0,
       60,
       {0, 60, 0, 0, 0}},
      {"item charges billed: only the item dues",
       {{41, "Y"}, {31, "20.00"}, {47, "20.00"}, {52, "40"}},
       true,
       20,
       0,
       0,
       0,
       20,
       40,
       {20, 0, 0, 0, 0}},
      {"items not in use count nothing",
       {{41, "N"}, {26, "100.00"}, {47, "5.00"}, {52, "40"}},
       false,
       100,
       100,
       0,
       0,
       0,
       0,
       {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiptDues d = computeDues(recordOf(c.tenant), c.itemsInUse, maple());
    EXPECT_DOUBLE_EQ(d.amountDue, c.amountDue);
    EXPECT_DOUBLE_EQ(d.rentDue, c.rentDue);
    EXPECT_DOUBLE_EQ(d.feesDue, c.feesDue);
    EXPECT_DOUBLE_EQ(d.late, c.late);
    EXPECT_DOUBLE_EQ(d.balance, c.balance);
    EXPECT_DOUBLE_EQ(d.itemsTotal, c.itemsTotal);
    for (int i = 0; i < kItemCount; ++i) EXPECT_DOUBLE_EQ(d.itemDue[i], c.itemDue[i]) << i;
  }
}

TEST(ComputeDues, ItemChargeTexts) {
  struct Case {
    const char* charge;
    double rate;
    double expected;
  };
  const Case cases[] = {
      {"12.5%", 200, 25},  // the percentage of the rate
      {"35", 200, 35},     // an amount as it is
      {"", 200, 0},        // nothing charged
      {"1/1", 120, 20},    // the tenant's 1000 of the property's 6000
      {"100%", 90, 90},
  };
  for (const Case& c : cases) {
    PropertyRates rates = maple();
    rates.rate[0] = c.rate;
    const ReceiptDues d =
        computeDues(recordOf({{41, "Y"}, {52, c.charge}, {57, "1000"}}), true, rates);
    EXPECT_DOUBLE_EQ(d.itemCharge[0], c.expected) << c.charge;
    EXPECT_EQ(d.itemsTotalText, amountToText(c.expected, 2)) << c.charge;
  }
  // A share of a property whose share basis was never set charges nothing,
  // rather than an infinite amount.
  PropertyRates noBasis = maple();
  noBasis.shareBasis = 0;
  const ReceiptDues d =
      computeDues(recordOf({{41, "N"}, {52, "1/1"}, {57, "1000"}}), true, noBasis);
  EXPECT_EQ(d.itemCharge[0], 0);
  EXPECT_EQ(d.amountDue, 0);
}

TEST(DefaultBreakdown, CreditFirstThenTheCheckInOrder) {
  struct Case {
    const char* what;
    Fields tenant;
    const char* check;
    // C, D, E and items K to O.
    std::vector<const char*> lines;
    double unassigned;  // receiptDifference afterwards
  };
  const Case cases[] = {
      {"a credit pays the rent first, the check the rest",
       {{41, "Y"}, {31, "-100.00"}, {45, "80.00"}, {46, "50.00"}, {43, "10.00"}},
       "50.00",
       {"0.00", "30.00", "10.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
       10},
      {"the check runs out: later dues get what is left",
       {{41, "N"}, {26, "950.00"}, {27, "25.00"}, {43, "35.00"}},
       "960.00",
       {"950.00", "10.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
       0},
      {"a check larger than the dues leaves the excess on no line",
       {{41, "Y"}, {31, "100.00"}, {45, "100.00"}},
       "150.00",
       {"100.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
       50},
      {"items in order after rent and fees, the late fee last",
       {{41, "N"}, {26, "500.00"}, {43, "20.00"}, {52, "40"}, {53, "1/1"}, {57, "1000"}},
       "550.00",
       {"500.00", "0.00", "0.00", "40.00", "10.00", "0.00", "0.00", "0.00"},
       0},
      {"a credit larger than everything pays it all",
       {{41, "N"}, {26, "100.00"}, {31, "-500.00"}, {43, "5.00"}, {52, "40"}},
       "0.00",
       {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
       0},
      {"the credit runs out inside an item",
       {{41, "N"}, {26, "100.00"}, {31, "-120.00"}, {52, "40"}, {53, "1/1"}, {57, "1000"}},
       "40.00",
       {"0.00", "0.00", "0.00", "20.00", "20.00", "0.00", "0.00", "0.00"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReceiptDues dues = computeDues(recordOf(c.tenant), true, maple());
    FieldTable r;
    r.set(kReceiptCheckAmount, c.check);
    for (int field = kReceiptAdvanceRent; field <= kReceiptOtherAmount; ++field) r.set(field, "9");
    defaultBreakdown(r, dues);
    const int fields[] = {4, 5, 6, 15, 16, 17, 18, 19};
    for (size_t i = 0; i < std::size(fields); ++i) {
      EXPECT_EQ(r.text(fields[i]), c.lines[i]) << "field " << fields[i];
    }
    for (int field = kReceiptAdvanceRent; field <= kReceiptOtherAmount; ++field) {
      EXPECT_EQ(r.text(field), "") << "field " << field << " is emptied";
    }
    EXPECT_DOUBLE_EQ(receiptDifference(r), c.unassigned);
  }
}

TEST(ZeroWithinCent, TheThresholdIsTheDoubleBelowACent) {
  EXPECT_EQ(kCentThreshold, std::nextafter(0.01, 0.0));
  struct Case {
    double amount;
    double expected;
  };
  const Case cases[] = {
      {0.005, 0},     {-0.0099, 0}, {0.01, 0.01},
      {-0.01, -0.01}, {0, 0},       {kCentThreshold, kCentThreshold},
      {12.5, 12.5},
  };
  for (const Case& c : cases) EXPECT_EQ(zeroWithinCent(c.amount), c.expected) << c.amount;
}

TEST(ReceiptTests, DifferenceAndShortfallAfterTheCentRule) {
  FieldTable r = receiptOf({{3, "100.00"},
                            {4, "60.10"},
                            {7, "19.90"},
                            {10, "10.00"},
                            {11, "4090"},
                            {12, "5.00"},
                            {15, "4.99"}});
  EXPECT_NEAR(receiptDifference(r), 0.01, 1e-9) << "the J account is not an amount";
  r.set(16, "0.01");
  EXPECT_EQ(receiptDifference(r), 0) << "sums that should cancel do";

  ReceiptDues dues;
  dues.amountDue = 100;
  FieldTable paid = receiptOf({{3, "99.99"}});
  EXPECT_GT(paymentShortfall(dues, paid), kCentThreshold) << "a cent short is an underpayment";
  paid.set(3, "100.00");
  EXPECT_EQ(paymentShortfall(dues, paid), 0);
  paid.set(3, "120.00");
  EXPECT_DOUBLE_EQ(paymentShortfall(dues, paid), -20);

  EXPECT_EQ(amountDueText(dues), "100.00");
  dues.amountDue = 0;
  EXPECT_EQ(amountDueText(dues), "0.00");
  dues.amountDue = -40;
  EXPECT_EQ(amountDueText(dues), "0.00") << "a credit offers nothing";
}

TEST(ReceiptKeys, NameTenantAndReceiptKeys) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"SMITH, JOHN", "SMITH   J"},
      {"ABERNATHY-JONES, MARY", "ABERNATHM"},  // comma at 15: first nine, ninth replaced
      {"CHER", "CHER     "},
      {"DOE, ", "DOE      "},
      {"DOE,", "DOE      "},
      {"LONGERNAME", "LONGERNAM"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameKey(c.name), c.expected) << c.name;
  EXPECT_EQ(tenantKey("MAPLE", "SMITH, JOHN"), "MAPLE     SMITH   J");
  EXPECT_EQ(tenantKey("PROPERTY1234", "SMITH, JOHN"), "PROPERTY12SMITH   J");
  EXPECT_EQ(receiptKey("MAPLE", "SMITH, JOHN", "1001"), "MAPLE     SMITH   J1001");

  struct PropertyCase {
    const char* key;
    const char* property;
    bool of;
  };
  const PropertyCase owners[] = {
      {"MAPLE     SMITH   J", "MAPLE", true},
      {"MAPLEWOOD SMITH   J", "MAPLE", false},
      {"MAPLE", "MAPLE", true},
      {"PROPERTY12SMITH   J", "PROPERTY12", true},
      {"OAK       SMITH   J", "MAPLE", false},
  };
  for (const PropertyCase& c : owners) {
    EXPECT_EQ(keyIsOfProperty(c.key, c.property), c.of) << c.key << " / " << c.property;
  }
}

// The ledger's settings and item names as a case gives them.
struct LedgerCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> settings;  // index 11
  std::vector<std::pair<const char*, const char*>> names;     // index 12
  bool found;
  bool itemsInUse;
};

void store(kf::KeyedFile& f, int index, const char* key, const char* text) {
  const std::string data = packTexts({text});
  ASSERT_EQ(f.store(index, key, 0, data.data(), static_cast<int>(data.size())), kf::kOk);
}

TEST(LedgerDefaults, EveryDefaultAndTheNamedItemsAccounts) {
  const std::vector<std::pair<const char*, const char*>> basics = {
      {"CASH", "1010"}, {"RENT", "4010"},  {"FEE", "4020"}, {"LATE", "4030"},
      {"LAST", "2050"}, {"CLEAN", "2060"}, {"SEC", "2070"}};
  auto with = [&](std::vector<std::pair<const char*, const char*>> more) {
    auto all = basics;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  auto without = [&](const char* key) {
    auto all = basics;
    std::erase_if(all, [&](const auto& s) { return std::string_view(s.first) == key; });
    return all;
  };
  const auto allMulti = with(
      {{"MULTI1", "4040"}, {"MULTI2", "4050"}, {"MULTI3", ""}, {"MULTI4", ""}, {"MULTI5", ""}});
  const LedgerCase cases[] = {
      {"no item names: the MULTI settings are not needed", basics, {}, true, false},
      {"a missing default", without("CLEAN"), {}, false, false},
      {"named items with their accounts",
       allMulti,
       {{"MULTI1", "Parking"}, {"MULTI2", "Storage"}},
       true,
       true},
      {"a named item without its account",
       with({{"MULTI1", "4040"},
             {"MULTI2", "4050"},
             {"MULTI3", ""},
             {"MULTI4", ""},
             {"MULTI5", ""}}),
       {{"MULTI1", "Parking"}, {"MULTI3", "Laundry"}},
       false,
       true},
      {"items in use and a MULTI setting missing",
       with({{"MULTI1", "4040"}, {"MULTI2", "4050"}, {"MULTI3", ""}, {"MULTI4", ""}}),
       {{"MULTI2", "Storage"}},
       false,
       true},
  };
  for (const LedgerCase& c : cases) {
    SCOPED_TRACE(c.what);
    kf::FaultEnv env;
    kf::KeyedFile ledger(&env);
    ASSERT_EQ(ledger.create("/d/ledgera.fle"), kf::kOk);
    for (const auto& [key, account] : c.settings) store(ledger, kLedgerSettingsIndex, key, account);
    for (const auto& [key, name] : c.names) store(ledger, kLedgerItemNameIndex, key, name);
    LedgerDefaults d;
    EXPECT_EQ(readLedgerDefaults(ledger, &d), c.found);
    EXPECT_EQ(d.itemsInUse, c.itemsInUse);
    if (c.found) {
      EXPECT_EQ(d.cash, "1010");
      EXPECT_EQ(d.sec, "2070");
    }
    if (c.found && c.itemsInUse) {
      EXPECT_EQ(d.items[0].name, "Parking");
      EXPECT_EQ(d.items[1].account, "4050");
      EXPECT_FALSE(d.items[2].named());
    }
    ledger.close();
    kf::dropAllFiles(&env);
  }
}

}  // namespace
}  // namespace receiptstest
