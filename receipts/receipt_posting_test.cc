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

#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "posting/posting_keys.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_keys.h"
#include "receipts/receipts_test_support.h"
#include "receipts/run_state.h"
#include "records/run_state.h"

namespace receiptstest {
namespace {

constexpr char kToday[] = "122226";
constexpr char kOpened[] = "010126";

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
    const ReceiptDues dues = computeDues(before, false, PropertyRates{});
    const std::string after = tenantAfterReceipt(before, receiptOf(c.receipt), dues, kToday);
    EXPECT_EQ(changedFields(before, after), c.changed);
  }

  // A receipt without rent, fees, advance or item lines (not one the entry
  // screen makes) leaves dues, balance and flag alone.
  const std::string before = recordOf({{41, "N"}, {26, "500.00"}, {44, "0.00"}});
  FieldTable deposit;
  deposit.set(3, "50.00");
  deposit.set(9, "50.00");
  EXPECT_EQ(changedFields(before, tenantAfterReceipt(before, deposit,
                                                     computeDues(before, false, {}), kToday)),
            (Fields{{25, "50.00"}, {44, "50.00"}}));
}

// ---------------------------------------------------------------------------
// Batches on files.

constexpr char kProperty[] = "MAPLE";

struct TenantSpec {
  std::int32_t id;
  Fields fields;  // field 2 is the name
};

struct EntrySpec {
  std::int32_t tenantId;
  Fields fields;  // over receiptOf; field 1 the name, 13 the property
};

// Every account of the ledger: number and class letter's first digit.
const char* const kAccounts[] = {"1010", "2050", "2060", "2070", "4010",
                                 "4020", "4030", "4040", "4050", "4090"};

std::string path(const char* base) { return kf::dataFilePath("/d", base, 'a'); }

void add(kf::KeyedFile& f, int index, const std::string& key, std::int32_t id,
         const std::string& data) {
  ASSERT_EQ(f.add(index, key, id, data.data(), static_cast<int>(data.size())), kf::kOk) << key;
}

// Two tenants of MAPLE under one name key (ADAMS, AMY and ADAMS, ANN), and
// BAKER, BOB with a credit and a late fee due.
std::vector<TenantSpec> tenants() {
  return {
      {1,
       {{1, "101"},
        {2, "ADAMS, AMY"},
        {26, "500.00"},
        {27, "25.00"},
        {31, "0.00"},
        {41, "N"},
        {43, "0.00"},
        {30, "900.00"},
        {44, "1000.00"},
        {52, "40"},
        {53, "1/1"},
        {57, "1000"}}},
      {2, {{1, "102"}, {2, "ADAMS, ANN"}, {26, "700.00"}, {31, "0.00"}, {41, "Y"}}},
      {3,
       {{1, "103"},
        {2, "BAKER, BOB"},
        {31, "-100.00"},
        {43, "10.00"},
        {41, "Y"},
        {44, "0.00"},
        {22, "0.00"}}},
  };
}

// The group's files on the default environment: the property with its
// item rates, the ledger with every account of MAPLE, the tenants, empty
// transaction and history files, and the marked batch with the entries.
void makeBooks(const std::vector<EntrySpec>& entries) {
  kf::KeyedFile property;
  ASSERT_EQ(property.create(path("proprty")), kf::kOk);
  Fields maple = {{1, kProperty}, {2, "MAPLE COURT"}, {19, "6000"}, {33, "40.00"}, {34, "120.00"}};
  add(property, kPropertyIndex, kProperty, 0, recordOf(maple, 37));

  kf::KeyedFile ledger;
  ASSERT_EQ(ledger.create(path("ledger")), kf::kOk);
  add(ledger, 10, "", 1, packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "9", "4"}));
  for (const char* account : kAccounts) {
    add(ledger, kLedgerAccountIndex, account, 0, packTexts({account, "ACCOUNT"}));
    Fields record;
    for (int i = 1; i <= 28; ++i) record[i] = "0.00";
    if (std::string_view(account) == "1010") record[1] = record[2] = "5000.00";
    record[29] = kOpened;
    add(ledger, 2, accountKey(kProperty, account), 0, recordOf(record, 29));
  }

  kf::KeyedFile tenant;
  ASSERT_EQ(tenant.create(path("tenant")), kf::kOk);
  for (const TenantSpec& t : tenants()) {
    add(tenant, kTenantIndex, tenantKey(kProperty, t.fields.at(2)), t.id, recordOf(t.fields));
  }
  for (const char* base : {"trans", "tchecks"}) {
    kf::KeyedFile empty;
    ASSERT_EQ(empty.create(path(base)), kf::kOk);
  }
  kf::KeyedFile batch;
  ASSERT_EQ(makeFreshBatch(batch, path("receipt"), BatchKind::kTenantReceipts), kf::kOk);
  for (const EntrySpec& e : entries) {
    FieldTable r = receiptOf(e.fields);
    r.set(kReceiptProperty, kProperty);
    add(batch, kReceiptIndex, keyOfReceipt(r), e.tenantId, packReceipt(r));
  }
}

