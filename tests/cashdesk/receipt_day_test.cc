// A day of tenant receipts end to end: three checks entered (one paying
// rent with charges pending and an item, one from a tenant with a credit,
// one overpaying onto advance rent), a Return refused while a receipt does
// not balance, a duplicate check number, a correction, the journal and the
// deposit slip to the printer, the posting, and everything the files hold
// afterwards. Then the member wording of a condominium group.
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/cashdesk/receipt_screen_test.h"

namespace receiptscreen {
namespace {

// Rows 10 to 19 hold lines A to J; with items K to O stand beside the first
// five at column 40, their values at column 66.
std::string lineRow(const std::string& label, const std::string& value,
                    const std::string& itemLabel = "", const std::string& itemValue = "") {
  std::vector<std::pair<int, std::string>> placed = {{0, label}, {26, value}};
  if (!itemLabel.empty()) {
    placed.push_back({40, itemLabel});
    placed.push_back({66, itemValue});
  }
  return rowOf(placed);
}

// The tenant header of rows 3 and 4.
std::string nameRow(const std::string& name, const std::string& unit) {
  return rowOf(
      {{0, "Prop ID:"}, {9, "MAPLE"}, {20, "Name:"}, {26, name}, {58, "Unit Number:"}, {71, unit}});
}
std::string chargeRow(const std::string& base, const std::string& fees,
                      const std::string& balance) {
  return rowOf({{0, "Base Rent:"},
                {11, base},
                {25, "Other Fees:"},
                {38, fees},
                {52, "Current Balance:"},
                {69, balance}});
}

TEST_F(ReceiptScreenTest, ADayOfTenantReceipts) {
  start();
  step("A", kCashQuestion);
  expectRow(kMessageRow, "WARNING: ensure that you use a Current Asset account");
  step(kReturn, kPropertyQuestion);
  EXPECT_EQ(reversed(0), " ENTER CASH RECEIPTS ");
  expectRow(5, "Multiple Item Total:");
  expectRow(7, rowOf({{29, "Amount Due:"}}));
  expectRow(9, rowOf({{29, "Breakdown of Receipts"}}));
  expectRow(10, lineRow("A - Check Number.........", "", "K - Parking..............", ""));
  expectRow(19, "J - Other................");

  // Charges pending: rent 500, fees 25 and parking 40 make 565.00 due, and
  // the check for that spreads over them.
  step(kReturn, kNameQuestion);
  expectRow(3, rowOf({{0, "Prop ID:"}, {9, "MAPLE"}, {20, "Name:"}, {58, "Unit Number:"}}));
  step("ADAMS\r", kConfirmQuestion);
  expectRow(3, nameRow("AMY ADAMS", "101"));
  expectRow(4, chargeRow("$500.00", "$25.00", "$0.00"));
  expectRow(5, rowOf({{0, "Multiple Item Total:"}, {21, "$40.00"}}));
  expectRow(7, rowOf({{29, "Amount Due:"}, {41, "$565.00"}}));
  step("Y", kCheckNumberQuestion);
  step("1001\r", "Enter Check Amount: [565.00]");
  expectRow(kMessageRow, "Press <Return> for amount due in brackets.");
  step(kReturn, kLetterQuestion);
  expectRow(10,
            lineRow("A - Check Number.........", "1001", "K - Parking..............", "$40.00"));
  expectRow(11,
            lineRow("B - Check Amount.........", "$565.00", "L - Storage..............", "$0.00"));
  expectRow(12, lineRow("C - Rent.................", "$500.00"));
  expectRow(13, lineRow("D - Other Fees...........", "$25.00"));
  expectRow(15, lineRow("F - Advance Rent.........", "$0.00"));
  expectRow(6, "");
  addReceipt("Y", kPropertyQuestion);

  // A credit of 150.00 pays part of the rent first.
  enterReceipt("BAKER", "2002", "650.00");
  expectRow(4, chargeRow("$800.00", "$0.00", "-$150.00"));
  expectRow(12, lineRow("C - Rent.................", "$650.00"));
  addReceipt("Y", kPropertyQuestion);

  // 1000.00 against 900.00 due: 100.00 on no line until it goes to advance
  // rent; until then Return is refused.
  enterReceipt("CRUZ", "3003", "900.00", "1000");
  expectRow(5,
            rowOf({{0, "Multiple Item Total:"}, {21, "$0.00"}, {59, "Late Fee:"}, {69, "$25.00"}}));
  expectRow(6, rowOf({{24, "*** OVERPAYMENT $100.00     ***"}}));
  expectRow(12, lineRow("C - Rent.................", "$875.00"));
  expectRow(14, lineRow("E - Late Fee.............", "$25.00"));
  expectRow(kMessageRow, " >> Total receipts do not equal check amount!");
  step(kReturn, kLetterQuestion);
  expectRow(kMessageRow, " >> Total receipts do not equal check amount!");
  step("F", "Enter Amount for Advance Rent:");
  step("100\r", kLetterQuestion);
  expectRow(15, lineRow("F - Advance Rent.........", "$100.00"));
  expectRow(kMessageRow, "");
  addReceipt("Y", kPropertyQuestion);

  // The same check number for the same tenant is refused; an empty one then
  // gives the receipt up.
  step(kReturn, kNameQuestion);
  step("ADAMS\r", kConfirmQuestion);
  step("Y", kCheckNumberQuestion);
  step("1001\r", kCheckNumberQuestion);
  expectRow(kMessageRow, "Duplicate check numbers for same tenant not allowed.");
  step(kReturn, kMoreQuestion);

  // The journal must be produced once; on the screen first.
  step(kReturn, kDeviceQuestion);
  EXPECT_EQ(reversed(0), " LIST CASH RECEIPTS ");
  step(kReturn, kDeviceQuestion);
  expectRow(kMessageRow, " Report must be run at least once.");
  step("S", kDeviceQuestion);
  EXPECT_TRUE(session_->screen().contains("*** Total Receipts ***"));

  // BAKER's check was 600.00, not 650.00.
  step(kReturn, kPropertyQuestion);
  EXPECT_EQ(reversed(0), " CHANGE/DELETE CASH RECEIPTS ");
  step(kReturn, kNameQuestion);
  step("BAKER\r", kEntryQuestion);
  expectRow(3, nameRow("BOB BAKER", "102"));
  expectRow(10, lineRow("A - Check Number.........", "2002", "K - Parking..............", "$0.00"));
  step("C", kLetterQuestion);
  step("B", "Enter Check Amount: $");
  step("600\r", kLetterQuestion);
  step("C", "Enter Amount for Rent:");
  step("600\r", kLetterQuestion);
  expectRow(6, rowOf({{23, "*** UNDERPAYMENT  $50.00     ***"}}));
  EXPECT_EQ(reversed(6), " $50.00 ");
  step(kReturn, "Enter 'Y' to save your change or 'N' to quit:");
  step("Y", kEntryQuestion);
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);

