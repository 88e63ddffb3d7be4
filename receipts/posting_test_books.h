// The books the posting tests of the receipts work on: a group's files on
// the default environment (a simulated disk the test puts there), the run
// state the posting needs, what the files hold as text, and a power cut at
// every I/O of posting a two-entry batch.
#ifndef RECEIPTS_POSTING_TEST_BOOKS_H_
#define RECEIPTS_POSTING_TEST_BOOKS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "receipts/receipts_test_support.h"
#include "receipts/run_state.h"
#include "records/file_fault.h"

namespace receiptstest {

inline constexpr char kToday[] = "122226";
inline constexpr char kOpened[] = "010126";
inline constexpr char kProperty[] = "MAPLE";

struct TenantSpec {
  std::int32_t id;
  Fields fields;  // field 2 is the name
};

// A receipt or returned check of the receipt batch.
struct EntrySpec {
  std::int32_t tenantId;
  Fields fields;  // over receiptOf; field 1 the name, 13 the property
};

// What the group's files start with: the entries of the two batch files,
// both marked of the kind.
struct Books {
  std::vector<EntrySpec> receipts;  // the receipt batch
  std::vector<Fields> journal;      // the journal batch: fields 2 to 7, numbered from 1
  BatchKind kind = BatchKind::kReceipts;
};

std::string path(const char* base);

// Two tenants of MAPLE under one name key (ADAMS, AMY and ADAMS, ANN), and
// BAKER, BOB with a credit and a late fee due.
std::vector<TenantSpec> tenants();

// The group's files on the default environment: the property with its
// item rates, the ledger with every account of MAPLE (1010 holding
// 5000.00), the tenants, empty transaction and history files, and the two
// marked batches with their entries.
void makeBooks(const Books& books);
void makeBooks(const std::vector<EntrySpec>& receipts);

// The run state of a batch on MAPLE on kToday: defaults, items Parking and
// Storage, cash account 1010.
void setRunState();

void openBooks();
void closeBooks();

// Everything the files hold, one text per entry, file by file.
using Snapshot = std::vector<std::string>;
Snapshot snapshot();

// The key and fields 1 to count of every entry of one file and index.
std::vector<std::vector<std::string>> fieldsOfIndex(kf::KeyedFile& file, int index, int count);

// The tenant record of the id, as the open tenant file holds it.
std::string tenantRecord(std::int32_t id);

// Fields 1, 2 and 29 of an account of MAPLE.
std::vector<std::string> account(const char* number);

// The books on a simulated disk under the programs' own handles.
class PostingOnDisk : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<kf::FaultEnv> env_ = std::make_unique<kf::FaultEnv>();
  std::unique_ptr<kf::ScopedDefaultEnv> scoped_;
};

// Posts the first entry of index 1 of the batch alone with `post`.
MaybeFault postFirstEntry(kf::KeyedFile& batch, int fieldCount,
                          MaybeFault (*post)(const FieldTable& entry, std::string_view key,
                                             std::int32_t recordId));

// A power cut at every I/O of posting the books' two-entry batch with
// `postAll`, each cut followed by every kind of loss. Whatever the disk
// kept, the files open sound afterwards, each entry is posted wholly or not
// at all (in batch order), the batch holds exactly the entries not posted,
// and posting what is left gives the same files as a run never cut.
// `postFirst` posts the first entry alone (for the state between the two).
void expectEachEntryWhollyOrNotAtAll(const Books& books,
                                     const std::function<MaybeFault()>& postFirst,
                                     const std::function<MaybeFault()>& postAll);

}  // namespace receiptstest

#endif  // RECEIPTS_POSTING_TEST_BOOKS_H_
