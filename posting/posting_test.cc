// The posting engine on small ledger, transaction and check files kept on
// the simulated disk: what each posting writes, the keys it writes under,
// the faults it hands back, and what a failed write leaves behind. (The
// fatal forms that end the run are tested beside them, in startup/.)
#include "posting/posting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "posting/posting_keys.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"

namespace {

using kf::kNotFound;
using kf::kOk;

constexpr char kToday[] = "031595";
constexpr char kCurrentProperty[] = "OAKS";

// Assets start with 1, liabilities 2, equity 3, income 4, expenses 5 to 7;
// 8, 9 and 0 lie in no class. Field 11: four ledger digits.
const std::string kDefinition = packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "7", "4"});

// A full property account record: the two amounts, fields 3 to 28 with
// texts of their own, the last posting date.
std::string accountRecord(std::string_view first, std::string_view second) {
  std::string record = packTexts({first, second});
  for (int n = 3; n <= 28; ++n) record += packTexts({"f" + std::to_string(n)});
  return record + packTexts({"010195"});
}

struct Entry {
  std::string key;
  std::int32_t id;
  std::string data;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{\"" << e.key << "\", " << e.id << ", " << testing::PrintToString(e.data) << "}";
}

// Every entry of an index, in order.
std::vector<Entry> entries(kf::KeyedFile& file, int index) {
  std::vector<Entry> out;
  std::string buffer(kf::kMaxDataLength, '\0');
  kf::Status s = file.first(index, buffer.data(), kf::kMaxDataLength);
  for (; s == kOk; s = file.next(index, buffer.data(), kf::kMaxDataLength)) {
    out.push_back({file.currentKey(), file.currentRecordId(),
                   buffer.substr(0, static_cast<std::size_t>(file.bytesRead()))});
  }
  EXPECT_EQ(s, kNotFound);
  return out;
}

// The data of one entry; fails the test when it is not there.
std::string dataOf(kf::KeyedFile& file, int index, const std::string& key, std::int32_t id) {
  std::string buffer(kf::kMaxDataLength, '\0');
  EXPECT_EQ(file.find(index, key, id, buffer.data(), kf::kMaxDataLength), kOk)
      << "key \"" << key << "\"";
  return buffer.substr(0, static_cast<std::size_t>(file.bytesRead()));
}

// The run state every posting reads, and a simulated disk.
class PostingTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = kToday;
    gChain.currentProperty = kCurrentProperty;
  }
  void TearDown() override { kf::closeAllFiles(); }

  // A ledger with the definition (none when empty) and the given account
  // records of index 2 (full keys); a test that makes several gives each
  // its own name.
  void makeLedger(std::initializer_list<std::pair<std::string, std::string>> accounts,
                  const std::string& definition = kDefinition, const std::string& name = "ledger.fle") {
    if (ledger_.isOpen()) {
      ASSERT_EQ(ledger_.close(), kOk);
    }
    ASSERT_EQ(ledger_.create(name), kOk);
    if (!definition.empty()) {
      ASSERT_EQ(ledger_.add(10, "", 1, definition.data(), static_cast<int>(definition.size())), kOk);
    }
    for (const auto& [key, record] : accounts) {
      ASSERT_EQ(ledger_.add(2, key, 0, record.data(), static_cast<int>(record.size())), kOk);
    }
  }

  std::string account(std::string_view property, std::string_view number) {
    return dataOf(ledger_, 2, accountKey(property, number), 0);
  }

  kf::FaultEnv env_;
  kf::KeyedFile ledger_{&env_};
};

// The operations that succeed here, with any fault they hand back shown as
// a failure of the test.
char classOf(kf::KeyedFile& ledger, char first) {
  char result = kNoClass;
  const MaybeFault fault = tryAccountClass(ledger, first, &result);
  EXPECT_FALSE(fault) << fault->step;
  return result;
}

kf::Status post(kf::KeyedFile& ledger, std::string_view account, std::string_view amount,
                std::string_view property, std::string_view code) {
  kf::Status result = kOk;
  const MaybeFault fault = tryPostToAccount(ledger, account, amount, property, code, &result);
  EXPECT_FALSE(fault) << fault->step;
  return result;
}

Cents balanceOf(kf::KeyedFile& ledger, std::string_view account) {
  Cents balance = 0;
  const MaybeFault fault = tryAccountBalance(ledger, account, &balance);
  EXPECT_FALSE(fault) << fault->step;
  return balance;
}

