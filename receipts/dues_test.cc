// What a tenant owes, how a check is spread over it, the receipt's tests
// and the journal's totals in cents, the keys and the ledger defaults, as
// tables of cases.
#include "receipts/dues.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "receipts/ledger_defaults.h"
#include "receipts/receipt_keys.h"
#include "receipts/receipts_journal.h"
#include "receipts/receipts_test_support.h"
#include "records/numbers.h"
#include "records/tenant_layouts.h"

namespace ledger = layout::ledger;
namespace receipt = layout::receipt;

namespace receiptstest {
namespace {

// Item rates 40.00 and 120.00 (items 3 to 5 at 200.00), share basis 6000.
PropertyRates maple() {
  PropertyRates r;
  // Rates are whole cents and the index starts at 0, so item 2 is rate[1]. A tenant share of 1000
  // is charged 12000 x 1000 / 6000 = 2000 cents of it, the 20.00 seen in several cases below.
  r.rate[0] = 4000;
  r.rate[1] = 12000;
  r.rate[2] = r.rate[3] = r.rate[4] = 20000;
  r.shareBasis = Quantity{6000, 0};
  return r;
}

// The figures of ReceiptDues as two-decimal texts, for tables that read
// as the records do.
struct DuesTexts {
  const char* amountDue;
  const char* rentDue;
  const char* feesDue;
  const char* late;
  const char* balance;
  const char* itemsTotal;
  // Needs one text per charge item: expectDues indexes it up to kChargeItemCount without a bounds
  // check.
  std::vector<const char*> itemDue;
};

// The figures count only when there is no problem, so that is tested first. The checks are
// EXPECTs, so one wrong figure does not hide the others.
void expectDues(const ReceiptDues& d, const DuesTexts& e) {
  EXPECT_EQ(d.problem, std::nullopt);
  EXPECT_EQ(centsToText(d.amountDue), e.amountDue);
  EXPECT_EQ(centsToText(d.rentDue), e.rentDue);
  EXPECT_EQ(centsToText(d.feesDue), e.feesDue);
  EXPECT_EQ(centsToText(d.late), e.late);
  EXPECT_EQ(centsToText(d.balance), e.balance);
  EXPECT_EQ(centsToText(d.itemsTotal), e.itemsTotal);
  // The text is a separate member that computeDues fills from the total, so it is held to the same
  // expectation as the cents.
  EXPECT_EQ(d.itemsTotalText, e.itemsTotal);
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    EXPECT_EQ(centsToText(d.itemDue[i]), e.itemDue[i]) << i;
  }
}

// For cases without item dues. computeDues leaves the item figures at 0 when items are not in use,
// and these still print as "0.00", not as empty text.
const std::vector<const char*> kNoItemDues = {"0.00", "0.00", "0.00", "0.00", "0.00"};

TEST(ComputeDues, PendingChargesAndItems) {
  struct Case {
    const char* what;
    // Keys are field numbers of the tenant record: 26 base rent, 27 other fees, 31 balance, 41 the
    // pending flag, 43 late fee due, 45 rent due, 46 other fees due, 47 on the item dues, 52 on
    // the item charges, 57 the share.
    Fields tenant;
    bool itemsInUse;
    DuesTexts dues;
  };
  // Amounts already owed in fields 45 to 47 do not enter the amount due; only the balance does. In
  // the case with three kinds of item, the charges are 40.00, 20.00 and 12.5% of 200.00 = 25.00,
  // together 85.00. The amount due is 1000.00 + 85.00, while item 1 is due 5.00 + 40.00 = 45.00.
  // Past 2^31 cents, the rent due is 21474836.48 + 21474836.47 = 42949672.95, and field 45 is
  // again absent from the amount due.
  const Case cases[] = {
      {"charges pending: base rent and fees join the dues",
       {{41, "N"}, {26, "500.00"}, {27, "25.00"}, {31, "0.00"}, {45, "0.00"}},
       false,
       {"525.00", "500.00", "25.00", "0.00", "0.00", "0.00", kNoItemDues}},
      {"charges billed: balance and late fee only",
       {{41, "Y"}, {26, "875.00"}, {31, "895.00"}, {43, "35.00"}, {45, "875.00"}},
       false,
       {"930.00", "875.00", "0.00", "35.00", "895.00", "0.00", kNoItemDues}},
      {"an empty flag is not pending",
       {{26, "500.00"}, {31, "100.00"}},
       false,
       {"100.00", "0.00", "0.00", "0.00", "100.00", "0.00", kNoItemDues}},
      {"only the first character of the flag counts",
       {{41, "NY"}, {26, "300.00"}},
       false,
       {"300.00", "300.00", "0.00", "0.00", "0.00", "0.00", kNoItemDues}},
      {"a credit lowers the amount due",
       {{41, "N"}, {26, "1025.00"}, {27, "15.00"}, {31, "-150.00"}},
       false,
       {"890.00", "1025.00", "15.00", "0.00", "-150.00", "0.00", kNoItemDues}},
      {"items as an amount, a share and a percentage, pending",
       {{41, "N"},
        {26, "1000.00"},
        {47, "5.00"},
        {52, "40"},
        {53, "1/1"},
        {54, "12.5%"},
        {57, "1000"}},
       true,
       {"1085.00", "1000.00", "0.00", "0.00", "0.00", "85.00",
        {"45.00", "20.00", "25.00", "0.00", "0.00"}}},
      {"a share takes the shares whatever numbers the text holds",
       {{41, "N"}, {53, "3/7"}, {57, "3000"}},
       true,
       {"60.00", "0.00", "0.00", "0.00", "0.00", "60.00", {"0.00", "60.00", "0.00", "0.00", "0.00"}}},
      {"item charges billed: only the item dues",
       {{41, "Y"}, {31, "20.00"}, {47, "20.00"}, {52, "40"}},
       true,
       {"20.00", "0.00", "0.00", "0.00", "20.00", "40.00", {"20.00", "0.00", "0.00", "0.00", "0.00"}}},
      {"items not in use count nothing",
       {{41, "N"}, {26, "100.00"}, {47, "5.00"}, {52, "40"}},
       false,
       {"100.00", "100.00", "0.00", "0.00", "0.00", "0.00", kNoItemDues}},
      // Amounts past 2^31 cents (21,474,836.48), where a 32-bit reading
      // wraps, and cents that a sum of doubles would round away.
      {"a balance and dues past 2^31 cents",
       {{41, "N"},
        {26, "21474836.48"},
        {27, "0.01"},
        {31, "9999999999.99"},
        {43, "0.10"},
        {45, "21474836.47"}},
       false,
       {"10021474836.58", "42949672.95", "0.01", "0.10", "9999999999.99", "0.00", kNoItemDues}},
      {"the largest amount is still an amount due",
       {{41, "Y"}, {31, "9999999999999.98"}, {43, "0.01"}},
       false,
       {"9999999999999.99", "0.00", "0.00", "0.01", "9999999999999.98", "0.00", kNoItemDues}},
  };
  for (const Case& c : cases) {
    // Names the case in failures raised inside expectDues, whose own line is the same for each
    // case.
    SCOPED_TRACE(c.what);
    expectDues(computeDues(recordOf(c.tenant), c.itemsInUse, maple()), c.dues);
  }
}

// A stored amount that does not read exactly, or a figure that would pass
// the largest amount, is the problem: never a figure.
TEST(ComputeDues, AnAmountPastTheLargestIsTheProblem) {
  struct Case {
    const char* what;
    Fields tenant;
    // The whole message. A text that does not read is quoted after the tenant's name; a computed
    // figure past the limit gives the "would pass" wording without the figure.
    const char* problem;
  };
  // The sums are chosen to go over by one cent. In the rent case the amount due is only
  // 5000000000000.00 and passes, so it is the check on the rent due, 5000000000000.00 twice, that
  // reports. The last case needs the slash in field 53, since field 57 is read only for an item
  // charged as a share.
  const Case cases[] = {
      {"a balance with more digits than an amount holds",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {31, "10000000000000.00"}},
       "tenant ADAMS, AMY: 10000000000000.00 is more than an amount holds"},
      {"a rent due past 64 bits",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {45, "99999999999999999999"}},
       "tenant ADAMS, AMY: 99999999999999999999 is more than an amount holds"},
      {"an amount due past the largest amount",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {31, "9999999999999.99"}, {43, "0.01"}},
       "tenant ADAMS, AMY would pass the largest amount, 9999999999999.99"},
      {"a rent due past the largest once the charges are in",
       {{2, "ADAMS, AMY"}, {41, "N"}, {26, "5000000000000.00"}, {45, "5000000000000.00"}},
       "tenant ADAMS, AMY would pass the largest amount, 9999999999999.99"},
      {"an item charge past the largest amount",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {54, "200%"}},
       "tenant ADAMS, AMY would pass the largest amount, 9999999999999.99"},
      {"a share with more digits than a quantity holds",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {53, "1/1"}, {57, "1234567890123"}},
       "tenant ADAMS, AMY: 1234567890123 is more than an amount holds"},
  };
  PropertyRates rates = maple();
  // Item 3 at the largest rate makes "200%" twice the largest amount. chargeOf clamps that to one
  // cent past the limit before narrowing to Cents, so the check still sees it as too large. The
  // other cases leave field 54 empty, which charges nothing.
  rates.rate[2] = kMaxCents;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty optional never equals a text, so a case that reports no problem fails here as well.
    EXPECT_EQ(computeDues(recordOf(c.tenant), true, rates).problem, c.problem);
  }
}

