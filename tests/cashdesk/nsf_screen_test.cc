// Returned (NSF) tenant checks end to end: two receipts posted through
// menu choice A and then returned through menu choice B leave the tenants
// owing what they owed and the ledger as it was; a negative amount and a
// check amount of nothing refused; a returned check that was never
// received asked about; a batch of returned checks waiting from an earlier
// run continued, and one of receipts never taken for it; the member
// wording.
#include <string>
#include <vector>

#include "receipts/receipts_test_support.h"
#include "records/records.h"
#include "tests/cashdesk/receipt_screen_test.h"

namespace receiptscreen {
namespace {

using receiptstest::changedFields;

constexpr std::string_view kAmountQuestion = "Enter Check Amount:";
constexpr std::string_view kNotBalanced = " >> Total receipts do not equal check amount!";
constexpr std::string_view kNoNegative =
    " >> Amounts of a returned check are entered as received, not negative.";
constexpr std::string_view kNeedsAmount =
    " >> The amount of a returned check cannot be empty or 0.00.";
constexpr std::string_view kAnywayAdd = "Reverse it anyway? Enter 'Y' to add entry or 'N' to quit:";

class NsfScreenTest : public ReceiptScreenTest {
 protected:
  // Menu choice B with the common cash account, up to the property
  // question of the first check.
  void beginNsfBatch() {
    step("B", kCashQuestion);
    step(kReturn, kPropertyQuestion);
  }
  // One returned check from the property question (Return: the current
  // one) to the letter question: the tenant, the number and the amount.
  void enterCheck(std::string_view name, std::string_view check, std::string_view amount) {
    step(kReturn, kNameQuestion);
    step(std::string(name) + std::string(kReturn), kConfirmQuestion);
    step("Y", kCheckNumberQuestion);
    step(std::string(check) + std::string(kReturn), kAmountQuestion);
    step(std::string(amount) + std::string(kReturn), kLetterQuestion);
  }
  // A line typed at the letter question.
  void line(std::string_view letter, std::string_view question, std::string_view amount) {
    step(letter, question);
    step(std::string(amount) + std::string(kReturn), kLetterQuestion);
  }
  // From the correction's property question: no correction, the posting
  // question answered, back to the menu.
  void closeBatch(std::string_view post) {
    step(kReturn, kNameQuestion);
    step(kReturn, kPostQuestion);
    step(post, kPressReturn);
    step(kReturn, kMenuPrompt);
  }
  // The history: key, amount and check number of every entry.
  std::vector<std::vector<std::string>> history() const {
    std::vector<std::vector<std::string>> all;
    for (const screentest::Entry& e : screentest::readIndex(file("tchecksa.fle"), 1)) {
      all.push_back({e.key, std::string(fieldAt(e.data, 4)), std::string(fieldAt(e.data, 5))});
    }
    return all;
  }
};

// CARLA CRUZ pays her billed rent and late fee, AMY ADAMS her pending
// charges and parking; both checks come back. CARLA's record is as before
// but for the count of returned checks. AMY's pending charges were billed
// by the receipt, so they now stand in her dues and her balance, and she
// owes the 565.00 she owed before. Every account holds what it held.
TEST_F(NsfScreenTest, ReceiptsReturnedPutTheTenantsAndTheLedgerBack) {
  const char* const kAccounts[] = {"1010", "4010", "4020", "4030", "4040", "4050"};
  std::vector<std::vector<std::string>> accountsBefore;
  for (const char* a : kAccounts) accountsBefore.push_back(account(a));
  const std::string amyBefore = tenant("MAPLE     ADAMS   A", 1);
  const std::string carlaBefore = tenant("MAPLE     CRUZ    C", 3);

  start();
  beginBatch();
  enterReceipt("CRUZ", "3003", "900.00");
  addReceipt("Y", kPropertyQuestion);
  enterReceipt("ADAMS", "1001", "565.00");
  addReceipt(kReturn, kDeviceQuestion);
  step("S", kDeviceQuestion);
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step(kReturn, kSlipQuestion);
  step("N", kPostQuestion);
  step("Y", kPressReturn);
  step(kReturn, kMenuPrompt);

  // The returned checks: no amount due, no late fee, no payment line.
  beginNsfBatch();
  EXPECT_EQ(reversed(0), " ENTER TENANT NSF CHECKS ");
  expectRow(7, "");
  step(kReturn, kNameQuestion);
  step("CRUZ\r", kConfirmQuestion);
  expectRow(5, rowOf({{0, "Multiple Item Total:"}, {21, "$0.00"}}));
  expectRow(7, "");
  step("Y", kCheckNumberQuestion);
  step("3003\r", kAmountQuestion);
  step("-900\r", kAmountQuestion);
  expectRow(kMessageRow, std::string(kNoNegative));
  // A returned check of nothing would reverse nothing.
  for (const char* refused : {"\r", "0\r"}) {
    step(refused, kAmountQuestion);
    expectRow(kMessageRow, std::string(kNeedsAmount));
  }
  step("900\r", kLetterQuestion);
  expectRow(11, rowOf({{0, "B - Check Amount........."},
                       {26, "$900.00"},
                       {40, "L - Storage.............."},
                       {66, "$0.00"}}));
  expectRow(12, rowOf({{0, "C - Rent................."}, {26, "$0.00"}}));
  expectRow(kMessageRow, std::string(kNotBalanced));
  expectRow(6, "");
  line("C", "Enter Amount for Rent:", "875");
  step("E", "Enter Amount for Late Fee:");
  step("-25\r", "Enter Amount for Late Fee:");
  expectRow(kMessageRow, std::string(kNoNegative));
  step("25\r", kLetterQuestion);
  expectRow(6, "");
  // The receipt of the check is in the history: the plain question.
  step(kReturn, kAddQuestion);
  expectRow(kPromptRow, std::string(kAddQuestion));
  expectRow(kMessageRow, "");
  step("Y", kMoreQuestion);
  step("Y", kPropertyQuestion);
  enterCheck("ADAMS", "1001", "565");
  line("C", "Enter Amount for Rent:", "500");
  line("D", "Enter Amount for Other Fees:", "25");
  line("K", "Parking:", "40");
  step(kReturn, kAddQuestion);
  expectRow(kPromptRow, std::string(kAddQuestion));
  step("Y", kMoreQuestion);

  // The list must be produced once; to the printer. No deposit slip, and
  // the posting question stands without a title.
  step(kReturn, kDeviceQuestion);
  EXPECT_EQ(reversed(0), " LIST NSF CHECKS ");
  step(kReturn, kDeviceQuestion);
  expectRow(kMessageRow, " Report must be run at least once.");
  step("P", kDeviceQuestion);
  const std::string list = printed();
  step(kReturn, kPropertyQuestion);
  EXPECT_EQ(reversed(0), " CHANGE/DELETE NSF CHECKS ");
  step(kReturn, kNameQuestion);
  step(kReturn, kPostQuestion);
  EXPECT_EQ(session_->timesWritten("Do you want to print a deposit slip?"), 1);
  step("Y", kPressReturn);
  step(kReturn, kMenuPrompt);

  // AMY owes what she owed before the receipt.
  beginBatch();
  step(kReturn, kNameQuestion);
  step("ADAMS\r", kConfirmQuestion);
  expectRow(7, rowOf({{29, "Amount Due:"}, {41, "$565.00"}}));
  step(kReturn, kMoreQuestion);
  step(kReturn, kMenuPrompt);
  leave();

  expectGolden(list, "nsf_list_printer.txt");

  EXPECT_EQ(changedFields(carlaBefore, tenant("MAPLE     CRUZ    C", 3)), (Fields{{20, "1"}}));
  EXPECT_EQ(
      changedFields(amyBefore, tenant("MAPLE     ADAMS   A", 1)),
      (Fields{{20, "1"}, {41, "Y"}, {31, "565.00"}, {45, "500.00"}, {46, "25.00"}, {47, "40.00"}}));

  for (size_t i = 0; i < std::size(kAccounts); ++i) {
    const std::vector<std::string> now = account(kAccounts[i]);
    EXPECT_EQ(now[0], accountsBefore[i][0]) << kAccounts[i] << " nets to zero";
    EXPECT_EQ(now[1], accountsBefore[i][1]) << kAccounts[i] << " nets to zero";
  }

  const auto tx = [](const char* acct, const char* name, const char* side, const char* what,
                     const char* number, const char* amount, const char* check) {
    return std::vector<std::string>{acct,   "CR",    name,   side,   what,
                                    kToday, "MAPLE", number, amount, check};
  };
  EXPECT_EQ(transactions(),
            (std::vector<std::vector<std::string>>{
                tx("1010", "ADAMS, AMY", "D", "ADAMS, AMY", "1001", "565.00", "565.00"),
                tx("4010", "ADAMS, AMY", "C", "ADAMS, AMY", "1001", "500.00", "565.00"),
                tx("4020", "ADAMS, AMY", "C", "ADAMS, AMY", "1001", "25.00", "565.00"),
                tx("4040", "ADAMS, AMY", "C", "ADAMS, AMY", "1001", "40.00", "565.00"),
                tx("1010", "CRUZ, CARLA", "D", "CRUZ, CARLA", "3003", "900.00", "900.00"),
                tx("4010", "CRUZ, CARLA", "C", "CRUZ, CARLA", "3003", "875.00", "900.00"),
                tx("4030", "CRUZ, CARLA", "C", "CRUZ, CARLA", "3003", "25.00", "900.00"),
                tx("1010", "ADAMS, AMY", "C", "NSF CHECK", "1001", "565.00", "565.00"),
                tx("4010", "ADAMS, AMY", "D", "NSF CHECK", "1001", "500.00", "565.00"),
                tx("4020", "ADAMS, AMY", "D", "NSF CHECK", "1001", "25.00", "565.00"),
                tx("4040", "ADAMS, AMY", "D", "NSF CHECK", "1001", "40.00", "565.00"),
                tx("1010", "CRUZ, CARLA", "C", "NSF CHECK", "3003", "900.00", "900.00"),
                tx("4010", "CRUZ, CARLA", "D", "NSF CHECK", "3003", "875.00", "900.00"),
                tx("4030", "CRUZ, CARLA", "D", "NSF CHECK", "3003", "25.00", "900.00"),
            }));
  EXPECT_EQ(history(), (std::vector<std::vector<std::string>>{
                           {"MAPLE     ADAMS   A0000000001261222", "565.00", "1001"},
                           {"MAPLE     ADAMS   A0000000001261222", "-565.00", "1001"},
                           {"MAPLE     CRUZ    C0000000003261222", "900.00", "3003"},
                           {"MAPLE     CRUZ    C0000000003261222", "-900.00", "3003"},
                       }));
  EXPECT_TRUE(batchEntries().empty()) << "every reversed check left the batch";
}

// DAN DAVIS never paid check 4004: the check is named and the user asked,
// N drops it, Y takes it. A change that leaves a check without a receipt
// is asked about again before it is saved.
TEST_F(NsfScreenTest, ACheckNeverReceivedIsAskedAbout) {
  start();
  beginNsfBatch();
  enterCheck("DAVIS", "4004", "650");
  line("C", "Enter Amount for Rent:", "650");
  step(kReturn, kAnywayAdd);
  expectRow(kMessageRow, " >> No receipt of check 4004 for $650.00 from this tenant was posted.");
  step("N", kMoreQuestion);
  expectRow(kMessageRow, " >> Note! Entry not added!!");
  step("Y", kPropertyQuestion);
  enterCheck("DAVIS", "4004", "650");
  line("C", "Enter Amount for Rent:", "650");
  step(kReturn, kAnywayAdd);
  step("Y", kMoreQuestion);
  expectRow(kMessageRow, "");
  step(kReturn, kDeviceQuestion);
  step("S", kDeviceQuestion);
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step("DAVIS\r", kEntryQuestion);
  step("C", kLetterQuestion);
  line("B", "Enter Check Amount: $", "600");
  line("C", "Enter Amount for Rent:", "600");
  step(kReturn, "Reverse it anyway? Enter 'Y' to save your change or 'N' to quit:");
  expectRow(kMessageRow, " >> No receipt of check 4004 for $600.00 from this tenant was posted.");
  step("N", kEntryQuestion);
  expectRow(kMessageRow, " >> Note! Changes not saved!!");
  step(kReturn, kPropertyQuestion);
  closeBatch("N");
  leave();

  const std::vector<screentest::Entry> kept = batchEntries();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].key, "MAPLE     DAVIS   D4004");
  EXPECT_EQ(fieldAt(kept[0].data, 3), "650.00");
  EXPECT_EQ(fieldAt(kept[0].data, 4), "650.00");
  EXPECT_TRUE(transactions().empty());
}