// ---------------------------------------------------------------------------
// Keys.

TEST(PostingKeys, AreBuiltFromTheFieldsAtTheirWidths) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {accountKey("OAKS", "1010"), "OAKS      1010"},
      {accountKey("RIVERSIDE-PARK", "1010"), "RIVERSIDE-1010"},
      {transactionKey("OAKS", "1010", "031595"), "OAKS      1010      950315"},
      {transactionKey("RIVERSIDE-PARK", "10102030405", "123199"), "RIVERSIDE-1010203040991231"},
      {vendorCheckKey("ACME", "031595"), "ACME 950315"},
      {vendorCheckKey("ACMEPLUMB", "031595"), "ACMEP950315"},
      {checkNumberKey("12"), "0000000012"},
      {checkNumberKey("1234567890"), "1234567890"},
      {tenantCheckKey("OAKS", "SMITH, JOHN", 42, "031595"), "OAKS      SMITH   J0000000042950315"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PostingKeys, TenantNameKey) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {
      {"SMITH, JOHN", "SMITH   J"},
      {"CHER", "CHER     "},                   // no comma
      {"MONTGOMERYSHIRE", "MONTGOMER"},         // no comma, longer than 9
      {"ABERNATHY-JONES, MARY", "ABERNATHM"},   // comma after 9 characters
      {"ABCDEFGHI, JO", "ABCDEFGHJ"},           // comma at position 9
      {"ABCDEFGH, JO", "ABCDEFGHJ"},            // comma at position 8
      {"DOE, ", "DOE      "},                   // nothing after the blank
      {"DOE,X", "DOE      "},                   // one character after the comma
      {"", "         "},
  };
  for (const Case& c : cases) EXPECT_EQ(tenantNameKey(c.name), c.key) << c.name;
}

// Whatever the texts, each key is as long as its file's layout says, so the
// suite's other programs find the same entries.
TEST(PostingKeys, HaveTheLengthsOfTheLayouts) {
  struct Case {
    std::string key;
    int length;
  } cases[] = {
      {transactionKey("", "", "010180"), layout::trans::kKeyLength},
      {transactionKey("RIVERSIDE-PARK", "10102030405", "123199"), layout::trans::kKeyLength},
      {vendorCheckKey("", "010180"), layout::vchecks::kRecordKeyLength},
      {vendorCheckKey("ACMEPLUMB", "031595"), layout::vchecks::kRecordKeyLength},
      {checkNumberKey("7"), layout::vchecks::kNumberKeyWidth},
      {checkNumberKey("123456789012"), layout::vchecks::kNumberKeyWidth},
      {tenantCheckKey("", "", 0, "010180"), layout::tchecks::kKeyLength},
      {tenantCheckKey("RIVERSIDE-PARK", "ABERNATHY-JONES, MARY", 2147483647, "123199"),
       layout::tchecks::kKeyLength},
      {accountKey("", ""), layout::kPropertyKeyWidth},
      {tenantNameKey("MONTGOMERYSHIRE, ANN"), layout::kNameKeyWidth},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<int>(c.key.size()), c.length) << c.key;
}

// ---------------------------------------------------------------------------
// Account classes and postings.

TEST_F(PostingTest, AccountClassFollowsTheRangesOfTheDefinition) {
  makeLedger({});
  struct Case {
    char first;
    char cls;
  } cases[] = {{'1', 'A'}, {'2', 'L'}, {'3', 'Q'}, {'4', 'I'}, {'5', 'E'}, {'6', 'E'},
               {'7', 'E'}, {'8', kNoClass}, {'0', kNoClass}, {'\0', kNoClass}};
  for (const Case& c : cases) EXPECT_EQ(classOf(ledger_, c.first), c.cls) << "'" << c.first << "'";
}

TEST_F(PostingTest, AccountClassReadsTheDefinitionAtEveryCall) {
  makeLedger({});
  EXPECT_EQ(classOf(ledger_, '8'), kNoClass);
  const std::string widened = packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "8", "4"});
  ASSERT_EQ(ledger_.replace(10, "", 1, widened.data(), static_cast<int>(widened.size())), kOk);
  EXPECT_EQ(classOf(ledger_, '8'), 'E');
}

