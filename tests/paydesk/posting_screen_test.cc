// Posting accounts payable (menu choice E) and checks (menu choice G) end
// to end: paydesk posts a data set's checks, and the ledger accounts, the
// transaction journal, the checks, the vendors and the vendor check history
// are read back afterwards.
#include <string>
#include <vector>

#include "posting/posting_keys.h"
#include "records/records.h"
#include "tests/harness/damaged_file.h"
#include "tests/paydesk/journal_screen_test.h"

namespace disbursetest {
namespace {

constexpr std::string_view kPostingNow = "Posting. Do Not Interrupt!!";
constexpr std::string_view kDonePosting = "Done Posting.";
constexpr std::string_view kVendorGone = ">> Vendor ID GONE1 is not in system. Vendor not updated.";
constexpr char kToday[] = "122226";
constexpr char kOpeningDate[] = "113026";

// The checks of 12/22/26, in the order posting reads them (primary key:
// payee, then entry date).
std::vector<CheckSpec> checksToPost() {
  return {
      // Manual, not to be posted.
      {.number = "1501",
       .entered = "121926",
       .due = "121926",
       .print = "N",
       .post = "N",
       .payee = "CITY WATER DEPT",
       .address = "300 MAIN ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5020", "88.10", "WATER NOV", "P01")}},
      // Manual, to a payee outside the vendor file.
      {.number = "1503",
       .entered = "121726",
       .due = "121726",
       .print = "N",
       .payee = "POST OFFICE",
       .address = "5 ELM ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5030", "7.00", "STAMPS", "P01")}},
      // Manual, to a vendor no longer in the vendor file.
      {.number = "1502",
       .entered = "122126",
       .due = "122126",
       .print = "N",
       .vendor = "GONE1",
       .lines = {line("5040", "5.00", "TRIM", "P01")}},
      // Printed after its accounts payable posting.
      {.number = "1499",
       .entered = "121026",
       .due = "121526",
       .print = "121526",
       .post = "A121526",
       .vendor = "V100",
       .lines = {line("5010", "40.00", "ROOF", "P02")}},
      // Manual, three lines.
      {.number = "1500",
       .entered = "121826",
       .due = "121826",
       .print = "N",
       .vendor = "V100",
       .lines = {line("5010", "10.00", "REPAIR", "P01"), line("5020", "20.00", "POWER", "P01"),
                 line("5030", "30.00", "SOAP", "P01")}},
      // To be printed by the system, three lines over two properties.
      {.entered = "122026",
       .due = "122226",
       .vendor = "V100",
       .lines = {line("5010", "100.00", "INV 11", "P01"), line("5020", "200.00", "INV 12", "P01"),
                 line("5030", "300.00", "INV 13", "P02")}},
  };
}

using Fields = std::vector<std::string>;

// Fields 1 to n of a record.
Fields fieldsOf(std::string_view record, int n) {
  Fields f;
  for (int i = 1; i <= n; ++i) f.emplace_back(fieldAt(record, i));
  return f;
}

class Posting : public JournalScreenTest {
 protected:
  void SetUp() override { makeData(checksToPost()); }

  std::string file(std::string_view name) const { return data().file(name); }

  // Menu choice E or G, with the title, up to its end; with `vendorGone`
  // the message about the vendor not in the vendor file comes first.
  void post(char choice, std::string_view title, bool vendorGone = false) {
    ASSERT_TRUE(session_->waitForKeyWait()) << session_->screen().text();
    const int posting = session_->timesWritten(kPostingNow);
    const int gone = session_->timesWritten(kVendorGone);
    const int done = session_->timesWritten(kDonePosting);
    session_->send(std::string(1, choice));
    waitWritten(kPostingNow, posting, kOutputOnly);
    EXPECT_EQ(session_->screen().reversedText(0), " " + std::string(title) + " ");
    if (vendorGone) {
      waitWritten(kVendorGone, gone, kMessageRow);
      session_->send(kReturn);
    }
    waitWritten(kDonePosting, done, kMessageRow);
    EXPECT_EQ(session_->timesWritten(kVendorGone), vendorGone ? gone + 1 : gone);
    step(kReturn, kMainPrompt);
  }

  // Every transaction record, fields 1 to 10; a record with other than ten
  // fields fails the test.
  std::vector<Fields> transactions() const {
    std::vector<Fields> records;
    for (const Entry& e : readIndex(file("transa.fle"), 1)) {
      EXPECT_EQ(countFields(e.data), 10) << "transaction " << e.recordId;
      records.push_back(fieldsOf(e.data, 10));
    }
    return records;
  }