  // Changed, so the journal again, this time to the printer; then the slip.
  step(kReturn, kDeviceQuestion);
  step("P", kDeviceQuestion);
  step(kReturn, kSlipQuestion);
  step("Y", kDeviceQuestion);
  EXPECT_EQ(reversed(0), " DEPOSIT SLIP ");
  step("P", kDeviceQuestion);
  expectGolden(printed(), "receipts_day_printer.txt");

  step(kReturn, kPostQuestion);
  EXPECT_EQ(reversed(0), " POST RECEIPTS ");
  step("Y", kPressReturn);
  step(kReturn, kMenuPrompt);
  leave();

  // The tenants: dues, balance, received and the charges flag.
  struct TenantCase {
    const char* key;
    int id;
    Fields fields;
  };
  const TenantCase tenants[] = {
      {"MAPLE     ADAMS   A",
       1,
       {{31, "0.00"},
        {41, "Y"},
        {45, "0.00"},
        {46, "0.00"},
        {47, "0.00"},
        {48, "0.00"},
        {30, "1465.00"},
        {44, "1565.00"}}},
      {"MAPLE     BAKER   B",
       2,
       {{31, "50.00"}, {41, "Y"}, {45, "200.00"}, {30, "4600.00"}, {44, "4600.00"}}},
      {"MAPLE     CRUZ    C",
       3,
       {{31, "-100.00"}, {41, "Y"}, {43, "0.00"}, {45, "0.00"}, {30, "9625.00"}, {44, "9750.00"}}},
  };
  for (const TenantCase& t : tenants) {
    const std::string record = tenant(t.key, t.id);
    for (const auto& [field, text] : t.fields) {
      EXPECT_EQ(fieldAt(record, field), text) << t.key << " field " << field;
    }
  }
  EXPECT_EQ(fieldAt(tenant("MAPLE     DAVIS   D", 4), 44), "650.00");

  const std::vector<std::string> today = {kToday};
  struct AccountCase {
    const char* number;
    const char* amount;
    const char* date;
  };
  const AccountCase accounts[] = {
      {"1010", "7165.00", kToday}, {"4010", "2075.00", kToday}, {"4020", "25.00", kToday},
      {"4030", "25.00", kToday},   {"4040", "40.00", kToday},   {"4050", "0.00", "113026"},
  };
  for (const AccountCase& a : accounts) {
    EXPECT_EQ(account(a.number), (std::vector<std::string>{a.amount, a.amount, a.date}))
        << a.number;
  }

