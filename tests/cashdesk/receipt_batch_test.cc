// A batch that an earlier run left in the receipt file: offered again with
// its count and total, continued and posted once, or deleted on a request
// asked twice; a batch of returned checks is never taken for receipts; a
// file left by a program that keeps posted entries is started afresh, one
// that does not open is kept. And a batch long enough for the journal's
// and the deposit slip's page breaks.
#include <fstream>
#include <string>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/numbers.h"
#include "records/records.h"
#include "tests/cashdesk/receipt_screen_test.h"
#include "tests/harness/golden.h"

namespace receiptscreen {
namespace {

constexpr std::string_view kGoOnOrDelete = "Enter <C>ontinue with them or <D>elete them:";
constexpr std::string_view kConfirmDelete =
    "They cannot be recovered. Enter 'Y' to delete them or 'N' to keep them:";

// AMY ADAMS's 565.00 as the entry screen leaves it.
BatchEntrySpec amysCheck(const char* number = "1001") {
  return {1,
          {{1, "ADAMS, AMY"},
           {2, number},
           {3, "565.00"},
           {4, "500.00"},
           {5, "25.00"},
           {6, "0.00"},
           {13, "MAPLE"},
           {15, "40.00"},
           {16, "0.00"},
           {17, "0.00"},
           {18, "0.00"},
           {19, "0.00"}}};
}

class WaitingBatch : public ReceiptScreenTest {
 protected:
  // Menu choice A with the common cash account, going on with the batch
  // waiting, up to the first property question.
  void continueBatch() {
    step("A", kCashQuestion);
    step(kReturn, kGoOnOrDelete);
    step("C", kPropertyQuestion);
  }
  // From the first property question without a new receipt, up to the
  // journal's device question.
  void noNewReceipts() {
    step(kReturn, kNameQuestion);
    step(kReturn, kMoreQuestion);
    step(kReturn, kDeviceQuestion);
  }
  // From the correction's property question: no correction, no deposit
  // slip, the posting question answered, back to the menu.
  void closeBatch(std::string_view post) {
    step(kReturn, kNameQuestion);
    step(kReturn, kSlipQuestion);
    step("N", kPostQuestion);
    step(post, kPressReturn);
    step(kReturn, kMenuPrompt);
  }
  // From the first property question: no new receipt, the journal on the
  // screen, then closeBatch.
  void finishWithoutNewReceipts(std::string_view post) {
    noNewReceipts();
    step("S", kDeviceQuestion);
    step(kReturn, kPropertyQuestion);
    closeBatch(post);
  }
};

TEST_F(WaitingBatch, IsOfferedAgainAndPostedOnce) {
  writeBatch({amysCheck()});
  start();
  step("A", kCashQuestion);
  // Another cash account than the common one.
  step("1999\r", kCashQuestion);
  expectRow(kMessageRow, " Account number 1999 is not in system. Please re-enter.");
  step("1020\r", kGoOnOrDelete);
  expectRow(kMessageRow, "Receipts not yet posted from an earlier batch: 1, total $565.00");
  session_->send("X");  // neither C nor D
  step("C", kPropertyQuestion);
  EXPECT_EQ(reversed(0), " ENTER CASH RECEIPTS ");
  finishWithoutNewReceipts("Y");
  leave();

  const std::string amy = tenant("MAPLE     ADAMS   A", 1);
  EXPECT_EQ(fieldAt(amy, 44), "1565.00") << "posted once";
  EXPECT_EQ(fieldAt(amy, 41), "Y");
  EXPECT_EQ(account("1020")[1], "565.00") << "cash went to the account chosen";
  EXPECT_EQ(account("1010")[1], "5000.00");
  EXPECT_EQ(transactions().size(), 4u);
  EXPECT_TRUE(batchEntries().empty());
}

TEST_F(WaitingBatch, IsDeletedOnlyWhenAskedTwice) {
  writeBatch({amysCheck("1001"), amysCheck("1002")});
  start();
  step("A", kCashQuestion);
  step(kReturn, kGoOnOrDelete);
  expectRow(kMessageRow, "Receipts not yet posted from an earlier batch: 2, total $1,130.00");
  step("D", kConfirmDelete);
  // No: the receipts stay and the batch goes on with them.
  step("N", kPropertyQuestion);
  finishWithoutNewReceipts("N");
  leave();
  EXPECT_EQ(batchEntries().size(), 2u);

  start();
  step("A", kCashQuestion);
  step(kReturn, kGoOnOrDelete);
  step("D", kConfirmDelete);
  step("Y", kPropertyQuestion);
  // Nothing entered and nothing waiting: back to the menu.
  step(kReturn, kNameQuestion);
  step(kReturn, kMoreQuestion);
  step(kReturn, kMenuPrompt);
  leave();
  EXPECT_TRUE(batchEntries().empty());
  ASSERT_EQ(batchEntries(20).size(), 1u) << "the new batch is marked";
  EXPECT_EQ(fieldAt(tenant("MAPLE     ADAMS   A", 1), 44), "1000.00");
  EXPECT_TRUE(transactions().empty());
}

// Returned checks waiting are not receipts: the receipt batch offers to
// delete them or to go back to the menu with them kept.
TEST_F(WaitingBatch, OfReturnedChecksIsNotTakenForReceipts) {
  writeBatch({amysCheck()}, true, true);
  start();
  step("A", kCashQuestion);
  step(kReturn, "Enter <D>elete them or <Return> to go back:");
  expectRow(kMessageRow, "NSF checks not yet posted from an earlier batch: 1, total $565.00");
  session_->send("C");  // no continuing with them here
  step(kReturn, kMenuPrompt);
  leave();
  const std::vector<screentest::Entry> mark = batchEntries(20);
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_EQ(mark[0].data, std::string("NSF\0", 4));
  EXPECT_EQ(batchEntries().size(), 1u);
}

// A file without the mark holds checks another program has posted already:
// it is started afresh without a question.
TEST_F(WaitingBatch, LeftByAnotherProgramIsStartedAfresh) {
  writeBatch({amysCheck()}, false);
  start();
  step("A", kCashQuestion);
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step(kReturn, kMoreQuestion);
  step(kReturn, kMenuPrompt);
  leave();
  EXPECT_EQ(session_->timesWritten("not yet posted"), 0);
  EXPECT_TRUE(batchEntries().empty());
  EXPECT_EQ(batchEntries(20).size(), 1u);
  EXPECT_EQ(fieldAt(tenant("MAPLE     ADAMS   A", 1), 44), "1000.00");
}

// A batch file that another program has open is left alone: the function
// says so and ends.
TEST_F(WaitingBatch, InUseElsewhereIsLeftAlone) {
  writeBatch({amysCheck()});
  kf::KeyedFile held;
  ASSERT_EQ(held.open(file("receipta.fle")), kf::kOk);
  start();
  step("A", kCashQuestion);
  step(kReturn, kPressReturn);
  expectRow(kMessageRow, " >> Receipt file in use. Cannot continue!");
  step(kReturn, kMenuPrompt);
  leave();
  ASSERT_EQ(held.close(), kf::kOk);
  EXPECT_EQ(batchEntries().size(), 1u);
}

// A batch file that is there but does not open (here: no longer a keyed
// file) may hold receipts not yet posted: it is named with its cause and
// kept as it is, never replaced by a new batch.
TEST_F(WaitingBatch, ThatDoesNotOpenIsKept) {
  writeBatch({amysCheck()});
  std::string bytes = golden::readFile(file("receipta.fle"));
  bytes[0] = 'X';  // the first byte of the signature
  std::ofstream(file("receipta.fle"), std::ios::binary | std::ios::trunc) << bytes;
  start();
  step("A", kCashQuestion);
  step(kReturn, kPressReturn);
  expectRow(kMessageRow, " >> Receipt file cannot be opened. Cannot continue!");
  expectRow(24, ">> receipta.fle is damaged: run fle check on it");
  step(kReturn, kMenuPrompt);
  expectRow(24, "");
  leave();
  EXPECT_EQ(golden::readFile(file("receipta.fle")), bytes);
}

// 50 checks: the journal on the printer breaks its pages with the footer
// and starts each page with its header, and the deposit slip on continuous
// forms starts its second page with its heading.
TEST_F(WaitingBatch, PagesOfALongBatch) {
  const char* const names[] = {"ADAMS, AMY", "BAKER, BOB", "CRUZ, CARLA", "DAVIS, DAN"};
  std::vector<BatchEntrySpec> entries;
  for (int i = 0; i < 50; ++i) {
    const std::string amount = amountToText(100 + i, 2);
    entries.push_back({i % 4 + 1,
                       {{1, names[i % 4]},
                        {2, std::to_string(5000 + i)},
                        {3, amount},
                        {4, amount},
                        {5, "0.00"},
                        {6, "0.00"},
                        {13, "MAPLE"},
                        {15, "0.00"},
                        {16, "0.00"},
                        {17, "0.00"},
                        {18, "0.00"},
                        {19, "0.00"}}});
  }
  writeBatch(entries);
  start();
  continueBatch();
  noNewReceipts();
  step("P", kDeviceQuestion);
  expectGolden(printed(), "long_batch_journal_printer.txt");
  const size_t journalBytes = printed().size();
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step(kReturn, kSlipQuestion);
  step("Y", kDeviceQuestion);
  step("C", kDeviceQuestion);
  expectGolden(printed().substr(journalBytes), "long_batch_slip_continuous.txt");
  step(kReturn, kPostQuestion);
  step("N", kPressReturn);
  step(kReturn, kMenuPrompt);
  leave();
}

// The correction loop over a waiting batch: C and D need an entry shown,
// N and P run to the ends of the batch, an entry's own check number is no
// duplicate of itself, a changed number files the entry under its new key,
// a change not saved and a delete not confirmed leave the entry as it was.
TEST_F(WaitingBatch, CorrectingTheBatch) {
  writeBatch({amysCheck("1001"),
              {3,
               {{1, "CRUZ, CARLA"},
                {2, "3003"},
                {3, "900.00"},
                {4, "875.00"},
                {5, "0.00"},
                {6, "25.00"},
                {13, "MAPLE"},
                {15, "0.00"},
                {16, "0.00"},
                {17, "0.00"},
                {18, "0.00"},
                {19, "0.00"}}}});
  start();
  continueBatch();
  noNewReceipts();
  step("S", kDeviceQuestion);
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step("ZZ\r", kEntryQuestion);
  expectRow(kMessageRow, ">> No more records.");
  step("C", kEntryQuestion);
  expectRow(kMessageRow, ">> No current record.");
  step("P", kEntryQuestion);
  expectRow(10, rowOf({{0, "A - Check Number........."},
                       {26, "3003"},
                       {40, "K - Parking.............."},
                       {66, "$0.00"}}));
  step("P", kEntryQuestion);
  expectRow(10, rowOf({{0, "A - Check Number........."},
                       {26, "1001"},
                       {40, "K - Parking.............."},
                       {66, "$40.00"}}));
  step("P", kEntryQuestion);
  expectRow(kMessageRow, ">> No more records.");
  expectRow(10, rowOf({{0, "A - Check Number........."}, {40, "K - Parking.............."}}));
  step("N", kEntryQuestion);

  // AMY's own number is taken again; then a new one, saved.
  step("C", kLetterQuestion);
  step("A", kCheckNumberQuestion);
  step("1001\r", kLetterQuestion);
  step("A", kCheckNumberQuestion);
  step("1009\r", kLetterQuestion);
  step(kReturn, "Enter 'Y' to save your change or 'N' to quit:");
  step("Y", kEntryQuestion);

  // CARLA's amount changed but not saved, then a delete not confirmed.
  step("N", kEntryQuestion);
  step("C", kLetterQuestion);
  step("B", "Enter Check Amount: $");
  step("1\r", kLetterQuestion);
  step("C", "Enter Amount for Rent:");
  step("1\r", kLetterQuestion);
  step("E", "Enter Amount for Late Fee:");
  step("\r", kLetterQuestion);
  step(kReturn, "Enter 'Y' to save your change or 'N' to quit:");
  step("N", kEntryQuestion);
  expectRow(kMessageRow, " >> Note! Changes not saved!!");
  expectRow(11, rowOf({{0, "B - Check Amount........."},
                       {26, "$900.00"},
                       {40, "L - Storage.............."},
                       {66, "$0.00"}}));
  step("D", "Enter 'Y' to delete entry or 'N' to quit:");
  step("N", kEntryQuestion);
  expectRow(kMessageRow, " >> Note! Entry not deleted!!");
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step(kReturn, kDeviceQuestion);
  step("S", kDeviceQuestion);
  step(kReturn, kSlipQuestion);
  step("N", kPostQuestion);
  step("N", kPressReturn);
  step(kReturn, kMenuPrompt);
  leave();

  const std::vector<screentest::Entry> kept = batchEntries();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].key, "MAPLE     ADAMS   A1009");
  EXPECT_EQ(kept[0].recordId, 1);
  EXPECT_EQ(fieldAt(kept[0].data, 2), "1009");
  EXPECT_EQ(fieldAt(kept[0].data, 3), "565.00");
  EXPECT_EQ(kept[1].key, "MAPLE     CRUZ    C3003");
  EXPECT_EQ(fieldAt(kept[1].data, 3), "900.00");
}

// A printer that does not open, or a job that does not reach it, is named
// and does not count as the journal run once.
TEST_F(WaitingBatch, AFailedPrinterIsNoJournal) {
  struct Case {
    const char* what;
    std::string printer;
    const char* message;
  };
  const Case cases[] = {
      {"cannot be opened", "/nonexistent/printer/file", " >> Printer could not be opened."},
      {"job refused", "|cat > /nonexistent/printer/file",
       " >> Printer error: the printer command ended with status 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    writeBatch({amysCheck()});
    start(c.printer);
    continueBatch();
    noNewReceipts();
    step("P", kDeviceQuestion);
    expectRow(kMessageRow, c.message);
    step(kReturn, kDeviceQuestion);
    expectRow(kMessageRow, " Report must be run at least once.");
    step("S", kDeviceQuestion);
    step(kReturn, kPropertyQuestion);
    closeBatch("N");
    leave();
  }
}

}  // namespace
}  // namespace receiptscreen