TEST(ComputeDues, ItemChargesRoundToTheCent) {
  struct Case {
    const char* charge;
    const char* share;  // field 57
    Cents rate;
    Quantity basis;
    const char* expected;
  };
  // The quotient is cut toward zero, then moved one cent outward when twice the remainder reaches
  // the divisor. 12.5% of 20 cents is 2500 / 1000 = 2, remainder 500, so 3; 12.4% leaves 480 and
  // stays at 2. -10% of 1005 is -10050 / 100 = -100, remainder -50, so -101. Half of the largest
  // amount, 999999999999999 / 2, leaves 1 and rounds up to 500000000000000 cents.
  const Case cases[] = {
      {"12.5%", "", 20000, {6000, 0}, "25.00"},  // the percentage of the rate
      {"35", "", 20000, {6000, 0}, "35.00"},     // an amount as it is
      {"", "", 20000, {6000, 0}, "0.00"},        // nothing charged
      {"1/1", "1000", 12000, {6000, 0}, "20.00"},
      {"100%", "", 9000, {6000, 0}, "90.00"},
      // A third of 100.00 is 33.33; two thirds 66.67: half a cent and more
      // rounds up, less rounds down.
      {"1/3", "1000", 10000, {3000, 0}, "33.33"},
      {"2/3", "2000", 10000, {3000, 0}, "66.67"},
      {"12.5%", "", 20, {6000, 0}, "0.03"},  // 2.5 cents
      {"12.4%", "", 20, {6000, 0}, "0.02"},  // 2.48 cents
      {"-10%", "", 1005, {6000, 0}, "-1.01"},  // -1.005 rounds away from zero
      // Shares and bases with decimals count exactly.
      {"x/y", "12.5", 10000, {375, 1}, "33.33"},   // 12.5 of 37.5
      {"x/y", "0.333333", 100000, {1, 0}, "333.33"},
      {"8.375%", "", 123456789, {6000, 0}, "103395.06"},  // 103,395.0608...
      // A rate past 2^31 cents.
      {"50%", "", 3000000000, {6000, 0}, "15000000.00"},
      {"1/1", "1", kMaxCents, {2, 0}, "5000000000000.00"},
  };
  for (const Case& c : cases) {
    PropertyRates rates = maple();
    // Only item 1 is charged, so the total must equal its charge. The flag "Y" in field 41 keeps
    // the charge out of the dues, but it is still computed and shown.
    rates.rate[0] = c.rate;
    rates.shareBasis = c.basis;
    const ReceiptDues d =
        computeDues(recordOf({{41, "Y"}, {52, c.charge}, {57, c.share}}), true, rates);
    EXPECT_EQ(d.problem, std::nullopt) << c.charge;
    EXPECT_EQ(centsToText(d.itemCharge[0]), c.expected) << c.charge << " " << c.share;
    EXPECT_EQ(d.itemsTotalText, c.expected) << c.charge;
  }
  // A share of a property whose share basis was never set charges nothing,
  // rather than an infinite amount.
  PropertyRates noBasis = maple();
  // A default Quantity has digits 0, and itemCharge returns 0 for it before it would divide. The
  // charges are pending here, so a wrong charge would also show in the amount due.
  noBasis.shareBasis = Quantity{};
  const ReceiptDues d =
      computeDues(recordOf({{41, "N"}, {52, "1/1"}, {57, "1000"}}), true, noBasis);
  EXPECT_EQ(d.itemCharge[0], 0);
  EXPECT_EQ(d.amountDue, 0);
}

