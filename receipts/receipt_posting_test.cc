// Posting tenant receipts: how one receipt changes the tenant record (the
// worked examples, as a table), what a batch writes to the ledger, the
// transactions and the check history, and a power cut at every I/O of a
// two-receipt batch. The files live on the simulated disk, under the
// programs' own handles (the default environment of the test).
#include "receipts/receipt_posting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "receipts/posting_test_books.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_keys.h"
#include "receipts/receipts_test_support.h"
#include "receipts/run_state.h"
#include "records/tenant_layouts.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace receiptstest {
namespace {

// The tenant record after the receipt, with the dues computeDues gives.
std::string afterReceipt(const std::string& before, const FieldTable& receipt) {
  const ReceiptDues dues = computeDues(before, false, PropertyRates{});
  EXPECT_EQ(dues.problem, std::nullopt);
  std::string after;
  EXPECT_EQ(tryTenantAfterReceipt(before, receipt, dues, kToday, &after), std::nullopt);
  return after;
}

// ---------------------------------------------------------------------------
// One receipt on the tenant record.

TEST(TenantAfterReceipt, TheWorkedExamples) {
  struct Case {
    const char* what;
    Fields tenant;
    Fields receipt;  // over receiptOf's 0.00 on C, D, E and the items
    Fields changed;  // every field that changes, with its new text
  };
  const Fields pending500 = {{26, "500.00"}, {31, "0.00"},    {41, "N"},      {43, "0.00"},
                             {45, "0.00"},   {30, "1000.00"}, {44, "2000.00"}};
  const Case cases[] = {
      {"500.00 all on rent, charges pending",
       pending500,
       {{3, "500.00"}, {4, "500.00"}},
       {{41, "Y"},
        {30, "1500.00"},
        {44, "2500.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {49, "0.00"},
        {50, "0.00"},
        {51, "0.00"}}},
      {"300.00 on rent: the rest stays due and in the balance",
       pending500,
       {{3, "300.00"}, {4, "300.00"}},
       {{41, "Y"},
        {45, "200.00"},
        {31, "200.00"},
        {30, "1300.00"},
        {44, "2300.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {49, "0.00"},
        {50, "0.00"},
        {51, "0.00"}}},
      {"more than the rent due: the due stops at 0, the balance becomes a credit",
       {{41, "Y"}, {31, "100.00"}, {43, "0.00"}, {45, "100.00"}, {30, "0.00"}, {44, "0.00"}},
       {{3, "250.00"}, {4, "250.00"}},
       {{45, "0.00"},
        {31, "-150.00"},
        {30, "250.00"},
        {44, "250.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {49, "0.00"},
        {50, "0.00"},
        {51, "0.00"}}},
      {"an overpayment onto advance rent",
       {{41, "Y"}, {31, "895.00"}, {43, "35.00"}, {45, "875.00"}, {30, "0.00"}, {44, "0.00"}},
       {{3, "1000.00"}, {4, "875.00"}, {6, "35.00"}, {7, "90.00"}},
       {{45, "0.00"},
        {43, "0.00"},
        {31, "-70.00"},
        {30, "875.00"},
        {44, "1000.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {49, "0.00"},
        {50, "0.00"},
        {51, "0.00"}}},
      {"a security deposit alone still brings the pending charges in",
       {{26, "500.00"}, {41, "N"}, {22, "100.00"}, {23, "010120"}, {43, "0.00"}, {44, "0.00"}},
       {{3, "200.00"}, {10, "200.00"}},
       {{22, "300.00"},
        {23, kToday},
        {44, "200.00"},
        {41, "Y"},
        {45, "500.00"},
        {31, "500.00"},
        {30, "0.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {49, "0.00"},
        {50, "0.00"},
        {51, "0.00"}}},
      {"a late fee above the one due goes below 0; the balance leaves it out",
       {{41, "Y"}, {31, "10.00"}, {43, "10.00"}, {30, "0.00"}, {44, "0.00"}},
       {{3, "15.00"}, {6, "15.00"}},
       {{43, "-5.00"},
        {44, "15.00"},
        {45, "0.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {49, "0.00"},
        {50, "0.00"},
        {51, "0.00"}}},
      {"deposits held, and the rest of the flag kept",
       {{41, "NX"}, {24, "950.00"}, {25, ""}, {30, "0.00"}, {43, "0.00"}, {44, "0.00"}},
       {{3, "300.00"}, {8, "200.00"}, {9, "100.00"}},
       {{41, "YX"},
        {24, "1150.00"},
        {25, "100.00"},
        {44, "300.00"},
        {45, "0.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {49, "0.00"},
        {50, "0.00"},
        {51, "0.00"},
        {31, "0.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = recordOf(c.tenant);
    EXPECT_EQ(changedFields(before, afterReceipt(before, receiptOf(c.receipt))), c.changed);
  }

  // A receipt without rent, fees, advance or item lines (not one the entry
  // screen makes) leaves dues, balance and flag alone.
  const std::string before = recordOf({{41, "N"}, {26, "500.00"}, {44, "0.00"}});
  FieldTable deposit;
  deposit.set(3, "50.00");
  deposit.set(9, "50.00");
  EXPECT_EQ(changedFields(before, afterReceipt(before, deposit)),
            (Fields{{25, "50.00"}, {44, "50.00"}}));
}

// Amounts past 2^31 cents are added exactly, to the cent, where doubles
// and a 32-bit reading lose cents; a field that would pass the largest
// amount, or a stored amount that does not read exactly, is a fault with
// nothing of the tenant changed.
TEST(TenantAfterReceipt, LargeAmountsExactlyAndTheLargestRefused) {
  struct Case {
    const char* what;
    Fields tenant;
    Fields receipt;
    Fields changed;
  };
  const Fields large = {{2, "ADAMS, AMY"}, {41, "Y"},          {31, "21474836.47"},
                        {45, "21474836.47"}, {30, "9999999999.99"}, {44, "99999999999.99"}};
  // Line E at 0.00 takes nothing off the late fee; the other dues stay 0.
  const Fields noDues = {{43, "0.00"}, {46, "0.00"}, {47, "0.00"}, {48, "0.00"},
                         {49, "0.00"}, {50, "0.00"}, {51, "0.00"}};
  const auto with = [&](Fields more) {
    for (const auto& [field, text] : noDues) more.emplace(field, text);
    return more;
  };
  const Case cases[] = {
      {"the rent crossing 2^31 cents",
       large,
       {{3, "21474836.48"}, {4, "21474836.48"}},
       with({{45, "0.00"}, {31, "-0.01"}, {30, "10021474836.47"}, {44, "100021474836.47"}})},
      {"a cent on a large balance",
       large,
       {{3, "0.01"}, {4, "0.01"}},
       with({{45, "21474836.46"}, {31, "21474836.46"}, {30, "10000000000.00"}, {44, "100000000000.00"}})},
      {"up to the largest amount",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {31, "0.00"}, {30, "0.00"}, {44, "9999999999899.99"}},
       {{3, "100.00"}, {7, "100.00"}},
       with({{45, "0.00"}, {31, "-100.00"}, {44, "9999999999999.99"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = recordOf(c.tenant);
    EXPECT_EQ(changedFields(before, afterReceipt(before, receiptOf(c.receipt))), c.changed);
  }

  struct Refused {
    const char* what;
    Fields tenant;
    Fields receipt;
    const char* detail;
  };
  const Refused refused[] = {
      {"the total received past the largest amount",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {44, "9999999999999.99"}},
       {{3, "0.01"}, {4, "0.01"}},
       "tenant ADAMS, AMY would pass the largest amount, 9999999999999.99"},
      {"a deposit held that does not read exactly",
       {{2, "ADAMS, AMY"}, {41, "Y"}, {22, "123456789012345678901"}},
       {{1, "ADAMS, AMY"}, {3, "100.00"}, {10, "100.00"}},
       "tenant ADAMS, AMY: 12345678901234567890... is more than an amount holds"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string before = recordOf(c.tenant);
    FieldTable r = receiptOf(c.receipt);
    r.set(receipt::kNameField, "ADAMS, AMY");
    const ReceiptDues dues = computeDues(before, false, {});
    ASSERT_EQ(dues.problem, std::nullopt);
    std::string after = "untouched";
    const MaybeFault fault = tryTenantAfterReceipt(before, r, dues, kToday, &after);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->step, "updating tenant record");
    EXPECT_EQ(fault->keyValue, "ADAMS, AMY");
    EXPECT_EQ(fault->status, kAmountOutOfRange);
    EXPECT_EQ(fault->detail, c.detail);
    EXPECT_EQ(after, "untouched");
  }
}

// ---------------------------------------------------------------------------
// Batches on files.

// Two receipts of ADAMS, AMY: the second sees the tenant as the first left
// it. ADAMS, ANN, under the same key, is not touched.
const std::vector<EntrySpec> kTwoReceipts = {
    {1, {{1, "ADAMS, AMY"}, {2, "101"}, {3, "300.00"}, {4, "300.00"}}},
    {1,
     {{1, "ADAMS, AMY"},
      {2, "102"},
      {3, "285.00"},
      {4, "200.00"},
      {5, "25.00"},
      {15, "40.00"},
      {16, "20.00"}}},
};

TEST_F(PostingOnDisk, TwoReceiptsOfOneTenant) {
  makeBooks(kTwoReceipts);
  openBooks();
  const std::string amy = tenantRecord(1);
  const std::string ann = tenantRecord(2);
  ASSERT_EQ(tryPostReceiptBatch(), std::nullopt);

  // Charges pending: 585.00 due (500 + 25 + 40 + 1000/6000 x 120). The first
  // check pays 300 of the rent, the second everything that is left.
  EXPECT_EQ(changedFields(amy, tenantRecord(1)), (Fields{{41, "Y"},
                                                         {45, "0.00"},
                                                         {46, "0.00"},
                                                         {47, "0.00"},
                                                         {48, "0.00"},
                                                         {49, "0.00"},
                                                         {50, "0.00"},
                                                         {51, "0.00"},
                                                         {30, "1485.00"},
                                                         {44, "1585.00"}}));
  EXPECT_EQ(tenantRecord(2), ann);

  using Rows = std::vector<std::vector<std::string>>;
  const auto tx = [](const char* acct, const char* side, const char* number, const char* amount,
                     const char* check) {
    return std::vector<std::string>{"",     acct,      "CR",   "ADAMS, AMY", side, "ADAMS, AMY",
                                    kToday, kProperty, number, amount,       check};
  };
  EXPECT_EQ(
      fieldsOfIndex(gReceiptFiles.trans, 1, 10),
      (Rows{tx("1010", "D", "101", "300.00", "300.00"), tx("4010", "C", "101", "300.00", "300.00"),
            tx("1010", "D", "102", "285.00", "285.00"), tx("4010", "C", "102", "200.00", "285.00"),
            tx("4020", "C", "102", "25.00", "285.00"), tx("4040", "C", "102", "40.00", "285.00"),
            tx("4050", "C", "102", "20.00", "285.00")}));
  EXPECT_EQ(fieldsOfIndex(gReceiptFiles.trans, 3, 0).size(), 7u) << "each has its key";

  const std::string historyKey = "MAPLE     ADAMS   A0000000001261222";
  EXPECT_EQ(fieldsOfIndex(gReceiptFiles.tchecks, 1, 6),
            (Rows{{historyKey, kProperty, "ADAMS, AMY", kToday, "300.00", "101", ""},
                  {historyKey, kProperty, "ADAMS, AMY", kToday, "285.00", "102", ""}}));

  struct AccountCase {
    const char* number;
    const char* amount;
    const char* date;
  };
  const AccountCase accounts[] = {
      {"1010", "5585.00", kToday}, {"4010", "500.00", kToday}, {"4020", "25.00", kToday},
      {"4040", "40.00", kToday},   {"4050", "20.00", kToday},  {"4030", "0.00", kOpened},
  };
  for (const AccountCase& a : accounts) {
    EXPECT_EQ(account(a.number), (std::vector<std::string>{a.amount, a.amount, a.date}))
        << a.number;
  }

  BatchContents left;
  ASSERT_EQ(inspectBatch(gReceiptFiles.batch, receipt::kCheckAmountField, &left), std::nullopt);
  EXPECT_TRUE(left.marked);
  EXPECT_EQ(left.count, 0) << "a posted receipt leaves the batch";
}

// The account table: C, D, E and items at 0 are passed over, F to J post
// even 0.00, J goes to its own account. A credit, a late fee paid and a
// security deposit on the tenant.
TEST_F(PostingOnDisk, WhichLinesPost) {
  makeBooks({{3,
              {{1, "BAKER, BOB"},
               {2, "7"},
               {3, "150.00"},
               {6, "10.00"},
               {7, "0.00"},
               {10, "100.00"},
               {11, "4090"},
               {12, "40.00"}}}});
  openBooks();
  const std::string bob = tenantRecord(3);
  ASSERT_EQ(tryPostReceiptBatch(), std::nullopt);

  std::vector<std::vector<std::string>> posted;
  for (const auto& t : fieldsOfIndex(gReceiptFiles.trans, 1, 10)) {
    posted.push_back({t[1], t[4], t[9]});
  }
  EXPECT_EQ(posted, (std::vector<std::vector<std::string>>{{"1010", "D", "150.00"},
                                                           {"4030", "C", "10.00"},
                                                           {"4010", "C", "0.00"},
                                                           {"2070", "C", "100.00"},
                                                           {"4090", "C", "40.00"}}));
  EXPECT_EQ(account("4090"), (std::vector<std::string>{"40.00", "40.00", kToday}));
  EXPECT_EQ(account("4010"), (std::vector<std::string>{"0.00", "0.00", kToday}))
      << "a posting of 0.00 still dates the account";
  EXPECT_EQ(changedFields(bob, tenantRecord(3)), (Fields{{22, "100.00"},
                                                         {23, kToday},
                                                         {43, "0.00"},
                                                         {44, "150.00"},
                                                         {45, "0.00"},
                                                         {46, "0.00"},
                                                         {47, "0.00"},
                                                         {48, "0.00"},
                                                         {49, "0.00"},
                                                         {50, "0.00"},
                                                         {51, "0.00"},
                                                         {30, "0.00"}}));
}

// A tenant record longer than the 640 bytes the suite's tenant files are
// usually read with keeps every byte behind them when a receipt rewrites it.
TEST_F(PostingOnDisk, ALongTenantRecordKeepsItsTail) {
  makeBooks({{2, {{1, "ADAMS, ANN"}, {2, "77"}, {3, "100.00"}, {4, "100.00"}}}});
  std::string longAnn = recordOf(tenants()[1].fields);
  for (int i = 0; i < 12; ++i) longAnn += std::string(70, static_cast<char>('a' + i)) + '\0';
  ASSERT_GT(longAnn.size(), 900u);
  {
    kf::KeyedFile tenant;
    ASSERT_EQ(tenant.open(path("tenant")), kf::kOk);
    ASSERT_EQ(tenant.replace(tenant::kIndex, tenantKey(kProperty, "ADAMS, ANN"), 2, longAnn.data(),
                             static_cast<int>(longAnn.size())),
              kf::kOk);
  }
  openBooks();
  ASSERT_EQ(tryPostReceiptBatch(), std::nullopt);
  const std::string after = tenantRecord(2);
  EXPECT_EQ(countFields(after), countFields(longAnn));
  EXPECT_EQ(after.substr(after.size() - 71), longAnn.substr(longAnn.size() - 71));
  EXPECT_EQ(fieldAt(after, tenant::kBalanceField), "-100.00");
}

// A receipt whose tenant is gone (same key, another record id) is a fault
// with nothing of it written; the receipt before it stays posted, and the
// batch keeps the one that failed.
TEST_F(PostingOnDisk, ATenantNotFoundExactlyStopsTheBatch) {
  makeBooks({{1, {{1, "ADAMS, AMY"}, {2, "101"}, {3, "300.00"}, {4, "300.00"}}},
             {9, {{1, "ADAMS, AMY"}, {2, "555"}, {3, "50.00"}, {4, "50.00"}}}});
  openBooks();
  const MaybeFault fault = tryPostReceiptBatch();
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->step, "finding tenant record for receipt");
  EXPECT_EQ(fault->keyName, "Tenant");
  EXPECT_EQ(fault->keyValue, "ADAMS, AMY");
  EXPECT_EQ(fieldsOfIndex(gReceiptFiles.trans, 1, 0).size(), 2u) << "the first receipt's two";
  BatchContents left;
  ASSERT_EQ(inspectBatch(gReceiptFiles.batch, receipt::kCheckAmountField, &left), std::nullopt);
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(left.total, 5000);
}

// A receipt whose tenant holds an amount that does not read exactly is a
// fault (-50) naming the tenant and the amount: nothing of it is written,
// the batch keeps it, and the receipt before it stays posted.
TEST_F(PostingOnDisk, ATenantAmountPastTheLargestStopsTheBatchWithNothingWritten) {
  makeBooks({{3, {{1, "BAKER, BOB"}, {2, "7"}, {3, "10.00"}, {6, "10.00"}}},
             {1, {{1, "ADAMS, AMY"}, {2, "101"}, {3, "300.00"}, {4, "300.00"}}}});
  {
    kf::KeyedFile tenant;
    ASSERT_EQ(tenant.open(path("tenant")), kf::kOk);
    Fields bob = tenants()[2].fields;
    bob[44] = "99999999999999999.00";  // total received
    const std::string record = recordOf(bob);
    ASSERT_EQ(tenant.replace(tenant::kIndex, tenantKey(kProperty, "BAKER, BOB"), 3, record.data(),
                             static_cast<int>(record.size())),
              kf::kOk);
  }
  openBooks();
  ASSERT_EQ(postFirstEntry(gReceiptFiles.batch, receipt::kFieldCount, tryPostReceipt),
            std::nullopt);
  const Snapshot before = snapshot();
  const MaybeFault fault = tryPostReceiptBatch();
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->step, "updating tenant record");
  EXPECT_EQ(fault->keyValue, "BAKER, BOB");
  EXPECT_EQ(fault->status, kAmountOutOfRange);
  EXPECT_EQ(fault->file, "tenanta.fle");
  EXPECT_EQ(fault->detail, "tenant BAKER, BOB: 99999999999999999.00 is more than an amount holds");
  EXPECT_EQ(snapshot(), before);
}

// A power cut at every I/O of posting two receipts: each receipt wholly
// posted or not at all, and never twice after continuing.
TEST(PostingPowerCut, EachReceiptWhollyOrNotAtAllAndNeverTwice) {
  setRunState();
  Books books;
  books.receipts = kTwoReceipts;
  expectEachEntryWhollyOrNotAtAll(
      books,
      [] { return postFirstEntry(gReceiptFiles.batch, receipt::kFieldCount, tryPostReceipt); },
      tryPostReceiptBatch);
}

}  // namespace
}  // namespace receiptstest