  const auto tx = [](const char* acct, const char* name, const char* side, const char* number,
                     const char* amount, const char* check) {
    return std::vector<std::string>{acct,   "CR",    name,   side,   name,
                                    kToday, "MAPLE", number, amount, check};
  };
  EXPECT_EQ(transactions(), (std::vector<std::vector<std::string>>{
                                tx("1010", "ADAMS, AMY", "D", "1001", "565.00", "565.00"),
                                tx("4010", "ADAMS, AMY", "C", "1001", "500.00", "565.00"),
                                tx("4020", "ADAMS, AMY", "C", "1001", "25.00", "565.00"),
                                tx("4040", "ADAMS, AMY", "C", "1001", "40.00", "565.00"),
                                tx("1010", "BAKER, BOB", "D", "2002", "600.00", "600.00"),
                                tx("4010", "BAKER, BOB", "C", "2002", "600.00", "600.00"),
                                tx("1010", "CRUZ, CARLA", "D", "3003", "1000.00", "1000.00"),
                                tx("4010", "CRUZ, CARLA", "C", "3003", "875.00", "1000.00"),
                                tx("4030", "CRUZ, CARLA", "C", "3003", "25.00", "1000.00"),
                                tx("4010", "CRUZ, CARLA", "C", "3003", "100.00", "1000.00"),
                            }));

  std::vector<std::vector<std::string>> history;
  for (const screentest::Entry& e : screentest::readIndex(file("tchecksa.fle"), 1)) {
    history.push_back({e.key, std::string(fieldAt(e.data, 4)), std::string(fieldAt(e.data, 5))});
  }
  EXPECT_EQ(history, (std::vector<std::vector<std::string>>{
                         {"MAPLE     ADAMS   A0000000001261222", "565.00", "1001"},
                         {"MAPLE     BAKER   B0000000002261222", "600.00", "2002"},
                         {"MAPLE     CRUZ    C0000000003261222", "1000.00", "3003"},
                     }));

  EXPECT_TRUE(batchEntries().empty()) << "every posted receipt left the batch";
  ASSERT_EQ(batchEntries(20).size(), 1u);
  EXPECT_EQ(batchEntries(20)[0].data, std::string("RECEIPTS\0", 9));
}

// A condominium group: members and fees on the screen and in the journal,
// one column without items. The batch not posted stays in the file.
TEST_F(ReceiptScreenTest, ACondominiumSpeaksOfMembersAndFees) {
  ASSERT_TRUE(data_->storeText("chain.fle", 1, "GROUP", "b"));
  ASSERT_TRUE(data_->storeText("chain.fle", 1, "CURPROP", "HARBOR"));
  start();
  expectRow(3, rowOf({{22, "<A>  Enter Member Receipts"}}));
  beginBatch();
  expectRow(4, rowOf({{0, "Base Fee:"}, {25, "Other Fees:"}, {52, "Current Balance:"}}));
  expectRow(5, "");
  expectRow(10, "A - Check Number.........");
  expectRow(12, "C - Base Fee.............");
  expectRow(15, "F - Advance Fees.........");
  expectRow(16, "G - Last Months Fees.....");
  enterReceipt("FOX", "7001", "320.00");
  expectRow(3, rowOf({{0, "Prop ID:"},
                      {9, "HARBOR"},
                      {20, "Name:"},
                      {26, "FRANK FOX"},
                      {58, "Unit Number:"},
                      {71, "7A"}}));
  // Without items the letters stop at J: K is not taken, C is.
  session_->send("K");
  step("C", "Enter Amount for Fees:");
  step("290\r", kLetterQuestion);
  step("G", "Enter Amount for Last Months Fees:");
  step("10\r", kLetterQuestion);
  addReceipt(kReturn, kDeviceQuestion);
  step("P", kDeviceQuestion);
  expectGolden(printed(), "member_journal_printer.txt");
  step(kReturn, kPropertyQuestion);
  step(kReturn, kNameQuestion);
  step(kReturn, kSlipQuestion);
  step("N", kPostQuestion);
  step("N", kPressReturn);
  expectRow(kMessageRow, " Entries not posted at this time !!");
  step(kReturn, kMenuPrompt);
  leave();

  const std::vector<screentest::Entry> kept = screentest::readIndex(file("receiptb.fle"), 1);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].key, "HARBOR    FOX     F7001");
  EXPECT_EQ(fieldAt(kept[0].data, 3), "320.00");
  EXPECT_TRUE(screentest::readIndex(file("transb.fle"), 1).empty());
}

}  // namespace
}  // namespace receiptscreen