  // Fields 1, 2 and 29 of the property's account record.
  Fields account(std::string_view property, std::string_view number) const {
    const std::string record = data().entry("ledgera.fle", 2, accountKey(property, number));
    return {std::string(fieldAt(record, 1)), std::string(fieldAt(record, 2)),
            std::string(fieldAt(record, 29))};
  }

  // Check number, last update and post status of every check, in
  // primary-key order.
  std::vector<Fields> checkStatuses() const {
    std::vector<Fields> checks;
    for (const Entry& e : readIndex(file("checksa.fle"), 1)) {
      checks.push_back({std::string(fieldAt(e.data, 1)), std::string(fieldAt(e.data, 5)),
                        std::string(fieldAt(e.data, 7))});
    }
    return checks;
  }
};

// A transaction of a check of 12/22/26.
Fields transaction(const char* account, const char* name, const char* side, const char* description,
                   const char* property, const char* number, const char* amount,
                   const char* checkAmount) {
  return {account, "CD", name, side, description, kToday, property, number, amount, checkAmount};
}

TEST_F(Posting, AccountsPayableThenChecks) {
  const std::string otherVendor = data().entry("vendora.fle", 1, "B200");
  const std::string acmeBefore = data().entry("vendora.fle", 1, "V100");
  ASSERT_GT(acmeBefore.size(), 256u) << "the vendor record keeps fields past its first 256 bytes";

  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  post('E', "POST ACCOUNTS PAYABLE");
  leave();

  // Only the check still to be printed: accounts payable credited, each
  // line's account debited, line by line.
  const char* acme = "ACME SUPPLY CO";
  const std::vector<Fields> payables = {
      transaction("2010", acme, "C", "V100", "P01", "", "100.00", "600.00"),
      transaction("5010", acme, "D", "INV 11", "P01", "", "100.00", "600.00"),
      transaction("2010", acme, "C", "V100", "P01", "", "200.00", "600.00"),
      transaction("5020", acme, "D", "INV 12", "P01", "", "200.00", "600.00"),
      transaction("2010", acme, "C", "V100", "P02", "", "300.00", "600.00"),
      transaction("5030", acme, "D", "INV 13", "P02", "", "300.00", "600.00"),
  };
  EXPECT_EQ(transactions(), payables);
  EXPECT_EQ(readIndex(file("vchecksa.fle"), 1).size(), 0u) << "no vendor is paid by A/P posting";

  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  post('G', "POST CHECKS", true);
  post('G', "POST CHECKS");  // a second run finds nothing to post
  leave();

  // The manual checks and the one printed after A/P, in file order; the one
  // to a vendor gone still posts its line, and so does the one to a payee
  // outside the vendor file, which pays no vendor. The check still to be
  // printed and the one not to post are passed over.
  std::vector<Fields> all = payables;
  const char* postOffice = "POST OFFICE";
  const std::vector<Fields> paid = {
      transaction("1010", postOffice, "C", "", "P01", "1503", "7.00", "7.00"),
      transaction("5030", postOffice, "D", "STAMPS", "P01", "1503", "7.00", "7.00"),
      transaction("1010", "", "C", "GONE1", "P01", "1502", "5.00", "5.00"),
      transaction("5040", "", "D", "TRIM", "P01", "1502", "5.00", "5.00"),
      transaction("1010", acme, "C", "V100", "P02", "1499", "40.00", "40.00"),
      transaction("2010", acme, "D", "V100", "P02", "1499", "40.00", "40.00"),
      transaction("1010", acme, "C", "V100", "P01", "1500", "10.00", "60.00"),
      transaction("5010", acme, "D", "REPAIR", "P01", "1500", "10.00", "60.00"),
      transaction("1010", acme, "C", "V100", "P01", "1500", "20.00", "60.00"),
      transaction("5020", acme, "D", "POWER", "P01", "1500", "20.00", "60.00"),
      transaction("1010", acme, "C", "V100", "P01", "1500", "30.00", "60.00"),
      transaction("5030", acme, "D", "SOAP", "P01", "1500", "30.00", "60.00"),
  };
  all.insert(all.end(), paid.begin(), paid.end());
  EXPECT_EQ(transactions(), all);

  struct AccountCase {
    const char* property;
    const char* account;
    const char* amount;  // both amounts
    const char* date;    // field 29
  };
  const AccountCase accounts[] = {
      {"P01", "1010", "9928.00", kToday},  // 10000 - 7 - 5 - 60
      {"P01", "2010", "800.00", kToday},   // 500 + 100 + 200
      {"P01", "5010", "360.00", kToday},   // 250 + 100 + 10
      {"P01", "5020", "220.00", kToday},     {"P01", "5030", "37.00", kToday},
      {"P01", "5040", "5.00", kToday},       {"P02", "1010", "7960.00", kToday},  // 8000 - 40
      {"P02", "2010", "260.00", kToday},                                          // 300 - 40
      {"P02", "5030", "375.00", kToday},                                          // 75 + 300
      {"P02", "5010", "0.00", kOpeningDate},
  };
  for (const AccountCase& a : accounts) {
    EXPECT_EQ(account(a.property, a.account), (Fields{a.amount, a.amount, a.date}))
        << a.property << " " << a.account;
  }

  EXPECT_EQ(checkStatuses(), (std::vector<Fields>{
                                 {"1501", "121926", "N"},
                                 {"1503", kToday, kToday},
                                 {"1502", kToday, kToday},
                                 {"1499", kToday, kToday},
                                 {"1500", kToday, kToday},
                                 {"", kToday, std::string("A") + kToday},
                             }));

  // Payments to date 1200 + 40 + 60 and the last payment today; every other
  // field as it was.
  std::string acmeAfter = acmeBefore;
  replaceField(acmeAfter, 8, "1300.00");
  replaceField(acmeAfter, 10, kToday);
  EXPECT_EQ(data().entry("vendora.fle", 1, "V100"), acmeAfter);
  EXPECT_EQ(data().entry("vendora.fle", 1, "B200"), otherVendor);
  EXPECT_EQ(data().entry("vendora.fle", 1, "GONE1"), "<none>");

  // The history: by vendor and entry date, and by check number.
  std::vector<Fields> byVendor;
  for (const Entry& e : readIndex(file("vchecksa.fle"), 1)) {
    byVendor.push_back(fieldsOf(e.data, 5));
    byVendor.back().insert(byVendor.back().begin(), e.key);
  }
  EXPECT_EQ(byVendor,
            (std::vector<Fields>{{"V100 261210", "V100", "121026", "40.00", "1499", "N"},
                                 {"V100 261218", "V100", "121826", "60.00", "1500", "N"}}));
  std::vector<Fields> byNumber;
  for (const Entry& e : readIndex(file("vchecksa.fle"), 2)) byNumber.push_back({e.key, e.data});
  using namespace std::string_literals;
  EXPECT_EQ(byNumber, (std::vector<Fields>{{"0000001499", "V100 261210\0"s},
                                           {"0000001500", "V100 261218\0"s}}));
}