TEST_F(PostingTest, PostingMovesBothAmountsByClassAndSide) {
  struct Case {
    const char* account;
    const char* code;
    const char* amount;
    const char* first;
    const char* second;
  } cases[] = {
      {"1010", "D", "100.00", "600.00", "1600.00"},  // asset
      {"1010", "C", "100.00", "400.00", "1400.00"},
      {"2010", "C", "100.00", "600.00", "1600.00"},  // liability
      {"2010", "D", "100.00", "400.00", "1400.00"},
      {"3010", "C", "100.00", "600.00", "1600.00"},  // equity
      {"4010", "C", "100.00", "600.00", "1600.00"},  // income
      {"4010", "D", "100.00", "400.00", "1400.00"},
      {"5010", "D", "100.00", "600.00", "1600.00"},  // expense
      {"7010", "C", "0.05", "499.95", "1499.95"},
      {"1010", "D", "-12.5", "487.50", "1487.50"},
      {"4010", "D", "600.00", "-100.00", "900.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " " + c.code + " " + c.amount);
    makeLedger({{accountKey("OAKS", c.account), accountRecord("500.00", "1500.00")}}, kDefinition,
               "ledger" + std::to_string(&c - cases) + ".fle");
    EXPECT_EQ(post(ledger_, c.account, c.amount, "OAKS", c.code), kOk);
    std::string want = accountRecord(c.first, c.second);
    replaceField(want, 29, kToday);
    EXPECT_EQ(account("OAKS", c.account), want);
  }
}

TEST_F(PostingTest, PostingDatesTheRecordAndAddsMissingFields) {
  // A posting of 0.00 still dates the record; a record of fewer than 29
  // fields gets the fields up to 29.
  makeLedger({{accountKey("OAKS", "1010"), accountRecord("500.00", "1500.00")},
              {accountKey("OAKS", "1020"), packTexts({"75", "80.5"})},
              {accountKey("OAKS", "1030"), ""}});
  EXPECT_EQ(post(ledger_, "1010", "0.00", "OAKS", "D"), kOk);
  std::string want = accountRecord("500.00", "1500.00");
  replaceField(want, 29, kToday);
  EXPECT_EQ(account("OAKS", "1010"), want);

  EXPECT_EQ(post(ledger_, "1020", "10.00", "OAKS", "D"), kOk);
  EXPECT_EQ(account("OAKS", "1020"), packTexts({"85.00", "90.50"}) + std::string(26, '\0') + packTexts({kToday}));

  EXPECT_EQ(post(ledger_, "1030", "10.00", "OAKS", "C"), kOk);
  EXPECT_EQ(account("OAKS", "1030"), packTexts({"-10.00", "-10.00"}) + std::string(26, '\0') + packTexts({kToday}));
}

TEST_F(PostingTest, PostingKeepsALongRecordWhole) {
  // Fields 3 to 28 belong to other programs of the suite and may make the
  // record longer than any buffer of this one; the rewrite keeps them all.
  std::string record = packTexts({"500.00", "1500.00"});
  for (int n = 3; n <= 28; ++n) record += packTexts({std::string(60, static_cast<char>('a' + n % 26))});
  record += packTexts({"010195", "field 30"});
  ASSERT_GT(record.size(), 1600u);
  makeLedger({{accountKey("OAKS", "1010"), record}});
  EXPECT_EQ(post(ledger_, "1010", "100.00", "OAKS", "D"), kOk);
  std::string want = record;
  replaceField(want, 2, "1600.00");
  replaceField(want, 1, "600.00");
  replaceField(want, 29, kToday);
  EXPECT_EQ(account("OAKS", "1010"), want);
}

TEST_F(PostingTest, AnAccountInNoClassIsLeftAsItWas) {
  makeLedger({{accountKey("OAKS", "9010"), accountRecord("500.00", "1500.00")}});
  EXPECT_EQ(post(ledger_, "9010", "100.00", "OAKS", "D"), kNotFound);
  EXPECT_EQ(account("OAKS", "9010"), accountRecord("500.00", "1500.00"));
}

TEST_F(PostingTest, PostingUsesThePropertyPassedAndTheBalanceTheCurrentOne) {
  makeLedger({{accountKey("ELMS", "1010"), accountRecord("300.00", "700.00")},
              {accountKey("OAKS", "1010"), accountRecord("500.00", "1500.00")}});
  EXPECT_EQ(post(ledger_, "1010", "100.00", "ELMS", "D"), kOk);
  EXPECT_EQ(fieldAt(account("ELMS", "1010"), 2), "800.00");
  EXPECT_EQ(account("OAKS", "1010"), accountRecord("500.00", "1500.00"));

  EXPECT_EQ(balanceOf(ledger_, "1010"), 150000);
  gChain.currentProperty = "ELMS";
  EXPECT_EQ(balanceOf(ledger_, "1010"), 80000);
}

// Amounts are added in cents, so a balance keeps every cent past the
// 21,474,836.47 that 32 bits of cents hold: a posting that crosses it, and
// every posting after it, moves the balance by exactly its amount.
TEST_F(PostingTest, BalancesCrossingThirtyTwoBitsOfCentsStayExact) {
  struct Step {
    const char* code;
    const char* amount;
    const char* first;
    const char* second;
  } steps[] = {
      {"D", "1.00", "21474837.00", "2147483647.00"},  // crosses 2^31 cents
      {"D", "0.47", "21474837.47", "2147483647.47"},
      {"D", "0.01", "21474837.48", "2147483647.48"},
      {"C", "0.49", "21474836.99", "2147483646.99"},
      {"D", "99978525163.00", "99999999999.99", "102126008809.99"},
  };
  makeLedger({{accountKey("OAKS", "1010"), accountRecord("21474836.00", "2147483646.00")}});
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.code) + " " + s.amount);
    EXPECT_EQ(post(ledger_, "1010", s.amount, "OAKS", s.code), kOk);
    EXPECT_EQ(fieldAt(account("OAKS", "1010"), 1), s.first);
    EXPECT_EQ(fieldAt(account("OAKS", "1010"), 2), s.second);
  }
  EXPECT_EQ(balanceOf(ledger_, "1010"), 10212600880999);
}

