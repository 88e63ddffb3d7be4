// Posting returned (NSF) tenant checks: how one reversal changes the tenant
// record (the worked reversals, as a table), a receipt and its reversal
// together, what a batch writes to the ledger, the transactions and the
// check history, a power cut at every I/O of a two-check batch, and the
// history's answer whether a returned check was ever received.
#include "receipts/nsf_posting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "posting/posting.h"
#include "receipts/dues.h"
#include "receipts/posting_test_books.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_posting.h"
#include "receipts/receipts_test_support.h"
#include "receipts/returned_check.h"
#include "records/tenant_layouts.h"

namespace receipt = layout::receipt;

namespace receiptstest {
namespace {

// A returned check as the NSF entry screen leaves it: only the lines typed.
FieldTable checkOf(const Fields& fields) {
  FieldTable check;
  for (const auto& [field, text] : fields) check.set(field, text);
  return check;
}

TEST(TenantAfterNsf, TheWorkedReversals) {
  struct Case {
    const char* what;
    Fields tenant;
    Fields check;
    Fields changed;  // every field that changes, with its new text
  };
  const Fields base = {{20, ""},       {22, "300.00"},  {23, "010126"}, {24, "950.00"},
                       {25, "100.00"}, {30, "1500.00"}, {31, "0.00"},   {41, "Y"},
                       {43, "0.00"},   {44, "2500.00"}, {45, "0.00"},   {46, "0.00"},
                       {47, "0.00"},   {48, "0.00"}};
  const Case cases[] = {
      {"500.00 posted all on rent",
       base,
       {{3, "500.00"}, {4, "500.00"}},
       {{20, "1"}, {31, "500.00"}, {45, "500.00"}, {44, "2000.00"}, {30, "1000.00"}}},
      {"a security deposit: held less, dated today",
       base,
       {{3, "200.00"}, {10, "200.00"}},
       {{20, "1"}, {22, "100.00"}, {23, kToday}, {44, "2300.00"}}},
      {"a late fee is due again",
       base,
       {{3, "25.00"}, {6, "25.00"}},
       {{20, "1"}, {43, "25.00"}, {44, "2475.00"}}},
      {"advance rent raises the balance and no due",
       base,
       {{3, "90.00"}, {7, "90.00"}},
       {{20, "1"}, {31, "90.00"}, {44, "2410.00"}}},
      {"the J amount changes no tenant field",
       base,
       {{3, "40.00"}, {11, "4090"}, {12, "40.00"}},
       {{20, "1"}, {44, "2460.00"}}},
      {"other fees and an item are due again",
       base,
       {{3, "65.00"}, {5, "25.00"}, {15, "40.00"}},
       {{20, "1"}, {31, "65.00"}, {46, "25.00"}, {47, "40.00"}, {44, "2435.00"}, {30, "1435.00"}}},
      {"last month's rent and the cleaning deposit held less",
       base,
       {{3, "300.00"}, {8, "200.00"}, {9, "100.00"}},
       {{20, "1"}, {24, "750.00"}, {25, "0.00"}, {44, "2200.00"}}},
      {"a second returned check, charges still pending",
       [&] {
         Fields t = base;
         t[20] = "1";
         t[41] = "NX";
         return t;
       }(),
       {{3, "10.00"}, {4, "10.00"}},
       {{20, "2"}, {31, "10.00"}, {45, "10.00"}, {44, "2490.00"}, {30, "1490.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = recordOf(c.tenant);
    std::string after;
    ASSERT_EQ(tryTenantAfterNsf(before, checkOf(c.check), kToday, &after), std::nullopt);
    EXPECT_EQ(changedFields(before, after), c.changed);
  }
}

// An amount of the tenant record that does not read exactly, or a sum
// that would pass the largest amount, is a fault with the record untouched.
TEST(TenantAfterNsf, AnAmountOutOfRangeIsAFault) {
  struct Case {
    const char* what;
    Fields tenant;
    const char* detail;
  };
  const Case cases[] = {
      {"a balance of more digits than an amount holds",
       {{2, "ADAMS, AMY"}, {31, "123456789012345678.00"}},
       "tenant ADAMS, AMY: 123456789012345678.0... is more than an amount holds"},
      {"the total received past the largest amount",
       {{2, "ADAMS, AMY"}, {31, "0.00"}, {44, "-9999999999999.99"}},
       "tenant ADAMS, AMY would pass the largest amount, 9999999999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string after = "untouched";
    const MaybeFault fault = tryTenantAfterNsf(
        recordOf(c.tenant), checkOf({{1, "ADAMS, AMY"}, {3, "1.00"}, {4, "1.00"}}), kToday,
        &after);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->step, "updating tenant record");
    EXPECT_EQ(fault->status, kAmountOutOfRange);
    EXPECT_EQ(fault->detail, c.detail);
    EXPECT_EQ(after, "untouched");
  }
}

// A receipt posted and then returned with the same breakdown: the tenant
// owes what it owed before, the count of returned checks is one more, and
// only two things differ in the fields. Charges that were pending are now
// in the dues and the balance (the receipt billed them), and a line that
// paid more than was due comes back whole, while the receipt lowered that
// due only to 0.
TEST(TenantAfterNsf, AReceiptAndItsReversal) {
  struct Case {
    const char* what;
    Fields tenant;
    Fields lines;    // the receipt's, and the returned check's
    Fields changed;  // between before the receipt and after the reversal
  };
  const Fields dues = {{20, ""},        {30, "900.00"}, {41, "Y"},    {43, "0.00"},
                       {44, "1000.00"}, {45, "0.00"},   {46, "0.00"}, {47, "0.00"},
                       {48, "0.00"},    {49, "0.00"},   {50, "0.00"}, {51, "0.00"}};
  const auto with = [&](const Fields& more) {
    Fields t = dues;
    for (const auto& [field, text] : more) t[field] = text;
    return t;
  };
  const Case cases[] = {
      {"billed rent and a late fee",
       with({{31, "875.00"}, {43, "25.00"}, {45, "875.00"}}),
       {{3, "900.00"}, {4, "875.00"}, {6, "25.00"}},
       {{20, "1"}}},
      {"charges pending: billed by the receipt",
       with({{26, "500.00"}, {27, "25.00"}, {31, "0.00"}, {41, "N"}}),
       {{3, "525.00"}, {4, "500.00"}, {5, "25.00"}},
       {{20, "1"}, {41, "Y"}, {31, "525.00"}, {45, "500.00"}, {46, "25.00"}}},
      {"more than the rent due",
       with({{31, "100.00"}, {45, "100.00"}}),
       {{3, "250.00"}, {4, "250.00"}},
       {{20, "1"}, {45, "250.00"}}},
      {"deposits and advance rent",
       with({{31, "0.00"}, {22, "0.00"}, {24, "0.00"}, {25, "0.00"}}),
       {{3, "450.00"}, {7, "100.00"}, {8, "200.00"}, {9, "50.00"}, {10, "100.00"}},
       {{20, "1"}, {23, kToday}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = recordOf(c.tenant);
    const ReceiptDues owed = computeDues(before, false, {});
    FieldTable receipt = receiptOf(c.lines);
    std::string paid;
    ASSERT_EQ(tryTenantAfterReceipt(before, receipt, owed, kToday, &paid), std::nullopt);
    std::string after;
    ASSERT_EQ(tryTenantAfterNsf(paid, receipt, kToday, &after), std::nullopt);
    EXPECT_EQ(changedFields(before, after), c.changed);
    EXPECT_EQ(computeDues(after, false, {}).amountDue, owed.amountDue);
  }
}

// Two checks returned: BAKER, BOB's with a late fee, a security deposit and
// an amount on J; ADAMS, AMY's on rent and the two items. Cash is credited,
// each line's account debited, all with "NSF CHECK"; the history gets the
// checks as negative amounts under each tenant's own record id.
TEST_F(PostingOnDisk, TwoReturnedChecks) {
  Books books;
  books.kind = BatchKind::kNsfChecks;
  books.receipts = {
      {3,
       {{1, "BAKER, BOB"},
        {2, "7"},
        {3, "150.00"},
        {6, "10.00"},
        {10, "100.00"},
        {11, "4090"},
        {12, "40.00"}}},
      {1,
       {{1, "ADAMS, AMY"}, {2, "101"}, {3, "320.00"}, {4, "260.00"}, {15, "40.00"}, {16, "20.00"}}},
  };
  makeBooks(books);
  openBooks();
  const std::string amy = tenantRecord(1);
  const std::string bob = tenantRecord(3);
  ASSERT_EQ(tryPostNsfBatch(), std::nullopt);

  using Rows = std::vector<std::vector<std::string>>;
  Rows posted;
  for (const auto& t : fieldsOfIndex(gReceiptFiles.trans, 1, 10)) {
    EXPECT_EQ(t[2], "CR");
    EXPECT_EQ(t[5], "NSF CHECK");
    EXPECT_EQ(t[6], kToday);
    posted.push_back({t[1], t[3], t[4], t[8], t[9], t[10]});
  }
  EXPECT_EQ(posted, (Rows{{"1010", "ADAMS, AMY", "C", "101", "320.00", "320.00"},
                          {"4010", "ADAMS, AMY", "D", "101", "260.00", "320.00"},
                          {"4040", "ADAMS, AMY", "D", "101", "40.00", "320.00"},
                          {"4050", "ADAMS, AMY", "D", "101", "20.00", "320.00"},
                          {"1010", "BAKER, BOB", "C", "7", "150.00", "150.00"},
                          {"4030", "BAKER, BOB", "D", "7", "10.00", "150.00"},
                          {"2070", "BAKER, BOB", "D", "7", "100.00", "150.00"},
                          {"4090", "BAKER, BOB", "D", "7", "40.00", "150.00"}}));
  const struct {
    const char* number;
    const char* amount;
  } accounts[] = {{"1010", "4530.00"}, {"4010", "-260.00"}, {"4030", "-10.00"}, {"4040", "-40.00"},
                  {"4050", "-20.00"},  {"2070", "-100.00"}, {"4090", "-40.00"}};
  for (const auto& a : accounts) {
    EXPECT_EQ(account(a.number), (std::vector<std::string>{a.amount, a.amount, kToday}))
        << a.number;
  }
  EXPECT_EQ(fieldsOfIndex(gReceiptFiles.tchecks, 1, 6),
            (Rows{{"MAPLE     ADAMS   A0000000001261222", kProperty, "ADAMS, AMY", kToday,
                   "-320.00", "101", ""},
                  {"MAPLE     BAKER   B0000000003261222", kProperty, "BAKER, BOB", kToday,
                   "-150.00", "7", ""}}));
  EXPECT_EQ(changedFields(bob, tenantRecord(3)), (Fields{{20, "1"},
                                                         {22, "-100.00"},
                                                         {23, kToday},
                                                         {43, "20.00"},
                                                         {44, "-150.00"},
                                                         {45, "0.00"},
                                                         {46, "0.00"},
                                                         {47, "0.00"},
                                                         {48, "0.00"},
                                                         {49, "0.00"},
                                                         {50, "0.00"},
                                                         {51, "0.00"},
                                                         {30, "0.00"}}));
  EXPECT_EQ(changedFields(amy, tenantRecord(1)), (Fields{{20, "1"},
                                                         {31, "320.00"},
                                                         {45, "260.00"},
                                                         {46, "0.00"},
                                                         {47, "40.00"},
                                                         {48, "20.00"},
                                                         {49, "0.00"},
                                                         {50, "0.00"},
                                                         {51, "0.00"},
                                                         {30, "580.00"},
                                                         {44, "680.00"}}));

  BatchContents left;
  ASSERT_EQ(inspectBatch(gReceiptFiles.batch, receipt::kCheckAmountField, &left), std::nullopt);
  EXPECT_EQ(left.count, 0) << "a reversed check leaves the batch";
  EXPECT_EQ(left.kind, BatchKind::kNsfChecks);
}

TEST(NsfPowerCut, EachCheckWhollyOrNotAtAllAndNeverTwice) {
  setRunState();
  Books books;
  books.kind = BatchKind::kNsfChecks;
  books.receipts = {{1, {{1, "ADAMS, AMY"}, {2, "101"}, {3, "300.00"}, {4, "300.00"}}},
                    {3, {{1, "BAKER, BOB"}, {2, "7"}, {3, "110.00"}, {6, "10.00"}, {7, "100.00"}}}};
  expectEachEntryWhollyOrNotAtAll(
      books,
      [] { return postFirstEntry(gReceiptFiles.batch, receipt::kFieldCount, tryPostNsfCheck); },
      tryPostNsfBatch);
}

// The history of ADAMS, AMY (id 1) and ADAMS, ANN (id 2), who share a name
// key: what it says of a returned check.
TEST(ReceivedCheck, WhatTheHistorySays) {
  kf::FaultEnv env;
  kf::KeyedFile history(&env);
  ASSERT_EQ(history.create("/d/tchecksa.fle"), kf::kOk);
  const struct {
    std::int32_t id;
    const char* date;
    const char* amount;
    const char* number;
  } posted[] = {{1, "110126", "300.00", "101"},  {1, "110526", "285.00", "102"},
                {1, "111026", "-285.00", "102"}, {1, "120126", "100.00", "103"},
                {1, "120226", "100.00", "103"},  {1, "120326", "-100.00", "103"},
                {2, "120126", "50.00", "104"}};
  for (const auto& p : posted) {
    const char* name = p.id == 1 ? "ADAMS, AMY" : "ADAMS, ANN";
    ASSERT_EQ(tryAddTenantCheck(history, kProperty, name, p.date, p.amount, p.number, p.id),
              std::nullopt);
  }
  const struct {
    const char* what;
    std::int32_t id;
    const char* number;
    Cents amount;
    ReceivedCheck found;
  } cases[] = {
      {"posted", 1, "101", 30000, ReceivedCheck::kReceived},
      {"another amount", 1, "101", 29999, ReceivedCheck::kNeverPosted},
      {"another number", 1, "1010", 30000, ReceivedCheck::kNeverPosted},
      {"reversed already", 1, "102", 28500, ReceivedCheck::kReturnedAlready},
      {"two receipts of one number, one reversed", 1, "103", 10000, ReceivedCheck::kReceived},
      {"another tenant's check", 1, "104", 5000, ReceivedCheck::kNeverPosted},
      {"the other tenant's own", 2, "104", 5000, ReceivedCheck::kReceived},
  };
  for (const auto& c : cases) {
    const char* name = c.id == 1 ? "ADAMS, AMY" : "ADAMS, ANN";
    ReceivedCheck found = ReceivedCheck::kReceived;
    ASSERT_EQ(tryFindReceivedCheck(history, kProperty, name, c.id, c.number, c.amount, &found),
              std::nullopt);
    EXPECT_EQ(found, c.found) << c.what;
  }
}

}  // namespace
}  // namespace receiptstest
