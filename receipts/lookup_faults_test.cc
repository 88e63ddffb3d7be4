// Every keyed-file lookup and walk of the receipts on a file that cannot be
// read: the fatal report with the lookup's step text, the status and the
// file on the cause line, never "not found", a default missing or the end
// of a batch. Each case runs the program's own routine on the books of
// posting_test_books (the programs' own handles on the simulated disk, the
// default environment), in a death test's process, once with the file
// damaged (every find of it refused, -30) and once with its nodes
// unreadable from the case's n-th read on (the disk refuses them, -7).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/pager.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "platform/piped_keys.h"
#include "posting/posting.h"
#include "receipts/batch_report.h"
#include "receipts/batch_start.h"
#include "receipts/ledger_defaults.h"
#include "receipts/misc_batch.h"
#include "receipts/misc_list.h"
#include "receipts/posting_test_books.h"
#include "receipts/property_rates.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_correction.h"
#include "receipts/receipt_files.h"
#include "receipts/receipt_posting.h"
#include "receipts/receipt_questions.h"
#include "receipts/receipts_journal.h"
#include "receipts/returned_check.h"
#include "receipts/run_state.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace receiptstest {
namespace {

constexpr int kCashdeskExit = 1;
constexpr std::size_t kBlockSize = 1024;

// The disk, through which the reads of one file's nodes (every block after
// its header, so that it still opens) fail from the `from`-th on once armed.
class NodesUnreadable : public kf::EnvWrapper {
 public:
  explicit NodesUnreadable(kf::Env* disk) : kf::EnvWrapper(disk) {}

  void arm(std::string base, int from) {
    base_ = std::move(base);
    failFrom_ = from;
    reads_ = 0;
  }

  int openFile(const std::string& path, kf::OpenMode mode,
               std::unique_ptr<kf::File>* out) override {
    const int err = target()->openFile(path, mode, out);
    if (err == 0) *out = std::make_unique<Node>(std::move(*out), this, kf::baseOf(path));
    return err;
  }
  int renameFile(const std::string& from, const std::string& to) override {
    return target()->renameFile(from, to);
  }

 private:
  class Node : public kf::FileWrapper {
   public:
    Node(std::unique_ptr<kf::File> file, NodesUnreadable* disk, std::string base)
        : kf::FileWrapper(std::move(file)), disk_(disk), base_(std::move(base)) {}
    int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) override {
      if (offset >= kBlockSize && base_ == disk_->base_ && ++disk_->reads_ >= disk_->failFrom_) {
        *got = 0;
        return EIO;
      }
      return kf::FileWrapper::readAt(offset, buf, n, got);
    }

   private:
    NodesUnreadable* disk_;
    std::string base_;
  };

  std::string base_;
  int failFrom_ = 0;
  int reads_ = 0;
};

// Every find of the file refused as damaged: its root node spoilt.
void damage(kf::FaultEnv& disk, const char* base) {
  std::string bytes;
  ASSERT_TRUE(disk.contents(path(base), &bytes)) << base;
  const int root = static_cast<unsigned char>(bytes[1]) | static_cast<unsigned char>(bytes[2]) << 8;
  bytes[kBlockSize * static_cast<std::size_t>(root + 1)] = 9;
  disk.setContents(path(base), bytes);
}