// An amount that does not read exactly is reported with what holds it, and
// so is a sum past the largest amount; the record stays as it was.
TEST_F(PostingTest, AmountsBeyondTheLargestAreReportedNotGuessed) {
  const std::string huge = "123456789012345678.00";
  struct Case {
    const char* name;
    std::string first;
    std::string amount;
    const char* detail;
  } cases[] = {
      {"stored", huge, "1.00", "account 1010 of OAKS: 123456789012345678.0... is more than an amount holds"},
      {"posted", "500.00", huge, "account 1010 of OAKS: 123456789012345678.0... is more than an amount holds"},
      {"sum", "9999999999999.00", "1.00",
       "account 1010 of OAKS would pass the largest amount, 9999999999999.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string record = accountRecord(c.first, "0.00");
    const std::string name = "ledger" + std::to_string(&c - cases) + ".fle";
    makeLedger({{accountKey("OAKS", "1010"), record}}, kDefinition, name);
    kf::Status result = kOk;
    const MaybeFault fault = tryPostToAccount(ledger_, "1010", c.amount, "OAKS", "D", &result);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->step, "updating account");
    EXPECT_EQ(fault->keyValue, "1010");
    EXPECT_EQ(fault->status, kAmountOutOfRange);
    EXPECT_EQ(fault->file, name);
    EXPECT_EQ(fault->detail, c.detail);
    EXPECT_EQ(account("OAKS", "1010"), record);
  }
  makeLedger({{accountKey("OAKS", "1010"), accountRecord("0.00", huge)}}, kDefinition, "l.fle");
  Cents balance = 0;
  const MaybeFault fault = tryAccountBalance(ledger_, "1010", &balance);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->step, "locating account total");
  EXPECT_EQ(fault->status, kAmountOutOfRange);
}

// ---------------------------------------------------------------------------
// Transactions and check histories.

TEST_F(PostingTest, TransactionsAreAppendedWithTheirPropertyKey) {
  kf::KeyedFile trans(&env_);
  ASSERT_EQ(trans.create("trans.fle"), kOk);
  EXPECT_FALSE(tryAddTransaction(trans, {"1010", "CD", "ACME PLUMBING", "C", "Repairs", kToday, "OAKS",
                                          "1234", "100.00", "250.00"}));
  EXPECT_FALSE(tryAddTransaction(trans, {"5010", "CD", "ACME PLUMBING", "D", "Repairs", kToday,
                                          "RIVERSIDE-PARK", "1234", "150.00", "250.00"}));

  const std::vector<Entry> records = entries(trans, 1);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_LT(records[0].id, records[1].id);
  EXPECT_EQ(records[0], (Entry{"", records[0].id,
                               packTexts({"1010", "CD", "ACME PLUMBING", "C", "Repairs", kToday, "OAKS", "1234",
                                       "100.00", "250.00"})}));
  EXPECT_EQ(records[1].key, "");
  EXPECT_EQ(fieldAt(records[1].data, 7), "RIVERSIDE-PARK");
  EXPECT_EQ(entries(trans, 3), (std::vector<Entry>{{"OAKS      1010      950315", records[0].id, ""},
                                                   {"RIVERSIDE-5010      950315", records[1].id, ""}}));
  EXPECT_TRUE(entries(trans, 2).empty());
}