TEST(Quantities, ReadExactly) {
  struct Case {
    const char* text;
    std::optional<Quantity> expected;
  };
  // The point is dropped and its place kept in the scale: 12.5 is 125 with scale 1. The sign is
  // applied after the last digit, so "-0.25" keeps it although its integer part is 0. Twelve
  // digits before the point and six after make 18, which still fit in 64 bits.
  const Case cases[] = {
      {"6000", Quantity{6000, 0}},
      {"  12.5%", Quantity{125, 1}},
      {"-0.25", Quantity{-25, 2}},
      {"1.12345678", Quantity{1123456, 6}},  // digits past the sixth are passed over
      {"", Quantity{0, 0}},
      {"999999999999.999999", Quantity{999999999999999999, 6}},
      {"1000000000000", std::nullopt},  // thirteen digits before the point
  };
  for (const Case& c : cases) {
    const std::optional<Quantity> q = readQuantity(c.text);
    // Stops the test on a mismatch, so that inside the block below c.expected is known to hold a
    // value before it is dereferenced.
    ASSERT_EQ(q.has_value(), c.expected.has_value()) << c.text;
    if (q) {
      EXPECT_EQ(q->digits, c.expected->digits) << c.text;
      EXPECT_EQ(q->scale, c.expected->scale) << c.text;
    }
  }
}