// Returned checks left from an earlier run are offered at B, gone on with
// and posted once; receipts left at B are not taken for returned checks.
TEST_F(NsfScreenTest, WaitingBatches) {
  writeBatch({{3,
               {{1, "CRUZ, CARLA"},
                {2, "3003"},
                {3, "900.00"},
                {4, "875.00"},
                {6, "25.00"},
                {13, "MAPLE"}}}},
             true, true);
  const std::string carlaBefore = tenant("MAPLE     CRUZ    C", 3);
  start();
  step("B", kCashQuestion);
  step(kReturn, "Enter <C>ontinue with them or <D>elete them:");
  expectRow(kMessageRow, "NSF checks not yet posted from an earlier batch: 1, total $900.00");
  step("C", kPropertyQuestion);
  EXPECT_EQ(reversed(0), " ENTER TENANT NSF CHECKS ");
  step(kReturn, kNameQuestion);
  step(kReturn, kMoreQuestion);
  step(kReturn, kDeviceQuestion);
  step("S", kDeviceQuestion);
  step(kReturn, kPropertyQuestion);
  closeBatch("Y");
  leave();
  EXPECT_EQ(changedFields(carlaBefore, tenant("MAPLE     CRUZ    C", 3)),
            (Fields{{20, "1"},
                    {31, "1750.00"},
                    {43, "50.00"},
                    {44, "7850.00"},
                    {45, "1750.00"},
                    {30, "7875.00"}}));
  EXPECT_EQ(transactions().size(), 3u);
  EXPECT_TRUE(batchEntries().empty());

  writeBatch({{1, {{1, "ADAMS, AMY"}, {2, "1001"}, {3, "565.00"}, {4, "565.00"}, {13, "MAPLE"}}}});
  start();
  step("B", kCashQuestion);
  step(kReturn, "Enter <D>elete them or <Return> to go back:");
  expectRow(kMessageRow, "Receipts not yet posted from an earlier batch: 1, total $565.00");
  session_->send("C");  // no continuing with receipts here
  step(kReturn, kMenuPrompt);
  leave();
  ASSERT_EQ(batchEntries().size(), 1u);
  EXPECT_EQ(batchEntries(20)[0].data, std::string("RECEIPTS\0", 9));
}