TEST_F(PostingTest, VendorCheckIsKeyedByVendorAndDateAndByNumber) {
  kf::KeyedFile vchecks(&env_);
  ASSERT_EQ(vchecks.create("vchecks.fle"), kOk);
  EXPECT_FALSE(tryAddVendorCheck(vchecks, "ACMEPLUMB", "022895", "250.00", "12"));

  const std::vector<Entry> records = entries(vchecks, 1);
  ASSERT_EQ(records.size(), 1u);
  const std::int32_t id = records[0].id;
  EXPECT_EQ(records[0], (Entry{"ACMEP950228", id, packTexts({"ACMEPLUMB", "022895", "250.00", "12", "N"})}));
  const std::string link("ACMEP950228\0", 12);
  EXPECT_EQ(entries(vchecks, 2), (std::vector<Entry>{{"0000000012", id, link}}));
}

TEST_F(PostingTest, TenantCheckIsKeyedByPropertyNameAndReceipt) {
  kf::KeyedFile tchecks(&env_);
  ASSERT_EQ(tchecks.create("tchecks.fle"), kOk);
  EXPECT_FALSE(tryAddTenantCheck(tchecks, "OAKS", "SMITH, JOHN", kToday, "500.00", "1234", 42));
  EXPECT_FALSE(tryAddTenantCheck(tchecks, "OAKS", "SMITH, JOHN", kToday, "80.00", "1235", 43));

  const std::vector<Entry> records = entries(tchecks, 1);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].key, "OAKS      SMITH   J0000000042950315");
  EXPECT_EQ(records[0].data, packTexts({"OAKS", "SMITH, JOHN", kToday, "500.00", "1234", ""}));
  EXPECT_EQ(records[1].key, "OAKS      SMITH   J0000000043950315");
  EXPECT_NE(records[0].id, records[1].id);
  EXPECT_TRUE(entries(tchecks, 2).empty());
}

// ---------------------------------------------------------------------------
// Missing records.

