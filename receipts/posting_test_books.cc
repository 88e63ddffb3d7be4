/*
 * Builds a small set of keyed files on the default environment, reads them back as text and checks
 * posting on them, both run through and cut off by a power loss. makeBooks fills the files through
 * handles of its own; openBooks then opens the same paths through the global handles, which the
 * posting and the reading functions share. setRunState must also have run before a posting.
 * PostingOnDisk sees to that and to the disk, but leaves making and opening the books to the test.
 */
#include "receipts/posting_test_books.h"

#include <string_view>

#include "keyedfile/env.h"
#include "keyedfile/pager.h"
#include "posting/posting_keys.h"
#include "receipts/batch_file.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_keys.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"

namespace ledger = layout::ledger;
namespace property = layout::property;
namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace receiptstest {

// Drive and group letter are those setRunState puts in gChain, so code that builds its paths from
// gChain reaches the same files.
std::string path(const char* base) { return kf::dataFilePath("/d", base, 'a'); }

namespace {

// Every account of the ledger: number and class letter's first digit.
const char* const kAccounts[] = {"1010", "2050", "2060", "2070", "4010",
                                 "4020", "4030", "4040", "4050", "4090"};

void add(kf::KeyedFile& f, int index, const std::string& key, std::int32_t id,
         const std::string& data) {
  ASSERT_EQ(f.add(index, key, id, data.data(), static_cast<int>(data.size())), kf::kOk) << key;
}

}  // namespace

// Each tenant must have field 2, since makeBooks and tenantRecord read it with at(), which throws
// when it is missing.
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

void makeBooks(const Books& books) {
  kf::KeyedFile property;
  ASSERT_EQ(property.create(path("proprty")), kf::kOk);
  Fields maple = {{1, kProperty}, {2, "MAPLE COURT"}, {19, "6000"}, {33, "40.00"}, {34, "120.00"}};
  add(property, property::kIndex, kProperty, 0, recordOf(maple, 37));

  kf::KeyedFile ledger;
  ASSERT_EQ(ledger.create(path("ledger")), kf::kOk);
  add(ledger, 10, "", 1, packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "9", "4"}));
  for (const char* account : kAccounts) {
    add(ledger, ledger::kChartIndex, account, 0, packTexts({account, "ACCOUNT"}));
    Fields record;
    for (int i = 1; i <= 28; ++i) record[i] = "0.00";
    if (std::string_view(account) == "1010") record[1] = record[2] = "5000.00";
    record[29] = kOpened;
    add(ledger, 2, accountKey(kProperty, account), 0, recordOf(record, 29));
  }

  kf::KeyedFile tenant;
  ASSERT_EQ(tenant.create(path("tenant")), kf::kOk);
  for (const TenantSpec& t : tenants()) {
    add(tenant, tenant::kIndex, tenantKey(kProperty, t.fields.at(2)), t.id, recordOf(t.fields));
  }
  for (const char* base : {"trans", "tchecks"}) {
    kf::KeyedFile empty;
    ASSERT_EQ(empty.create(path(base)), kf::kOk);
  }
  kf::KeyedFile batch;
  ASSERT_EQ(makeFreshBatch(batch, path("receipt"), books.kind), kf::kOk);
  for (const EntrySpec& e : books.receipts) {
    FieldTable r = receiptOf(e.fields);
    r.set(receipt::kPropertyField, kProperty);
    // The tenant's id serves as the record id, so a receipt leads to the right tenant even when
    // two share a name key.
    add(batch, receipt::kIndex, keyOfReceipt(r), e.tenantId, packReceipt(r));
  }
  kf::KeyedFile journal;
  ASSERT_EQ(makeFreshBatch(journal, path("journal"), books.kind), kf::kOk);
  for (const Fields& fields : books.journal) {
    // The new record id is also the entry number. All journal entries are filed under the same
    // key, so the id alone tells them apart.
    ASSERT_EQ(journal.newRecordId(), kf::kOk);
    FieldTable e;
    e.set(layout::journal::kEntryNumberField, std::to_string(journal.newId()));
    for (const auto& [field, text] : fields) e.set(field, text);
    add(journal, layout::journal::kIndex, "", journal.newId(),
        packRecord(layout::journal::kFieldCount, e));
  }
}

