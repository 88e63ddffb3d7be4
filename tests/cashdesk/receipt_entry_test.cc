// The questions of one receipt: the browse inside the property, the
// letter loop's refusals (a receipt that does not balance, an empty check
// number, an unknown account, a negative amount), and the function's end
// before anything is entered when a file or a default is missing (and, for
// a file that is there but unusable, why).
#include <fstream>
#include <string>
#include <vector>

#include "tests/cashdesk/receipt_screen_test.h"
#include "tests/harness/golden.h"

namespace receiptscreen {
namespace {

constexpr std::string_view kNoMoreRecords = ">> No more records.";
constexpr std::string_view kNoCurrentRecord = ">> No current record.";

std::string nameRow(const std::string& name, const std::string& unit) {
  return rowOf(
      {{0, "Prop ID:"}, {9, "MAPLE"}, {20, "Name:"}, {26, name}, {58, "Unit Number:"}, {71, unit}});
}
const std::string kNoTenantRow =
    rowOf({{0, "Prop ID:"}, {9, "MAPLE"}, {20, "Name:"}, {58, "Unit Number:"}});

// N past MAPLE's last tenant leaves none shown and stays refused until P
// has found one again; a name after every tenant of the property finds
// none, and P from there finds the last.
TEST_F(ReceiptScreenTest, TheBrowseStaysInsideTheProperty) {
  start();
  beginBatch();
  step(kReturn, kNameQuestion);
  step("DAVIS\r", kConfirmQuestion);
  expectRow(3, nameRow("DAN DAVIS", "104"));
  step("N", kNoMoreRecords, kMessageRow);
  expectRow(3, kNoTenantRow);
  expectRow(7, rowOf({{29, "Amount Due:"}}));
  step("Y", kNoCurrentRecord, kMessageRow);
  step("N", kNoMoreRecords, kMessageRow);
  step("P", kConfirmQuestion);
  expectRow(3, nameRow("DAN DAVIS", "104"));
  step("P", kConfirmQuestion);
  expectRow(3, nameRow("CARLA CRUZ", "103"));
  step(kReturn, kMoreQuestion);

  step("Y", kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step("ZZ\r", kNoMoreRecords, kMessageRow);
  expectRow(3, kNoTenantRow);
  step("N", kNoMoreRecords, kMessageRow);
  step("P", kConfirmQuestion);
  expectRow(3, nameRow("DAN DAVIS", "104"));
  step(kReturn, kMoreQuestion);

  // Another property's tenants through the property question.
  step("Y", kPropertyQuestion);
  step("ELM\r", "Property name ELM is not in current group. Please re-enter.", kMessageRow);
  step("OAK\r", kNameQuestion);
  step("E\r", kConfirmQuestion);
  // The unit number's nine columns run to the screen's last.
  expectRow(3, rowOf({{0, "Prop ID:"},
                      {9, "OAK"},
                      {20, "Name:"},
                      {26, "EVE EVANS"},
                      {58, "Unit Number:"},
                      {71, "GARDEN-2B"}}));
  // Charges pending: rent 700 and storage 500 of 1000 shares of 60.00.
  expectRow(5, rowOf({{0, "Multiple Item Total:"}, {21, "$30.00"}}));
  expectRow(7, rowOf({{29, "Amount Due:"}, {41, "$730.00"}}));
  step("P", kNoMoreRecords, kMessageRow);
  step(kReturn, kMoreQuestion);
  step(kReturn, kMenuPrompt);
  leave();
  EXPECT_TRUE(batchEntries().empty());
}

// A cent from a tenant who owes nothing does not balance until it is on a
// line. Line A refuses an empty number; line J an account the ledger does
// not know; every amount line a negative amount.
TEST_F(ReceiptScreenTest, TheLetterLoopRefuses) {
  start();
  beginBatch();
  enterReceipt("DAVIS", "4004", "0.00", "0.01");
  expectRow(6, "");  // no overpayment is shown when nothing is due
  expectRow(kMessageRow, " >> Total receipts do not equal check amount!");
  step(kReturn, kLetterQuestion);
  expectRow(kMessageRow, " >> Total receipts do not equal check amount!");

  step("A", kCheckNumberQuestion);
  step(kReturn, kCheckNumberQuestion);
  expectRow(kMessageRow, " >> A check number is required.");
  step("4005\r", kLetterQuestion);
  expectRow(10, rowOf({{0, "A - Check Number........."},
                       {26, "4005"},
                       {40, "K - Parking.............."},
                       {66, "$0.00"}}));

  step("J", "Enter Account #:");
  step("9999\r", "Enter Account #:");
  expectRow(kMessageRow, " Account number 9999 is not in system. Please re-enter.");
  step("4090\r", "Enter Amount for this account:");
  // The label names the account; its value at column 26 covers the rest.
  expectRow(19, rowOf({{0, "J - 4090 - MISCELLANEOUS INCOME"}, {26, "$0.00"}}));
  step("-1\r", "Enter Amount for this account:");
  expectRow(kMessageRow, " >> A receipt amount cannot be negative.");
  step("0.01\r", kLetterQuestion);
  expectRow(19, rowOf({{0, "J - 4090 - MISCELLANEOUS INCOME"}, {26, "$0.01"}}));
  expectRow(kMessageRow, "");

  step("C", "Enter Amount for Rent:");
  step("-5\r", "Enter Amount for Rent:");
  expectRow(kMessageRow, " >> A receipt amount cannot be negative.");
  step(kReturn, kLetterQuestion);
  expectRow(12, rowOf({{0, "C - Rent................."}, {26, "$0.00"}}));

  // Balanced: Return leaves the loop; N drops the receipt.
  step(kReturn, kAddQuestion);
  step("N", kMoreQuestion);
  expectRow(kMessageRow, " >> Note! Entry not added!!");
  step(kReturn, kMenuPrompt);
  leave();
  EXPECT_TRUE(batchEntries().empty());
  EXPECT_TRUE(transactions().empty());
}

// Without one of its files, or with a default missing, the function ends
// at once with its message and the menu comes back.
TEST_F(ReceiptScreenTest, AMissingFileOrDefaultEndsTheFunction) {
  struct Case {
    const char* what;
    bool (*breakData)(const startuptest::DataSet&);
    const char* message;
    const char* cause;  // on the row below the message
  };
  const Case cases[] = {
      {"tenant check history",
       [](const startuptest::DataSet& d) { return d.removeFile("tchecksa.fle"); },
       " >> Check file not found. Cannot continue!", ""},
      {"transactions", [](const startuptest::DataSet& d) { return d.removeFile("transa.fle"); },
       " >> Transaction file not found. Cannot continue!", ""},
      // A file that is there but unusable keeps the message and says why.
      {"a damaged tenant file",
       [](const startuptest::DataSet& d) {
         std::string bytes = golden::readFile(d.file("tenanta.fle"));
         bytes[0] = 'X';  // the first byte of the signature
         std::ofstream(d.file("tenanta.fle"), std::ios::binary | std::ios::trunc) << bytes;
         return true;
       },
       " >> Tenant file not found. Cannot continue!",
       ">> tenanta.fle is damaged: run fle check on it"},
      {"security deposit account",
       [](const startuptest::DataSet& d) { return d.removeEntry("ledgera.fle", 11, "SEC"); },
       "All Ledger Defaults not found. Use Maintain System.", ""},
      {"a named item's account",
       [](const startuptest::DataSet& d) { return d.removeEntry("ledgera.fle", 11, "MULTI2"); },
       "All Ledger Defaults not found. Use Maintain System.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_TRUE(c.breakData(*data_));
    start();
    step("A", kPressReturn);
    expectRow(kMessageRow, c.message);
    expectRow(kMessageRow + 1, c.cause);
    step(kReturn, kMenuPrompt);
    expectRow(kMessageRow + 1, "");
    leave();
    EXPECT_TRUE(batchEntries(20).empty()) << "no batch was started";
  }
}

}  // namespace
}  // namespace receiptscreen