// A condominium: the member title, heading and words, one column.
TEST_F(NsfScreenTest, MembersOfACondominium) {
  ASSERT_TRUE(data_->storeText("chain.fle", 1, "GROUP", "b"));
  ASSERT_TRUE(data_->storeText("chain.fle", 1, "CURPROP", "HARBOR"));
  start();
  expectRow(4, rowOf({{22, "<B>  Enter Member NSF"}}));
  beginNsfBatch();
  EXPECT_EQ(reversed(0), " ENTER MEMBER NSF CHECKS ");
  expectRow(4, rowOf({{0, "Base Fee:"}, {25, "Other Fees:"}, {52, "Current Balance:"}}));
  enterCheck("FOX", "7001", "320");
  line("C", "Enter Amount for Fees:", "320");
  step(kReturn, kAnywayAdd);
  expectRow(kMessageRow, " >> No receipt of check 7001 for $320.00 from this member was posted.");
  step("Y", kMoreQuestion);
  step(kReturn, kDeviceQuestion);
  step("S", kDeviceQuestion);
  EXPECT_TRUE(session_->screen().contains(
      "Prop ID    Unit#    Check#    Member                           Amount"));
  EXPECT_EQ(session_->timesWritten("T E N A N T   N S F   C H E C K S"), 1);
  step(kReturn, kPropertyQuestion);
  closeBatch("N");
  leave();
}

}  // namespace
}  // namespace receiptscreen