void setRunState() {
  gChain.dataDrive = "/d";
  gChain.groupLetter = 'a';
  gChain.currentDate = kToday;
  LedgerDefaults& d = gLedgerDefaults;
  d = LedgerDefaults{};
  d.cash = "1010";
  d.rent = "4010";
  d.fee = "4020";
  d.late = "4030";
  d.last = "2050";
  d.clean = "2060";
  d.sec = "2070";
  d.items[0] = {"Parking", "4040"};
  d.items[1] = {"Storage", "4050"};
  d.itemsInUse = true;
  receiptCashAccount = "1010";
}

struct OwnFile {
  kf::KeyedFile* file;
  const char* base;
};
const OwnFile kOwnFiles[] = {
    {&gPropertyFile, "proprty"},         {&gReceiptFiles.ledger, "ledger"},
    {&gReceiptFiles.trans, "trans"},     {&gReceiptFiles.tenant, "tenant"},
    {&gReceiptFiles.tchecks, "tchecks"}, {&gReceiptFiles.batch, "receipt"},
};

void openBooks() {
  for (const OwnFile& f : kOwnFiles) ASSERT_EQ(f.file->open(path(f.base)), kf::kOk) << f.base;
}

void closeBooks() {
  for (const OwnFile& f : kOwnFiles) f.file->close();
}

// Everything the files hold, one text per entry, file by file.
using Snapshot = std::vector<std::string>;

Snapshot snapshot() {
  Snapshot all;
  std::vector<char> buffer(kf::kMaxDataLength);
  for (const OwnFile& f : kOwnFiles) {
    for (int index = 1; index <= kf::kMaxIndex; ++index) {
      kf::Status s = f.file->first(index, buffer.data(), static_cast<int>(buffer.size()));
      for (; s == kf::kOk;
           s = f.file->next(index, buffer.data(), static_cast<int>(buffer.size()))) {
        all.push_back(std::string(f.base) + " " + std::to_string(index) + " [" +
                      f.file->currentKey() + "] " + std::to_string(f.file->currentRecordId()) +
                      " " + std::string(buffer.data(), static_cast<size_t>(f.file->bytesRead())));
      }
      EXPECT_EQ(s, kf::kNotFound) << f.base << " index " << index;
    }
  }
  return all;
}

// The entries of one file and index, as snapshot() shows them.
std::vector<std::vector<std::string>> fieldsOfIndex(kf::KeyedFile& file, int index, int count) {
  std::vector<std::vector<std::string>> records;
  std::vector<char> buffer(kf::kMaxDataLength);
  kf::Status s = file.first(index, buffer.data(), static_cast<int>(buffer.size()));
  for (; s == kf::kOk; s = file.next(index, buffer.data(), static_cast<int>(buffer.size()))) {
    const std::string_view data(buffer.data(), static_cast<size_t>(file.bytesRead()));
    std::vector<std::string> fields = {file.currentKey()};
    for (int i = 1; i <= count; ++i) fields.emplace_back(fieldAt(data, i));
    records.push_back(fields);
  }
  return records;
}

std::string tenantRecord(std::int32_t id) {
  for (const TenantSpec& t : tenants()) {
    if (t.id != id) continue;
    std::vector<char> buffer(kf::kMaxDataLength);
    const kf::Status s =
        gReceiptFiles.tenant.find(kTenantIndex, tenantKey(kProperty, t.fields.at(2)), id,
                                  buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(s, kf::kOk);
    return std::string(buffer.data(), static_cast<size_t>(gReceiptFiles.tenant.bytesRead()));
  }
  return {};
}

// Fields 1, 2 and 29 of an account of MAPLE.
std::vector<std::string> account(const char* number) {
  char buffer[512];
  EXPECT_EQ(gReceiptFiles.ledger.find(2, accountKey(kProperty, number), 0, buffer, sizeof buffer),
            kf::kOk);
  const std::string_view data(buffer, static_cast<size_t>(gReceiptFiles.ledger.bytesRead()));
  return {std::string(fieldAt(data, 1)), std::string(fieldAt(data, 2)),
          std::string(fieldAt(data, 29))};
}

class PostingOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    setRunState();
    scoped_ = std::make_unique<kf::ScopedDefaultEnv>(env_.get());
  }
  void TearDown() override {
    closeBooks();
    kf::dropAllFiles(env_.get());
    scoped_.reset();
  }

  std::unique_ptr<kf::FaultEnv> env_ = std::make_unique<kf::FaultEnv>();
  std::unique_ptr<kf::ScopedDefaultEnv> scoped_;
};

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
  ASSERT_EQ(inspectBatch(gReceiptFiles.batch, &left), kf::kOk);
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
    ASSERT_EQ(tenant.replace(kTenantIndex, tenantKey(kProperty, "ADAMS, ANN"), 2, longAnn.data(),
                             static_cast<int>(longAnn.size())),
              kf::kOk);
  }
  openBooks();
  ASSERT_EQ(tryPostReceiptBatch(), std::nullopt);
  const std::string after = tenantRecord(2);
  EXPECT_EQ(countFields(after), countFields(longAnn));
  EXPECT_EQ(after.substr(after.size() - 71), longAnn.substr(longAnn.size() - 71));
  EXPECT_EQ(fieldAt(after, kTenantBalance), "-100.00");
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
  ASSERT_EQ(inspectBatch(gReceiptFiles.batch, &left), kf::kOk);
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(left.total, 50);
}