// The rates of a property record, and the problem of one that does not
// read exactly.
TEST(PropertyRates, ReadFromTheRecord) {
  ExactAmounts amounts("property MAPLE");
  const PropertyRates r = propertyRates(
      recordOf({{19, "37.5"}, {33, "40.00"}, {34, "21474836.48"}, {37, "0.01"}}, 37), amounts);
  // Fields 35 and 36 are not given; an empty rate reads as 0 and is no problem.
  EXPECT_EQ(amounts.problem(), std::nullopt);
  EXPECT_EQ(r.rate[0], 4000);
  // 2^31 cents, one more than a signed 32-bit integer can hold.
  EXPECT_EQ(r.rate[1], 2147483648);
  EXPECT_EQ(r.rate[2], 0);
  EXPECT_EQ(r.rate[4], 1);
  EXPECT_EQ(r.shareBasis.digits, 375);
  EXPECT_EQ(r.shareBasis.scale, 1);

  // A collector of its own, so that the problem expected below can come only from this record. The
  // words given here start the message.
  ExactAmounts bad("property MAPLE");
  (void)propertyRates(recordOf({{33, "10000000000000"}}, 37), bad);
  EXPECT_EQ(bad.problem(), "property MAPLE: 10000000000000 is more than an amount holds");
}