TEST_F(PostingTest, AMissingRecordIsHandedBackInTheWordsOfTheReport) {
  struct Case {
    const char* name;
    std::string definition;
    std::function<MaybeFault(kf::KeyedFile&)> call;
    FileFault want;
  } cases[] = {
      {"account past the last one", kDefinition,
       [](kf::KeyedFile& l) {
         kf::Status result = kOk;
         return tryPostToAccount(l, "4000", "1.00", "OAKS", "C", &result);
       },
       {"finding account record to post to", "Account", "4000", kNotFound, "",
        "property OAKS has no account 4000"}},
      {"account before another one", kDefinition,
       [](kf::KeyedFile& l) {
         kf::Status result = kOk;
         return tryPostToAccount(l, "1010", "1.00", "ELMS", "D", &result);
       },
       {"finding account record to post to", "Account", "1010", 2, "",
        "property ELMS has no account 1010"}},
      {"ledger definition", "",
       [](kf::KeyedFile& l) {
         kf::Status result = kOk;
         return tryPostToAccount(l, "1010", "1.00", "OAKS", "D", &result);
       },
       {"locating ledger definition", "", "", kNotFound}},
      {"ledger definition of another record id", "",
       [](kf::KeyedFile& l) -> MaybeFault {
         const std::string d = kDefinition;
         EXPECT_EQ(l.add(10, "", 2, d.data(), static_cast<int>(d.size())), kOk);
         char result = kNoClass;
         return tryAccountClass(l, '1', &result);
       },
       {"locating ledger definition", "", "", 1}},
      {"account total", kDefinition,
       [](kf::KeyedFile& l) {
         Cents balance = 0;
         return tryAccountBalance(l, "3999", &balance);
       },
       {"locating account total", "Account", "3999", kNotFound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string record = accountRecord("500.00", "1500.00");
    makeLedger({{accountKey("OAKS", "1010"), record}}, c.definition,
               "ledger" + std::to_string(&c - cases) + ".fle");
    const MaybeFault fault = c.call(ledger_);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->step, c.want.step);
    EXPECT_EQ(fault->keyName, c.want.keyName);
    EXPECT_EQ(fault->keyValue, c.want.keyValue);
    EXPECT_EQ(fault->status, c.want.status);
    EXPECT_EQ(fault->file, "ledger" + std::to_string(&c - cases) + ".fle");
    EXPECT_EQ(fault->detail, c.want.detail);
    EXPECT_EQ(account("OAKS", "1010"), record) << "nothing is posted";
  }
}

// ---------------------------------------------------------------------------
// Failed writes: every counted I/O of the operation fails in turn, on a
// fresh disk each time. The file then holds the operation wholly or not at
// all, in the open handle and after reopening.

// The error the n-th I/O fails with: a full disk and a failed write in turn.
int errorForIo(long n) { return n % 2 == 0 ? EIO : ENOSPC; }

struct FailedIoRun {
  long failingIo;
  MaybeFault fault;
};

// Runs `operation` on a file that `prepare` made, once for each I/O it does,
// with that I/O failing; `check` looks at the file after each run (twice:
// through the handle and after reopening). Returns the runs that failed.
std::vector<FailedIoRun> failEachIo(
    const std::function<void(kf::KeyedFile&)>& prepare,
    const std::function<MaybeFault(kf::KeyedFile&)>& operation,
    const std::function<void(kf::KeyedFile&, const MaybeFault&)>& check) {
  std::vector<FailedIoRun> runs;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("failing I/O " + std::to_string(n));
    kf::FaultEnv env;
    kf::KeyedFile file(&env);
    EXPECT_EQ(file.create("file.fle"), kOk);
    prepare(file);
    const long before = env.ioCount();
    env.failIoAt(n, errorForIo(n));
    MaybeFault fault = operation(file);
    const bool failureMet = env.ioCount() - before >= n;
    env.failIoAt(0, 0);
    // Some I/O may fail without failing the operation (work the engine
    // can do again later); a fault, though, needs a failed I/O.
    if (fault) {
      EXPECT_TRUE(failureMet);
    }
    check(file, fault);
    EXPECT_EQ(file.close(), kOk);
    EXPECT_EQ(file.open("file.fle"), kOk);
    check(file, fault);
    EXPECT_EQ(file.close(), kOk);
    kf::closeAllFiles();
    if (!failureMet) break;
    if (fault) runs.push_back({n, std::move(fault)});
  }
  return runs;
}

// The two adds that write a record and then a second key, each one unit of
// work with the record id it takes.
struct TwoEntryAdd {
  const char* name;
  int keyIndex;                                       // where the second key goes
  std::function<MaybeFault(kf::KeyedFile&)> earlier;  // one add that succeeds
  std::function<MaybeFault(kf::KeyedFile&)> add;      // the add that fails
  std::string key;                                    // the second key of that add
  const char* recordStep;
  const char* keyStep;
  const char* keyName;
  const char* keyValue;
};

const TwoEntryAdd kTwoEntryAdds[] = {
    {"transaction", 3,
     [](kf::KeyedFile& t) {
       return tryAddTransaction(t, {"2010", "CD", "ACME", "D", "x", kToday, "OAKS", "1233", "1.00", "1.00"});
     },
     [](kf::KeyedFile& t) {
       return tryAddTransaction(t, {"1010", "CD", "ACME PLUMBING", "C", "Repairs", kToday, "OAKS", "1234",
                                    "100.00", "250.00"});
     },
     transactionKey("OAKS", "1010", kToday), "adding transaction record", "adding transaction key",
     "Source+chkno", "CD+1234"},
    {"vendor check", 2,
     [](kf::KeyedFile& v) { return tryAddVendorCheck(v, "ACME", "022895", "5.00", "11"); },
     [](kf::KeyedFile& v) { return tryAddVendorCheck(v, "ACMEPLUMB", "022895", "250.00", "12"); },
     checkNumberKey("12"), "adding vendor check", "adding vendor check key", "Vendor+chkno",
     "ACMEPLUMB+12"},
};