// A power cut at every I/O of posting two receipts. Whatever the disk kept,
// the files open sound afterwards, each receipt is posted wholly or not at
// all (in batch order), the batch holds exactly the receipts not posted,
// and posting what is left gives the same files as a run never cut.
TEST(PostingPowerCut, EachReceiptWhollyOrNotAtAllAndNeverTwice) {
  setRunState();
  // The files before, after the first receipt and after both.
  Snapshot states[3];
  auto reference = std::make_unique<kf::FaultEnv>();
  {
    kf::ScopedDefaultEnv scoped(reference.get());
    makeBooks(kTwoReceipts);
    openBooks();
    states[0] = snapshot();
    char record[kReceiptRecordSize];
    ASSERT_EQ(gReceiptFiles.batch.first(kReceiptIndex, record, sizeof record), kf::kOk);
    FieldTable first;
    unpackReceipt(std::string_view(record, static_cast<size_t>(gReceiptFiles.batch.bytesRead())),
                  first);
    const std::string key = gReceiptFiles.batch.currentKey();
    ASSERT_EQ(tryPostReceipt(first, key, gReceiptFiles.batch.currentRecordId()), std::nullopt);
    states[1] = snapshot();
    ASSERT_EQ(tryPostReceiptBatch(), std::nullopt);
    states[2] = snapshot();
    closeBooks();
    kf::dropAllFiles(reference.get());
  }
  ASSERT_NE(states[0], states[1]);

  using Loss = kf::FaultEnv::PowerLoss;
  const struct {
    Loss loss;
    std::uint32_t seed;
  } losses[] = {{Loss::kDropUnflushed, 0}, {Loss::kKeepAll, 0}, {Loss::kTear, 1}, {Loss::kTear, 2}};
  int cuts = 0;
  int seen[3] = {};
  for (long n = 1;; ++n) {
    auto env = std::make_unique<kf::FaultEnv>();
    bool cut = false;
    {
      kf::ScopedDefaultEnv scoped(env.get());
      makeBooks(kTwoReceipts);
      openBooks();
      env->cutPowerAt(n);
      const MaybeFault fault = tryPostReceiptBatch();
      cut = env->powerIsCut();
      if (!cut) {
        EXPECT_EQ(fault, std::nullopt);
      }
      env->cutPowerAt(1);
      closeBooks();
      kf::dropAllFiles(env.get());
    }
    if (!cut) break;
    ++cuts;
    for (const auto& l : losses) {
      SCOPED_TRACE("power cut at I/O " + std::to_string(n) + ", loss " +
                   std::to_string(static_cast<int>(l.loss)) + " seed " + std::to_string(l.seed));
      auto after = env->afterPowerLoss(l.loss, l.seed);
      kf::ScopedDefaultEnv scoped(after.get());
      openBooks();
      const Snapshot found = snapshot();
      int state = -1;
      for (int s = 0; s < 3; ++s) {
        if (found == states[s]) state = s;
      }
      EXPECT_NE(state, -1) << "a receipt was posted in part";
      if (state >= 0) ++seen[state];
      EXPECT_EQ(tryPostReceiptBatch(), std::nullopt);
      EXPECT_EQ(snapshot(), states[2]) << "posting what is left posts each receipt once";
      closeBooks();
      kf::dropAllFiles(after.get());
    }
  }
  EXPECT_GT(cuts, 4);
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0) << "some cut falls between the two receipts";
  EXPECT_GT(seen[2], 0);
}

}  // namespace
}  // namespace receiptstest