void makeBooks(const std::vector<EntrySpec>& receipts) {
  Books books;
  books.receipts = receipts;
  makeBooks(books);
}

void setRunState() {
  gChain.dataDrive = "/d";
  gChain.groupLetter = 'a';
  gChain.currentDate = kToday;
  LedgerDefaults& d = gLedgerDefaults;
  // gLedgerDefaults is global, so it is emptied first and nothing set by an earlier test stays.
  // The accounts named below are all in kAccounts.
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

namespace {

struct OwnFile {
  kf::KeyedFile* file;
  const char* base;
};
const OwnFile kOwnFiles[] = {
    {&gPropertyFile, "proprty"},         {&gReceiptFiles.ledger, "ledger"},
    {&gReceiptFiles.trans, "trans"},     {&gReceiptFiles.tenant, "tenant"},
    {&gReceiptFiles.tchecks, "tchecks"}, {&gReceiptFiles.batch, "receipt"},
    {&gReceiptFiles.journal, "journal"},
};

}  // namespace

void openBooks() {
  for (const OwnFile& f : kOwnFiles) ASSERT_EQ(f.file->open(path(f.base)), kf::kOk) << f.base;
}

// Results are not checked: this also runs after a simulated power cut, when a close may fail.
void closeBooks() {
  for (const OwnFile& f : kOwnFiles) f.file->close();
}

Snapshot snapshot() {
  Snapshot all;
  std::vector<char> buffer(kf::kMaxDataLength);
  for (const OwnFile& f : kOwnFiles) {
    for (int index = 1; index <= kf::kMaxIndex; ++index) {
      kf::Status s = f.file->first(index, buffer.data(), static_cast<int>(buffer.size()));
      for (; s == kf::kOk;
           s = f.file->next(index, buffer.data(), static_cast<int>(buffer.size()))) {
        // An account filed under index 2 with id 0 gives "ledger 2 [key] 0 " and then its bytes,
        // so a change of key, id or data makes two snapshots differ.
        all.push_back(std::string(f.base) + " " + std::to_string(index) + " [" +
                      f.file->currentKey() + "] " + std::to_string(f.file->currentRecordId()) +
                      " " + std::string(buffer.data(), static_cast<size_t>(f.file->bytesRead())));
      }
      // An empty index and the end of a walk both give kNotFound. With any other status the walk
      // stopped early, and the snapshot may lack entries.
      EXPECT_EQ(s, kf::kNotFound) << f.base << " index " << index;
    }
  }
  return all;
}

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

// The key comes from the starting name in tenants(), so the record is found as long as posting
// leaves its key alone. An id not in tenants() gives an empty string.
std::string tenantRecord(std::int32_t id) {
  for (const TenantSpec& t : tenants()) {
    if (t.id != id) continue;
    std::vector<char> buffer(kf::kMaxDataLength);
    const kf::Status s =
        gReceiptFiles.tenant.find(tenant::kIndex, tenantKey(kProperty, t.fields.at(2)), id,
                                  buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(s, kf::kOk);
    return std::string(buffer.data(), static_cast<size_t>(gReceiptFiles.tenant.bytesRead()));
  }
  return {};
}

// On fresh books "1010" gives 5000.00, 5000.00 and 010126; the other accounts give 0.00, 0.00 and
// 010126.
std::vector<std::string> account(const char* number) {
  char buffer[512];
  EXPECT_EQ(gReceiptFiles.ledger.find(2, accountKey(kProperty, number), 0, buffer, sizeof buffer),
            kf::kOk);
  const std::string_view data(buffer, static_cast<size_t>(gReceiptFiles.ledger.bytesRead()));
  return {std::string(fieldAt(data, 1)), std::string(fieldAt(data, 2)),
          std::string(fieldAt(data, 29))};
}

void PostingOnDisk::SetUp() {
  setRunState();
  scoped_ = std::make_unique<kf::ScopedDefaultEnv>(env_.get());
}

void PostingOnDisk::TearDown() {
  // The global handles outlive the test, so they are closed while their disk is still there and
  // still the default environment.
  closeBooks();
  kf::dropAllFiles(env_.get());
  scoped_.reset();
}

MaybeFault postFirstEntry(kf::KeyedFile& batch, int fieldCount,
                          MaybeFault (*post)(const FieldTable& entry, std::string_view key,
                                             std::int32_t recordId)) {
  std::vector<char> record(kf::kMaxDataLength);
  EXPECT_EQ(batch.first(1, record.data(), static_cast<int>(record.size())), kf::kOk);
  FieldTable first;
  unpackRecord(std::string_view(record.data(), static_cast<size_t>(batch.bytesRead())), fieldCount,
               first);
  // Copied, because `post` gets only a view of the key and may move the batch's position or delete
  // the entry while using it.
  const std::string key = batch.currentKey();
  return post(first, key, batch.currentRecordId());
}

void expectEachEntryWhollyOrNotAtAll(const Books& books,
                                     const std::function<MaybeFault()>& postFirst,
                                     const std::function<MaybeFault()>& postAll) {
  // The files before, after the first entry and after both.
  Snapshot states[3];
  auto reference = std::make_unique<kf::FaultEnv>();
  {
    kf::ScopedDefaultEnv scoped(reference.get());
    makeBooks(books);
    openBooks();
    states[0] = snapshot();
    ASSERT_EQ(postFirst(), std::nullopt);
    states[1] = snapshot();
    ASSERT_EQ(postAll(), std::nullopt);
    states[2] = snapshot();
    closeBooks();
    kf::dropAllFiles(reference.get());
  }
  // If two neighbouring states were equal, a disk found after a cut could not be told to be in one
  // or the other.
  ASSERT_NE(states[0], states[1]);
  ASSERT_NE(states[1], states[2]);

  using Loss = kf::FaultEnv::PowerLoss;
  const struct {
    Loss loss;
    std::uint32_t seed;
  } losses[] = {{Loss::kDropUnflushed, 0}, {Loss::kKeepAll, 0}, {Loss::kTear, 1}, {Loss::kTear, 2}};
  int cuts = 0;
  int seen[3] = {};
  // If posting took 40 I/Os, n from 1 to 40 would each cut a run on fresh books, and n = 41 would
  // run through and end the loop.
  for (long n = 1;; ++n) {
    auto env = std::make_unique<kf::FaultEnv>();
    bool cut = false;
    {
      kf::ScopedDefaultEnv scoped(env.get());
      makeBooks(books);
      openBooks();
      env->cutPowerAt(n);
      const MaybeFault fault = postAll();
      // Read before the next cutPowerAt, so that it tells only of a cut during postAll.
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
      // Each loss gets a disk of its own made from the same cut, so the posting done below does
      // not affect the next loss.
      auto after = env->afterPowerLoss(l.loss, l.seed);
      kf::ScopedDefaultEnv scoped(after.get());
      openBooks();
      const Snapshot found = snapshot();
      int state = -1;
      for (int s = 0; s < 3; ++s) {
        if (found == states[s]) state = s;
      }
      EXPECT_NE(state, -1) << "an entry was posted in part";
      if (state >= 0) ++seen[state];
      // In state 2 both entries are already posted, so postAll must also succeed on a batch with
      // nothing left in it.
      EXPECT_EQ(postAll(), std::nullopt);
      EXPECT_EQ(snapshot(), states[2]) << "posting what is left posts each entry once";
      closeBooks();
      kf::dropAllFiles(after.get());
    }
  }
  // Guards against a loop that proved little: there must be at least five cuts, and each of the
  // three states must have turned up.
  EXPECT_GT(cuts, 4);
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0) << "some cut falls between the two entries";
  EXPECT_GT(seen[2], 0);
}

}  // namespace receiptstest