// The text as a regular expression that matches only itself.
std::string literally(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".[]{}()*+?^$|\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

struct Lookup {
  const char* what;
  const char* base;   // the file that cannot be read
  const char* keys;   // what the user types (a list's pauses take a key that is no S each)
  int firstFailing;   // the first node read of the file that fails, when unreadable
  std::function<void()> run;
  const char* report;  // the fatal report's step and key: "<this>. Error = -30"
};

void runBooks() {
  setRunState();
  gChain.currentProperty = kProperty;
  gChain.ledgerDigits = 4;
  gProgram = ProgramIdentity{"Tarnhollow", kCashdeskExit};
  gReceipt = ReceiptInWork{};
  gReceipt.property = kProperty;
  gFields.clear();
  openBooks();
}

const Lookup kLookups[] = {
    {"the item names", "ledger", "", 1,
     [] {
       LedgerDefaults d;
       (void)readLedgerDefaults(gReceiptFiles.ledger, &d);
     },
     "locating item name. Item = MULTI1"},
    {"the common cash account", "ledger", "", 1,
     [] {
       std::string cash;
       (void)readCashDefault(gReceiptFiles.ledger, &cash);
     },
     "locating account setting. Setting = CASH"},
    {"the cash account typed", "ledger", "4090\r", 1, [] { askReceiptCashAccount(); },
     "locating account. Account = 4090"},
    {"the property's item rates", "proprty", "", 1, [] { (void)ratesOfProperty(kProperty); },
     "locating property. Property = MAPLE"},
    {"the tenant typed", "tenant", "ADAMS\r", 1, [] { (void)chooseTenant(); },
     "locating tenant. Tenant = ADAMS"},
    {"the next tenant of the browse", "tenant", "ADAMS\rN", 2, [] { (void)chooseTenant(); },
     "locating tenant. Tenant = ADAMS"},
    {"the duplicate check number", "receipt", "101\r", 1,
     [] {
       gFields.set(layout::receipt::kNameField, "ADAMS, AMY");
       (void)askCheckNumber(true);
     },
     "locating entry"},
    {"a waiting batch", "receipt", "", 1,
     [] {
       gReceiptFiles.batch.close();
       (void)startBatch(receiptBatchFile(), BatchKind::kReceipts);
     },
     "locating entry"},
    {"the journal's walk", "receipt", "xxxx", 1, [] { produceReceiptsJournal(kScreenDevice); },
     "locating entry"},
    {"the journal's walk past its first entry", "receipt", "xxxx", 2,
     [] { produceReceiptsJournal(kScreenDevice); }, "locating entry"},
    {"the tenant of a journal entry", "tenant", "xxxx", 1,
     [] { produceReceiptsJournal(kScreenDevice); },
     "locating tenant. Tenant = ADAMS, AMY"},
    {"the correction's first entry", "receipt", "\rADAMS\r", 1,
     [] { (void)correctReceiptBatch("CHANGE/DELETE CASH RECEIPTS"); },
     "locating entry"},
    {"the correction's next entry", "receipt", "\rADAMS\rN", 2,
     [] { (void)correctReceiptBatch("CHANGE/DELETE CASH RECEIPTS"); },
     "locating entry"},
    {"the batch posted", "receipt", "", 1, [] { postReceiptBatch(); },
     "locating entry"},
    {"the tenant of a receipt posted", "tenant", "", 1, [] { postReceiptBatch(); },
     "finding tenant record for receipt. Tenant = ADAMS, AMY"},
    {"the history of a returned check", "tchecks", "", 1,
     [] {
       gBatchKind = BatchKind::kNsfChecks;
       gReceipt.tenantId = 1;
       gFields.set(layout::receipt::kPropertyField, kProperty);
       gFields.set(layout::receipt::kNameField, "ADAMS, AMY");
       gFields.set(layout::receipt::kCheckNumberField, "101");
       gFields.set(layout::receipt::kCheckAmountField, "300.00");
       (void)askToKeepReceipt(kAddEntryQuestion);
     },
     "locating tenant check. Tenant+chkno = ADAMS, AMY+101"},
    {"a miscellaneous entry by its number", "journal", "", 1,
     [] { (void)readMiscEntry(1, gFields); }, "locating entry"},
    {"the miscellaneous list's walk", "journal", "xxxx", 2, [] { produceMiscList(kScreenDevice); },
     "locating entry"},
};

// What the books hold: two receipts of ADAMS, AMY in the batch, two
// miscellaneous entries, and one receipt of hers in the history.
void makeLookupBooks() {
  Books books;
  books.receipts = {{1, {{1, "ADAMS, AMY"}, {2, "101"}, {3, "300.00"}, {4, "300.00"}}},
                    {1, {{1, "ADAMS, AMY"}, {2, "102"}, {3, "50.00"}, {4, "50.00"}}}};
  books.journal = {{{2, "4090"}, {3, "501"}, {4, "125.50"}, {7, kProperty}},
                   {{2, "4090"}, {3, "502"}, {4, "10.00"}, {7, kProperty}}};
  makeBooks(books);
  kf::KeyedFile history;
  ASSERT_EQ(history.open(path("tchecks")), kf::kOk);
  ASSERT_EQ(tryAddTenantCheck(history, kProperty, "ADAMS, AMY", kOpened, "300.00", "101", 1),
            std::nullopt);
}

enum class Spoilt { kDamaged, kUnreadable };

// Runs the case in this (the death test's) process: the books opened, the
// keys piped in, the screen on the standard error, where the death test
// reads it.
void runToTheReport(const Lookup& c, Spoilt spoilt, NodesUnreadable& disk) {
  runBooks();
  if (spoilt == Spoilt::kUnreadable) {
    kf::setCacheLimit(0);  // so that every operation reads its nodes afresh
    disk.arm(kf::baseOf(path(c.base)), c.firstFailing);
  }
  platform::feedKeysFromPipe(c.keys);
  static platform::FdSink toStandardError(STDERR_FILENO);
  platform::setOutputSink(&toStandardError);
  c.run();
  std::_Exit(98);  // the routine returned: the file passed for readable
}

TEST(LookupFaults, AFileThatCannotBeReadIsTheFatalReportNeverNotFound) {
  for (const Lookup& c : kLookups) {
    for (const Spoilt spoilt : {Spoilt::kDamaged, Spoilt::kUnreadable}) {
      const bool damaged = spoilt == Spoilt::kDamaged;
      SCOPED_TRACE(std::string(c.what) + (damaged ? ", damaged" : ", unreadable"));
      kf::FaultEnv disk;
      NodesUnreadable reads(&disk);
      kf::ScopedDefaultEnv onDisk(&reads);
      makeLookupBooks();
      if (damaged) damage(disk, c.base);
      const std::string file = kf::baseOf(path(c.base));
      const std::string status = damaged ? "-30" : "-7";
      const std::string cause = damaged ? file + " is damaged: run fle check on it"
                                        : file + " could not be read";
      EXPECT_EXIT(runToTheReport(c, spoilt, reads), testing::ExitedWithCode(kCashdeskExit),
                  "Error in " + literally(c.report) + "\\. Error = " + status +
                      ".*Please copy error message and call Tarnhollow immediately!!.*>> " +
                      literally(cause));
      kf::dropAllFiles(&reads);
    }
  }
}

// A stored amount that does not read exactly is reported wherever it is
// met, never shown, printed or posted as a guessed figure: the tenant's
// balance on the screen, in the journal and in posting, and a property's
// item rate.
TEST(AmountFaults, AnAmountThatDoesNotReadIsTheFatalReport) {
  const struct {
    const char* what;
    const char* keys;
    std::function<void()> run;
    const char* report;
    const char* cause;
    bool rateSpoilt;  // else the tenant's balance
  } cases[] = {
      {"the tenant shown", "ADAMS\r", [] { (void)chooseTenant(); },
       "reading tenant record. Tenant = ADAMS, AMY",
       "Tenant ADAMS, AMY: 10000000000000.00 is more than an amount holds", false},
      {"the journal", "xxxx", [] { produceReceiptsJournal(kScreenDevice); },
       "reading tenant record. Tenant = ADAMS, AMY",
       "Tenant ADAMS, AMY: 10000000000000.00 is more than an amount holds", false},
      {"posting", "", [] { postReceiptBatch(); }, "updating tenant record. Tenant = ADAMS, AMY",
       "Tenant ADAMS, AMY: 10000000000000.00 is more than an amount holds", false},
      {"the property's item rates", "", [] { (void)ratesOfProperty(kProperty); },
       "reading property record. Property = MAPLE",
       "Property MAPLE: 99999999999999999.99 is more than an amount holds", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kf::FaultEnv disk;
    kf::ScopedDefaultEnv onDisk(&disk);
    makeLookupBooks();
    if (c.rateSpoilt) {
      kf::KeyedFile property;
      ASSERT_EQ(property.open(path("proprty")), kf::kOk);
      const std::string maple = recordOf({{1, kProperty}, {33, "99999999999999999.99"}}, 37);
      ASSERT_EQ(property.replace(layout::property::kIndex, kProperty, 0, maple.data(),
                                 static_cast<int>(maple.size())),
                kf::kOk);
    } else {
      kf::KeyedFile tenant;
      ASSERT_EQ(tenant.open(path("tenant")), kf::kOk);
      const std::string amy =
          recordOf({{1, "101"}, {2, "ADAMS, AMY"}, {31, "10000000000000.00"}, {41, "Y"}});
      ASSERT_EQ(tenant.replace(layout::tenant::kIndex, "MAPLE     ADAMS   A", 1, amy.data(),
                               static_cast<int>(amy.size())),
                kf::kOk);
    }
    const Lookup run{c.what, "", c.keys, 0, c.run, ""};
    EXPECT_EXIT(
        {
          runBooks();
          platform::feedKeysFromPipe(run.keys);
          static platform::FdSink toStandardError(STDERR_FILENO);
          platform::setOutputSink(&toStandardError);
          run.run();
          std::_Exit(98);
        },
        testing::ExitedWithCode(kCashdeskExit),
        "Error in " + literally(c.report) + "\\. Error = -50.*>> " + literally(c.cause));
    kf::dropAllFiles(&disk);
  }
}

// A batch file that is there but that the system refuses to open (no
// permission, here) may hold receipts not yet posted: the batch does not
// start, and the file stays as it was, never replaced by a new one.
TEST(WaitingBatchRefused, AFileThatIsThereIsKept) {
  class Refusing : public kf::EnvWrapper {
   public:
    explicit Refusing(kf::Env* disk) : kf::EnvWrapper(disk) {}
    int openFile(const std::string& path, kf::OpenMode mode,
                 std::unique_ptr<kf::File>* out) override {
      if (refused && kf::baseOf(path) == "receipta.fle") return EACCES;
      return target()->openFile(path, mode, out);
    }
    int renameFile(const std::string& from, const std::string& to) override {
      return target()->renameFile(from, to);
    }
    bool refused = false;
  };
  kf::FaultEnv disk;
  Refusing refusing(&disk);
  kf::ScopedDefaultEnv onDisk(&refusing);
  makeLookupBooks();
  runBooks();
  gReceiptFiles.batch.close();
  kf::closeAllFiles();
  std::string before;
  ASSERT_TRUE(disk.contents(path("receipt"), &before));
  refusing.refused = true;
  platform::feedKeysFromPipe("\r");
  platform::RecordingSink screen;
  platform::setOutputSink(&screen);
  EXPECT_EQ(startBatch(receiptBatchFile(), BatchKind::kReceipts), BatchStart::kNotStarted);
  EXPECT_NE(screen.bytes().find("Receipt file cannot be opened"), std::string::npos);
  platform::setOutputSink(nullptr);
  closeBooks();
  std::string after;
  ASSERT_TRUE(disk.contents(path("receipt"), &after)) << "the batch file was removed";
  EXPECT_EQ(after, before);
  kf::closeAllFiles();
  kf::dropAllFiles(&refusing);
}

}  // namespace
}  // namespace receiptstest