TEST(DefaultBreakdown, CreditFirstThenTheCheckInOrder) {
  struct Case {
    const char* what;
    Fields tenant;
    const char* check;
    // C, D, E and items K to O.
    std::vector<const char*> lines;
    // In whole cents, unlike the texts above: what is left of the check once the dues are paid.
    Cents unassigned;  // receiptDifference afterwards
  };
  // In the first case the credit of 100.00 covers the rent of 80.00 and 20.00 of the fees. The
  // check of 50.00 pays the other 30.00 and the late fee of 10.00, and 10.00 stays unassigned. In
  // the last case 20.00 of credit is left after the rent, so item 1 takes 20.00 of the check and
  // item 2 the remaining 20.00.
  const Case cases[] = {
      {"a credit pays the rent first, the check the rest",
       {{41, "Y"}, {31, "-100.00"}, {45, "80.00"}, {46, "50.00"}, {43, "10.00"}},
       "50.00",
       {"0.00", "30.00", "10.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
       1000},
      {"the check runs out: later dues get what is left",
       {{41, "N"}, {26, "950.00"}, {27, "25.00"}, {43, "35.00"}},
       "960.00",
       {"950.00", "10.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
       0},
      {"a check larger than the dues leaves the excess on no line",
       {{41, "Y"}, {31, "100.00"}, {45, "100.00"}},
       "150.00",
       {"100.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
       5000},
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
    r.set(receipt::kCheckAmountField, c.check);
    // Lines F to J are filled beforehand, so that finding them empty afterwards proves that
    // defaultBreakdown cleared them.
    for (int field = receipt::kAdvanceRentField; field <= receipt::kOtherAmountField; ++field) {
      r.set(field, "9");
    }
    defaultBreakdown(r, dues);
    // The order of the lines on the receipt, not the order of payment: the late fee is entry 6,
    // yet it is paid after the items in 15 to 19.
    const int fields[] = {4, 5, 6, 15, 16, 17, 18, 19};
    for (size_t i = 0; i < std::size(fields); ++i) {
      EXPECT_EQ(r.text(fields[i]), c.lines[i]) << "field " << fields[i];
    }
    for (int field = receipt::kAdvanceRentField; field <= receipt::kOtherAmountField; ++field) {
      EXPECT_EQ(r.text(field), "") << "field " << field << " is emptied";
    }
    // Reads back the texts just written, so it also shows that the lines and the rest add up to
    // the check.
    EXPECT_EQ(receiptDifference(r), c.unassigned);
  }
}

TEST(ReceiptTests, DifferenceAndShortfallInCents) {
  FieldTable r = receiptOf({{3, "100.00"},
                            {4, "60.10"},
                            {7, "19.90"},
                            {10, "10.00"},
                            {11, "4090"},
                            {12, "5.00"},
                            {15, "4.99"}});
  // 60.10 + 19.90 + 10.00 + 5.00 + 4.99 is 99.99, one cent short of the check. Entry 11 holds an
  // account number; counted as money it would put the difference thousands below 0.
  EXPECT_EQ(receiptDifference(r), 1) << "the J account is not an amount";
  r.set(16, "0.01");
  EXPECT_EQ(receiptDifference(r), 0) << "sums that should cancel do";

  // Lines past 2^31 cents and cents that doubles would lose beside them.
  FieldTable big = receiptOf(
      {{3, "99999999.9"}, {4, "33333333.33"}, {5, "33333333.33"}, {7, "33333333.23"}, {15, "0.01"}});
  // The check is typed with one decimal and must read as 99999999.90, which is what the four lines
  // add up to.
  EXPECT_EQ(receiptDifference(big), 0);
  big.set(15, "0.02");
  EXPECT_EQ(receiptDifference(big), -1);

  // paymentShortfall and amountDueText use only the amount due, so the other figures can stay at
  // 0.
  ReceiptDues dues;
  dues.amountDue = 10000;
  FieldTable paid = receiptOf({{3, "99.99"}});
  EXPECT_EQ(paymentShortfall(dues, paid), 1) << "a cent short is an underpayment";
  paid.set(3, "100.00");
  EXPECT_EQ(paymentShortfall(dues, paid), 0);
  paid.set(3, "120.00");
  EXPECT_EQ(paymentShortfall(dues, paid), -2000);
  // The largest amount, 9999999999999.99 in cents; the result is far beyond 32 bits.
  dues.amountDue = 999999999999999;
  paid.set(3, "99999999.99");
  EXPECT_EQ(paymentShortfall(dues, paid), 999990000000000);

  dues.amountDue = 10000;
  EXPECT_EQ(amountDueText(dues), "100.00");
  dues.amountDue = 0;
  EXPECT_EQ(amountDueText(dues), "0.00");
  dues.amountDue = -4000;
  EXPECT_EQ(amountDueText(dues), "0.00") << "a credit offers nothing";
  dues.amountDue = 2147483648;
  EXPECT_EQ(amountDueText(dues), "21474836.48");
}

// The journal's totals add every line exactly, past 2^31 cents and on to
// where a sum of doubles would lose cents.
TEST(JournalTotals, ExactInCents) {
  JournalTotals totals;
  const FieldTable widest = receiptOf({{3, "999999.99"}, {4, "999999.98"}, {12, "0.01"}});
  constexpr int kReceipts = 4000;
  for (int i = 0; i < kReceipts; ++i) totals.add(widest);
  // One cent on top of a total of nearly four billion, where lost precision would show. Entry 19
  // is the fifth item, kFirstItemField + 4.
  totals.add(receiptOf({{3, "0.01"}, {19, "0.01"}}));
  EXPECT_EQ(centsToText(totals.byField[receipt::kCheckAmountField]), "3999999960.01");
  EXPECT_EQ(centsToText(totals.byField[receipt::kRentField]), "3999999920.00");
  EXPECT_EQ(centsToText(totals.byField[receipt::kOtherAmountField]), "40.00");
  EXPECT_EQ(centsToText(totals.byField[receipt::kFirstItemField + 4]), "0.01");
  EXPECT_EQ(totals.byField[receipt::kLateFeeField], 0);
}

TEST(ReceiptKeys, NameTenantAndReceiptKeys) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // A key has nine characters: the part before the comma, cut or padded to eight, then the first
  // letter after the comma and blank. Without such a letter, the first nine characters are kept
  // and padded.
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
  // The property part is exactly ten characters, so a longer name is cut and the name key starts
  // at the same place in each key.
  EXPECT_EQ(tenantKey("PROPERTY1234", "SMITH, JOHN"), "PROPERTY12SMITH   J");
  EXPECT_EQ(receiptKey("MAPLE", "SMITH, JOHN", "1001"), "MAPLE     SMITH   J1001");

  struct PropertyCase {
    const char* key;
    const char* property;
    bool of;
  };
  // The whole ten-character part has to match, not just a prefix: MAPLEWOOD is not MAPLE. A key
  // that ends right after the property name still counts as its own.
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
  // The expected result of readLedgerDefaults. itemsInUse is expected separately, because it is
  // set even when the read fails on an account.
  bool found;
  bool itemsInUse;
};

void store(kf::KeyedFile& f, int index, const char* key, const char* text) {
  const std::string data = packTexts({text});
  // A failed ASSERT leaves only this helper; the calling test goes on with the entry missing.
  ASSERT_EQ(f.store(index, key, 0, data.data(), static_cast<int>(data.size())), kf::kOk);
}

TEST(LedgerDefaults, EveryDefaultAndTheNamedItemsAccounts) {
  const std::vector<std::pair<const char*, const char*>> basics = {
      {"CASH", "1010"}, {"RENT", "4010"},  {"FEE", "4020"}, {"LATE", "4030"},
      {"LAST", "2050"}, {"CLEAN", "2060"}, {"SEC", "2070"}};
  // Both helpers work on a copy, so the cases cannot affect one another through the basic
  // settings.
  auto with = [&](std::vector<std::pair<const char*, const char*>> more) {
    auto all = basics;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  auto without = [&](const char* key) {
    auto all = basics;
    // Compared as string_view, since == on two char pointers would compare addresses, not the
    // texts.
    std::erase_if(all, [&](const auto& s) { return std::string_view(s.first) == key; });
    return all;
  };
  const auto allMulti = with(
      {{"MULTI1", "4040"}, {"MULTI2", "4050"}, {"MULTI3", ""}, {"MULTI4", ""}, {"MULTI5", ""}});
  // A setting stored with empty text differs from one that is missing. With items in use, MULTI3
  // to MULTI5 may be empty as long as they have no name, but the last case fails because MULTI5 is
  // not stored at all, though no item 5 is named.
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
    // A new environment for each case, so no settings carry over. It is declared before the file
    // that points to it and therefore outlives it.
    kf::FaultEnv env;
    kf::KeyedFile ledger(&env);
    ASSERT_EQ(ledger.create("/d/ledgera.fle"), kf::kOk);
    for (const auto& [key, account] : c.settings) {
      // The local variable hides the namespace alias of the same name, but before :: only
      // namespaces and types are looked up, so this still finds the layout constant.
      store(ledger, ledger::kSettingIndex, key, account);
    }
    for (const auto& [key, name] : c.names) store(ledger, ledger::kItemNameIndex, key, name);
    LedgerDefaults d;
    EXPECT_EQ(readLedgerDefaults(ledger, &d), c.found);
    // Checked whether or not the read succeeds: two of the failing cases still expect items to be
    // in use.
    EXPECT_EQ(d.itemsInUse, c.itemsInUse);
    if (c.found) {
      EXPECT_EQ(d.cash, "1010");
      EXPECT_EQ(d.sec, "2070");
    }
    // Only one case reaches this block, and its names and accounts are written out here. A further
    // case with items in use that succeeds would have to share them.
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