TEST_F(PostingTest, AFailedAddLeavesNeitherTheRecordNorItsKey) {
  for (const TwoEntryAdd& c : kTwoEntryAdds) {
    SCOPED_TRACE(c.name);
    const std::vector<FailedIoRun> runs = failEachIo(
        [&](kf::KeyedFile& f) { ASSERT_FALSE(c.earlier(f)); }, c.add,
        [&](kf::KeyedFile& f, const MaybeFault& fault) {
          const std::size_t want = fault ? 1 : 2;
          EXPECT_EQ(entries(f, 1).size(), want);
          EXPECT_EQ(entries(f, c.keyIndex).size(), want);
          if (!fault) return;
          EXPECT_TRUE(fault->step == c.recordStep || fault->step == c.keyStep) << fault->step;
          EXPECT_EQ(fault->keyName, c.keyName);
          EXPECT_EQ(fault->keyValue, c.keyValue);
          EXPECT_LT(fault->status, kNotFound);
        });
    EXPECT_FALSE(runs.empty());
  }
}

TEST_F(PostingTest, ARefusedSecondKeyGivesTheRecordAndItsIdUp) {
  for (const TwoEntryAdd& c : kTwoEntryAdds) {
    SCOPED_TRACE(c.name);
    kf::KeyedFile file(&env_);
    ASSERT_EQ(file.create(std::string(c.name) + ".fle"), kOk);
    ASSERT_FALSE(c.earlier(file));
    // The second key is there already under the id the add takes next.
    const std::int32_t next = entries(file, 1).front().id + 1;
    ASSERT_EQ(file.add(c.keyIndex, c.key, next, nullptr, 0), kOk);
    const std::vector<Entry> records = entries(file, 1);
    const std::vector<Entry> keys = entries(file, c.keyIndex);

    const MaybeFault fault = c.add(file);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->step, c.keyStep);
    EXPECT_EQ(fault->keyName, c.keyName);
    EXPECT_EQ(fault->keyValue, c.keyValue);
    EXPECT_EQ(fault->status, kNotFound);
    EXPECT_EQ(entries(file, 1), records);
    EXPECT_EQ(entries(file, c.keyIndex), keys);
    ASSERT_EQ(file.newRecordId(), kOk);
    EXPECT_EQ(file.newId(), next) << "the id taken is given back with the record";
  }
}

TEST_F(PostingTest, AFailedTenantCheckWriteLeavesNothing) {
  const std::vector<FailedIoRun> runs =
      failEachIo([](kf::KeyedFile&) {},
                 [](kf::KeyedFile& t) {
                   return tryAddTenantCheck(t, "OAKS", "SMITH, JOHN", kToday, "5.00", "77", 42);
                 },
                 [](kf::KeyedFile& t, const MaybeFault& fault) {
                   EXPECT_EQ(entries(t, 1).size(), fault ? 0u : 1u);
                   if (!fault) return;
                   EXPECT_EQ(fault->step, "adding tenant check");
                   EXPECT_EQ(fault->keyValue, "SMITH, JOHN+77");
                 });
  EXPECT_FALSE(runs.empty());
}

TEST_F(PostingTest, AFailedAccountRewriteLeavesTheRecordAsItWas) {
  const std::string record = accountRecord("500.00", "1500.00");
  const std::vector<FailedIoRun> runs = failEachIo(
      [&](kf::KeyedFile& l) {
        ASSERT_EQ(l.add(10, "", 1, kDefinition.data(), static_cast<int>(kDefinition.size())), kOk);
        ASSERT_EQ(l.add(2, accountKey("OAKS", "1010"), 0, record.data(), static_cast<int>(record.size())), kOk);
      },
      [](kf::KeyedFile& l) {
        kf::Status result = kOk;
        return tryPostToAccount(l, "1010", "100.00", "OAKS", "D", &result);
      },
      [&](kf::KeyedFile& l, const MaybeFault& fault) {
        const std::string now = dataOf(l, 2, accountKey("OAKS", "1010"), 0);
        EXPECT_EQ(fieldAt(now, 1), fault ? "500.00" : "600.00");
        if (!fault) return;
        EXPECT_EQ(now, record);
        EXPECT_EQ(fault->step, "updating account");
        EXPECT_EQ(fault->keyValue, "1010");
      });
  EXPECT_FALSE(runs.empty());
}

}  // namespace
