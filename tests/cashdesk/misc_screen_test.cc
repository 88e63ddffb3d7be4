// Miscellaneous receipts end to end: a batch with an entry dropped, one
// changed and one deleted by entry number, listed to the printer and
// posted straight to the ledger; then the return of one of its checks
// through menu choice D. A negative receipt, and a returned check of
// nothing, are refused. A batch waiting from an earlier run is offered
// again, never to the other function; a missing file or cash account ends
// the function before anything is entered.
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/cashdesk/receipt_screen_test.h"

namespace receiptscreen {
namespace {

constexpr std::string_view kMiscCashQuestion =
    "Enter account to post cash to or <Return> for common act:";
constexpr std::string_view kAccountQuestion = "Enter Account #:";
constexpr std::string_view kNumberQuestion = "Enter entry number or <Return> to end:";
constexpr std::string_view kGoOnOrDelete = "Enter <C>ontinue with them or <D>elete them:";

class MiscScreenTest : public ReceiptScreenTest {
 protected:
  // One entry from the account question to the letter question; an empty
  // property takes the current one.
  void enterEntry(std::string_view account, std::string_view check, std::string_view amount,
                  std::string_view from, std::string_view what, std::string_view property = "") {
    const auto typed = [](std::string_view text) { return std::string(text) + "\r"; };
    step(typed(account), "Enter Check Number:");
    step(typed(check), "Enter Amount: $");
    step(typed(amount), "Enter Payer:");
    step(typed(from), "Enter Description:");
    step(typed(what), "Enter property name for this account or <Return> for current:");
    step(typed(property), kLetterQuestion);
  }
  // Return at the letter question, the answer to the add question, and
  // `more` at the question whether to enter more, waiting for `next`.
  void addEntry(std::string_view answer, std::string_view more, std::string_view next) {
    step(kReturn, kAddQuestion);
    step(answer, kMoreQuestion);
    step(more, next);
  }
  // From the list's device question: the list on the screen, no
  // correction, the posting question answered, back to the menu.
  void listAndPost(std::string_view post) {
    step("S", kDeviceQuestion);
    step(kReturn, kNumberQuestion);
    step(kReturn, kPostQuestion);
    step(post, kPressReturn);
    step(kReturn, kMenuPrompt);
  }
  std::vector<screentest::Entry> journal(int index = 1) const {
    return screentest::readIndex(file("journala.fle"), index);
  }
};

std::string lineRow(const std::string& label, const std::string& value) {
  return rowOf({{0, label}, {26, value}});
}

TEST_F(MiscScreenTest, ABatchCorrectedPostedAndOneCheckReturned) {
  start();
  step("C", kMiscCashQuestion);
  EXPECT_EQ(reversed(0), " MISCELLANEOUS RECEIPTS ");
  expectRow(kMessageRow, "WARNING: ensure that you use a Current Asset account");
  step(kReturn, kAccountQuestion);
  expectRow(3, lineRow("  Entry Number...........", "1"));
  expectRow(9, "F - Property Name........");

  // The account must be one of the ledger; an empty answer is refused too.
  step("9999\r", kAccountQuestion);
  expectRow(kMessageRow, " Account number 9999 is not in system. Please re-enter.");
  step(kReturn, kAccountQuestion);
  expectRow(kMessageRow, " Account number  is not in system. Please re-enter.");
  enterEntry("4090", "501", "125.50", "CITY WATER DEPT", "REFUND OF DEPOSIT");
  expectRow(4, lineRow("A - Account #............", "4090 - MISCELLANEOUS INCOME"));
  expectRow(5, lineRow("B - Check Number.........", "501"));
  expectRow(6, lineRow("C - Amount...............", "$125.50"));
  expectRow(7, lineRow("D - From.................", "CITY WATER DEPT"));
  expectRow(8, lineRow("E - Description..........", "REFUND OF DEPOSIT"));
  expectRow(9, lineRow("F - Property Name........", "MAPLE"));
  addEntry("Y", "Y", kAccountQuestion);

  // Entry 2 is changed by its letter and then dropped: its number is not
  // given again.
  expectRow(3, lineRow("  Entry Number...........", "2"));
  enterEntry("4090", "502", "40", "ACME VENDING", "VENDING", "OAK");
  // A refund is no receipt: a negative amount is asked again.
  step("C", "Enter Amount: $");
  step("-45\r", "Enter Amount: $");
  expectRow(kMessageRow, " >> A receipt amount cannot be negative.");
  step("45\r", kLetterQuestion);
  expectRow(6, lineRow("C - Amount...............", "$45.00"));
  addEntry("N", "Y", kAccountQuestion);
  expectRow(3, lineRow("  Entry Number...........", "3"));
  enterEntry("4050", "503", "300", "MUTUAL INSURANCE", "STORAGE CLAIM");
  addEntry("Y", "Y", kAccountQuestion);
  enterEntry("4090", "504", "10", "JOHN DOE", "KEY DEPOSIT", "OAK");
  addEntry("Y", kReturn, kDeviceQuestion);

  EXPECT_EQ(reversed(0), " LIST ENTRIES ");
  step(kReturn, kDeviceQuestion);
  expectRow(kMessageRow, " Report must be run at least once.");
  step("P", kDeviceQuestion);
  const size_t listBytes = printed().size();
  expectGolden(printed(), "misc_list_printer.txt");

  // Entry 3 was for 350.00; entry 4 goes.
  step(kReturn, kNumberQuestion);
  EXPECT_EQ(reversed(0), " CHANGE/DELETE ENTRIES ");
  step("2\r", kNumberQuestion);
  expectRow(kMessageRow, " >> Entry number 2 is invalid. Please re-enter.");
  step("X\r", kNumberQuestion);
  expectRow(kMessageRow, " >> Entry number X is invalid. Please re-enter.");
  step("3\r", kEntryQuestion);
  expectRow(kMessageRow, "");
  expectRow(5, lineRow("B - Check Number.........", "503"));
  step("C", kLetterQuestion);
  step("C", "Enter Amount: $");
  step("350\r", kLetterQuestion);
  step(kReturn, "Enter 'Y' to save your change or 'N' to quit:");
  step("Y", kEntryQuestion);
  step("N", kEntryQuestion);
  expectRow(5, lineRow("B - Check Number.........", "504"));
  step("D", "Enter 'Y' to delete entry or 'N' to quit:");
  step("N", kEntryQuestion);
  expectRow(kMessageRow, " >> Note! Entry not deleted!!");
  step("D", "Enter 'Y' to delete entry or 'N' to quit:");
  step("Y", kEntryQuestion);
  expectRow(5, "B - Check Number.........");
  step("C", kEntryQuestion);
  expectRow(kMessageRow, ">> No current record.");
  step("N", kEntryQuestion);
  expectRow(kMessageRow, ">> No more records.");
  step("P", kEntryQuestion);
  expectRow(6, lineRow("C - Amount...............", "$350.00"));
  step("P", kEntryQuestion);
  expectRow(5, lineRow("B - Check Number.........", "501"));
  step("P", kEntryQuestion);
  expectRow(kMessageRow, ">> No more records.");
  step(kReturn, kNumberQuestion);
  step(kReturn, kDeviceQuestion);
  step("S", kDeviceQuestion);
  EXPECT_TRUE(session_->screen().contains("$475.50"));
  step(kReturn, kPostQuestion);
  step("Y", kPressReturn);
  step(kReturn, kMenuPrompt);

  // The water department's check comes back.
  step("D", kMiscCashQuestion);
  EXPECT_EQ(reversed(0), " NSF - MISCELLANEOUS RECIEPTS ");
  expectRow(kMessageRow, "");
  step(kReturn, kAccountQuestion);
  expectRow(3, lineRow("  Entry Number...........", "1"));
  // A returned check of nothing would reverse nothing: no amount and 0.00
  // are asked again, and so is a negative one.
  step("4090\r", "Enter Check Number:");
  step("501\r", "Enter Amount: $");
  for (const char* refused : {"\r", "0\r", "-125.50\r"}) {
    step(refused, "Enter Amount: $");
    expectRow(kMessageRow, refused[0] == '-'
                               ? " >> Amounts of a returned check are entered as received, not "
                                 "negative."
                               : " >> The amount of a returned check cannot be empty or 0.00.");
  }
  step("125.50\r", "Enter Payer:");
  step("CITY WATER DEPT\r", "Enter Description:");
  step("RETURNED CHECK\r", "Enter property name for this account or <Return> for current:");
  step(kReturn, kLetterQuestion);
  addEntry("Y", kReturn, kDeviceQuestion);
  step("P", kDeviceQuestion);
  expectGolden(printed().substr(listBytes), "misc_nsf_list_printer.txt");
  step(kReturn, kNumberQuestion);
  step(kReturn, kPostQuestion);
  step("Y", kPressReturn);
  step(kReturn, kMenuPrompt);
  leave();

  const auto tx = [](const char* acct, const char* from, const char* side, const char* what,
                     const char* number, const char* amount) {
    return std::vector<std::string>{acct,   "CR",    from,   side,   what,
                                    kToday, "MAPLE", number, amount, amount};
  };
  EXPECT_EQ(transactions(),
            (std::vector<std::vector<std::string>>{
                tx("1010", "CITY WATER DEPT", "D", "REFUND OF DEPOSIT", "501", "125.50"),
                tx("4090", "CITY WATER DEPT", "C", "REFUND OF DEPOSIT", "501", "125.50"),
                tx("1010", "MUTUAL INSURANCE", "D", "STORAGE CLAIM", "503", "350.00"),
                tx("4050", "MUTUAL INSURANCE", "C", "STORAGE CLAIM", "503", "350.00"),
                tx("1010", "CITY WATER DEPT", "C", "RETURNED CHECK", "501", "125.50"),
                tx("4090", "CITY WATER DEPT", "D", "RETURNED CHECK", "501", "125.50"),
            }));
  const struct {
    const char* number;
    const char* amount;
  } accounts[] = {{"1010", "5350.00"}, {"4050", "350.00"}, {"4090", "0.00"}};
  for (const auto& a : accounts) {
    EXPECT_EQ(account(a.number), (std::vector<std::string>{a.amount, a.amount, kToday}))
        << a.number;
  }
  EXPECT_TRUE(journal().empty()) << "every posted entry left the batch";
  ASSERT_EQ(journal(20).size(), 1u);
  EXPECT_EQ(journal(20)[0].data, std::string("NSF\0", 4));
  EXPECT_TRUE(screentest::readIndex(file("tchecksa.fle"), 1).empty()) << "no tenant history";
}

// Receipts an earlier run did not post are offered at C and posted once;
// at D they are not taken for returned checks.
TEST_F(MiscScreenTest, AWaitingBatch) {
  start();
  step("C", kMiscCashQuestion);
  step(kReturn, kAccountQuestion);
  enterEntry("4090", "601", "20", "VENDING CO", "VENDING");
  addEntry("Y", kReturn, kDeviceQuestion);
  listAndPost("N");
  EXPECT_EQ(session_->timesWritten("Entries not posted at this time !!"), 1);

  // The batch is dealt with before the cash account is asked.
  step("D", "Enter <D>elete them or <Return> to go back:");
  expectRow(kMessageRow, "Misc. receipts not yet posted from an earlier batch: 1, total $20.00");
  step(kReturn, kMenuPrompt);
  ASSERT_EQ(journal().size(), 1u);

  step("C", kGoOnOrDelete);
  step("C", kMiscCashQuestion);
  step(kReturn, kAccountQuestion);
  expectRow(3, lineRow("  Entry Number...........", "2"));
  enterEntry("4090", "602", "5", "VENDING CO", "VENDING");
  addEntry("Y", kReturn, kDeviceQuestion);
  listAndPost("Y");
  leave();
  EXPECT_EQ(transactions().size(), 4u) << "each entry posted once";
  EXPECT_EQ(account("4090")[1], "25.00");
  EXPECT_TRUE(journal().empty());
}

// Without the transaction file, or without the common cash account, the
// function says so and ends before anything is entered. (Without a ledger
// file cashdesk does not start.)
TEST_F(MiscScreenTest, AMissingFileOrCashAccountEndsTheFunction) {
  struct Case {
    const char* what;
    bool (*breakData)(const startuptest::DataSet&);
    const char* message;
  };
  const Case cases[] = {
      {"transactions", [](const startuptest::DataSet& d) { return d.removeFile("transa.fle"); },
       " >> Transaction file not found. Cannot continue!"},
      {"cash account",
       [](const startuptest::DataSet& d) { return d.removeEntry("ledgera.fle", 11, "CASH"); },
       "All Ledger Defaults not found. Use Maintain System."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_TRUE(c.breakData(*data_));
    start();
    for (const char* choice : {"C", "D"}) {
      step(choice, kPressReturn);
      expectRow(kMessageRow, c.message);
      step(kReturn, kMenuPrompt);
    }
    leave();
    EXPECT_TRUE(journal(20).empty()) << "no batch was started";
  }
}

}  // namespace
}  // namespace receiptscreen
