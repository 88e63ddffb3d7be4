// Posting miscellaneous batches straight to the ledger: the two postings of
// each entry and their transactions, for receipts and with the sides
// swapped for returned checks; an entry that cannot be posted stops the
// batch with nothing of it written; a power cut at every I/O of a
// two-entry batch.
#include "receipts/misc_posting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "receipts/batch_file.h"
#include "receipts/posting_test_books.h"
#include "records/tenant_layouts.h"

namespace journal = layout::journal;

namespace receiptstest {
namespace {

// A refund credited to miscellaneous income and a cleaning deposit paid
// outside a tenant's receipt.
const std::vector<Fields> kTwoEntries = {
    {{2, "4090"}, {3, "501"}, {4, "125.50"}, {5, "CITY WATER DEPT"}, {6, "REFUND"}, {7, kProperty}},
    {{2, "2060"}, {3, "502"}, {4, "50.00"}, {5, "JOHN DOE"}, {6, "DEPOSIT"}, {7, kProperty}},
};

TEST_F(PostingOnDisk, MiscEntriesOfBothKinds) {
  struct Case {
    BatchKind kind;
    const char* cashSide;
    const char* accountSide;
    const char* cash;  // 1010 afterwards
    const char* income;
    const char* deposits;
  };
  const Case cases[] = {
      {BatchKind::kReceipts, "D", "C", "5175.50", "125.50", "50.00"},
      {BatchKind::kNsfChecks, "C", "D", "4824.50", "-125.50", "-50.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind == BatchKind::kReceipts ? "receipts" : "returned checks");
    TearDown();  // a fresh disk for each kind
    env_ = std::make_unique<kf::FaultEnv>();
    SetUp();
    gBatchKind = c.kind;
    Books books;
    books.kind = c.kind;
    books.journal = kTwoEntries;
    makeBooks(books);
    openBooks();
    ASSERT_EQ(tryPostMiscBatch(), std::nullopt);

    const auto tx = [&](const char* account, const char* side, const Fields& e) {
      return std::vector<std::string>{"",     account,   "CR",    e.at(5), side,   e.at(6),
                                      kToday, kProperty, e.at(3), e.at(4), e.at(4)};
    };
    const Fields& refund = kTwoEntries[0];
    const Fields& deposit = kTwoEntries[1];
    EXPECT_EQ(fieldsOfIndex(gReceiptFiles.trans, 1, 10),
              (std::vector<std::vector<std::string>>{
                  tx("1010", c.cashSide, refund), tx("4090", c.accountSide, refund),
                  tx("1010", c.cashSide, deposit), tx("2060", c.accountSide, deposit)}));
    EXPECT_EQ(account("1010")[1], c.cash);
    EXPECT_EQ(account("4090")[1], c.income);
    EXPECT_EQ(account("2060")[1], c.deposits);
    BatchContents left;
    ASSERT_EQ(inspectBatch(gReceiptFiles.journal, journal::kAmountField, &left), std::nullopt);
    EXPECT_EQ(left.count, 0) << "a posted entry leaves the batch";
    EXPECT_EQ(left.kind, c.kind);
  }
}

// An entry for a property without the account record stops the batch:
// nothing of it is written, the entry before it stays posted, and the
// batch keeps it.
TEST_F(PostingOnDisk, AMiscEntryThatCannotBePostedStopsTheBatch) {
  gBatchKind = BatchKind::kReceipts;
  Books books;
  books.journal = kTwoEntries;
  books.journal[1][7] = "ELM";
  makeBooks(books);
  openBooks();
  const MaybeFault fault = tryPostMiscBatch();
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->step, "finding account record to post to");
  EXPECT_EQ(fieldsOfIndex(gReceiptFiles.trans, 1, 0).size(), 2u) << "the first entry's two";
  EXPECT_EQ(account("1010")[1], "5125.50");
  BatchContents left;
  ASSERT_EQ(inspectBatch(gReceiptFiles.journal, journal::kAmountField, &left), std::nullopt);
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(left.total, 5000);
}

TEST(MiscPowerCut, EachEntryWhollyOrNotAtAllAndNeverTwice) {
  for (const BatchKind kind : {BatchKind::kReceipts, BatchKind::kNsfChecks}) {
    SCOPED_TRACE(kind == BatchKind::kReceipts ? "receipts" : "returned checks");
    setRunState();
    gBatchKind = kind;
    Books books;
    books.kind = kind;
    books.journal = kTwoEntries;
    expectEachEntryWhollyOrNotAtAll(
        books,
        [] {
          return postFirstEntry(gReceiptFiles.journal, journal::kFieldCount, tryPostMiscEntry);
        },
        tryPostMiscBatch);
  }
}

}  // namespace
}  // namespace receiptstest