// A vendor file that cannot be read is no vendor "not in system": Post
// Checks ends through the fatal report at the first check to a vendor,
// naming the file and what to do; the check before it, to a payee outside
// the vendor file, stays posted, and nothing after it is posted or paid.
TEST_F(Posting, ADamagedVendorFileEndsTheRunInsteadOfPassingForNotInSystem) {
  // The file opens, and every find in it is refused as damaged.
  ASSERT_TRUE(damage::onDisk(file("vendora.fle"), damage::rootLevel));

  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  step("G", kPressReturn);
  const screentest::Screen s = session_->screen();
  EXPECT_EQ(s.trimmedRow(kMessageRow), "Error in locating vendor. Vendor = GONE1. Error = -30")
      << s.text();
  EXPECT_EQ(s.trimmedRow(kRow22), "Please copy error message and call Velmark immediately!!");
  EXPECT_EQ(s.trimmedRow(kMessageRow + 1), ">> vendora.fle is damaged: run fle check on it");
  EXPECT_FALSE(s.contains("is not in system"));
  session_->send(kReturn);
  auto status = session_->waitForExit();
  ASSERT_TRUE(status.has_value()) << session_->screen().text();
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(session_->timesWritten(kDonePosting), 0);

  EXPECT_EQ(transactions(),
            (std::vector<Fields>{
                transaction("1010", "POST OFFICE", "C", "", "P01", "1503", "7.00", "7.00"),
                transaction("5030", "POST OFFICE", "D", "STAMPS", "P01", "1503", "7.00", "7.00")}));
  EXPECT_EQ(checkStatuses(), (std::vector<Fields>{{"1501", "121926", "N"},
                                                  {"1503", kToday, kToday},
                                                  {"1502", "122126", "Y"},
                                                  {"1499", "121026", "A121526"},
                                                  {"1500", "121826", "Y"},
                                                  {"", "122026", "Y"}}));
  EXPECT_EQ(readIndex(file("vchecksa.fle"), 1).size(), 0u);
}

}  // namespace
}  // namespace disbursetest
