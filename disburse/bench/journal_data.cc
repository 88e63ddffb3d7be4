/*
 * Fills a directory with the files of one group, working from the bottom up: small helpers build
 * keys and zero-terminated field records, one builder each fills the ledger, the vendors and the
 * checks, and makeJournal runs the builders in that order. Checks refer to accounts, properties
 * and vendors through the same key helpers that wrote them, so their references resolve. The
 * builders report through a string, empty on success, and a failure stops the later ones. Checks
 * pass through the global gFields and gLines, which are left holding the last check built.
 */
#include "disburse/bench/journal_data.h"

#include <memory>
#include <random>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/run_state.h"
#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"
#include "posting/posting_keys.h"
#include "records/dates.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/vendor_layouts.h"

namespace {

namespace ledger = layout::ledger;
namespace vendor = layout::vendor;

constexpr const char* kCash = "1010";
constexpr const char* kPayables = "2010";

// The posix file system with the flushes left out: the data set is written
// once and read back by the same machine, so nothing needs to survive a
// power loss while it is made.
class UnflushedFile : public kf::FileWrapper {
 public:
  using FileWrapper::FileWrapper;
  // Reports success without calling the target, so the engine carries on as if the data had
  // reached the disk.
  int sync() override { return 0; }
};

class UnflushedEnv : public kf::EnvWrapper {
 public:
  UnflushedEnv() : EnvWrapper(posix()) {}
  int openFile(const std::string& path, kf::OpenMode mode,
               std::unique_ptr<kf::File>* out) override {
    std::unique_ptr<kf::File> file;
    const int err = target()->openFile(path, mode, &file);
    if (err == 0) *out = std::make_unique<UnflushedFile>(std::move(file));
    return err;
  }
  int syncDir(const std::string&) override { return 0; }
};

// Every field, the last one too, ends in a zero byte: {"1010"} becomes 5 bytes. An empty field
// still takes its one byte, which keeps the later fields in position.
std::string record(const std::vector<std::string>& fields) {
  std::string r;
  for (const std::string& f : fields) {
    r.append(f);
    r.push_back('\0');
  }
  return r;
}

// 0 gives 5010 and 19 gives 5200. Numbers keep to the ledger's four digits up to n = 498 (9990).
std::string accountNumber(int n) { return std::to_string(5010 + 10 * n); }

std::string vendorId(int n) { return "V" + zeroPadNumber(n + 1, 3); }

// Writes one entry; the first failure is kept in *why.
void put(kf::KeyedFile& file, int index, const std::string& key, std::int32_t id,
         const std::string& data, std::string* why) {
  // After a failure each later call returns here, so the builders can run their loops to the end
  // without testing every entry.
  if (!why->empty()) return;
  const kf::Status s = file.add(index, key, id, data.data(), static_cast<int>(data.size()));
  if (s != kf::kOk)
    *why = file.path() + ": add in index " + std::to_string(index) + " gave " + std::to_string(s);
}

std::string makeLedger(kf::KeyedFile& file, const JournalShape& shape) {
  std::string why;
  // Class ranges A 1, L 2, Q 3, I 4, E 5 to 9; four ledger digits.
  put(file, ledger::kDefinitionIndex, ledger::kDefinitionKey, ledger::kDefinitionId,
      record({"1", "1", "2", "2", "3", "3", "4", "4", "5", "9", "4"}), &why);
  put(file, ledger::kSettingIndex, ledger::kCashSetting, 0, record({kCash}), &why);
  put(file, ledger::kSettingIndex, ledger::kPayablesSetting, 0, record({kPayables}), &why);
  std::vector<std::string> accounts = {kCash, kPayables};
  for (int a = 0; a < shape.expenseAccounts; ++a) accounts.push_back(accountNumber(a));
  for (const std::string& a : accounts) {
    put(file, ledger::kChartIndex, a, 0, record({a, "ACCOUNT " + a}), &why);
  }
  for (int p = 0; p < shape.properties; ++p) {
    // Every property gets every account, so whatever pair a check line draws has an account record
    // to post to: 22 accounts over 200 properties make 4,400 records by default.
    for (const std::string& a : accounts) {
      // record() numbers its texts from 0: field n is fields[n - 1].
      std::vector<std::string> fields(ledger::kAccountFieldCount, "0.00");
      fields[ledger::kFirstAmountField - 1] = fields[ledger::kBalanceField - 1] = "25000.00";
      fields[ledger::kLastPostingField - 1] = "010126";
      put(file, ledger::kAccountIndex, accountKey(propertyId(p), a), 0, record(fields), &why);
    }
  }
  return why;
}

std::string makeVendors(kf::KeyedFile& file, const JournalShape& shape) {
  std::string why;
  for (int v = 0; v < shape.vendors; ++v) {
    // record() numbers its texts from 0: field n is fields[n - 1].
    std::vector<std::string> fields(vendor::kFieldCount);
    fields[vendor::kIdField - 1] = vendorId(v);
    fields[vendor::kNameField - 1] = "VENDOR " + vendorId(v);
    fields[vendor::kAddressField - 1] = "100 MARKET ST";
    fields[vendor::kCityStateField - 1] = "SPRINGFIELD, IL";
    fields[vendor::kZipField - 1] = "62701";
    fields[vendor::kPaymentsField - 1] = "0.00";
    put(file, vendor::kIndex, vendorId(v), 0, record(fields), &why);
  }
  return why;
}

std::string makeChecks(kf::KeyedFile& checks, const JournalShape& shape, JournalData* made) {
  // The seed is fixed, so repeated runs of one build with the same shape get the same journal.
  std::mt19937 random(20261222);
  // Gives 0 to n - 1; n must be above zero, so the shape needs at least one expense account,
  // vendor and property.
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int nextNumber = 1001;
  for (int c = 0; c < shape.checks; ++c) {
    // Both globals are emptied first, or a field set for one check only, such as a typed payee,
    // would carry over to the next.
    gFields.clear();
    gLines = LineTable{};
    gLines.count = 1 + below(kMaxCheckLines);
    for (int i = 1; i <= gLines.count; ++i) {
      // Lines count from 1. Amounts run from 10.10 to 999.99; starting the cents at 10 keeps them
      // at two digits without padding.
      gLines.line[i] = {accountNumber(below(shape.expenseAccounts)), "",
                        std::to_string(10 + below(990)) + "." + std::to_string(10 + below(90)),
                        "INVOICE " + std::to_string(c) + "-" + std::to_string(i),
                        propertyId(below(shape.properties))};
    }
    // Entry dates from 01/01/96 to 12/22/26, due up to 30 days later.
    const std::string entered = addDays("010196", (c * 11322) / shape.checks);
    const bool toPost = c % shape.toPostEvery == 0;
    // The draw is skipped for a check to post, so another toPostEvery also changes the random
    // values of the checks that follow.
    const bool manual = !toPost && below(4) == 0;
    gFields.set(kCheckType, below(5) == 0 ? "P" : "O");
    gFields.set(kCheckAmount, lineTotal(gLines.count));
    gFields.set(kCheckEntryDate, entered);
    gFields.set(kCheckLastUpdate, entered);
    gFields.set(kCheckDueDate, addDays(entered, below(31)));
    if (toPost) {
      gFields.set(kCheckPrintStatus, "Y");
      gFields.set(kCheckPostStatus, "Y");
    } else {
      // Only these checks use up a number, so numbering has no gaps: with one in ten to post,
      // check 9 gets 1009, check 10 none and check 11 gets 1010.
      gFields.set(kCheckNumber, std::to_string(nextNumber++));
      gFields.set(kCheckPrintStatus, manual ? "N" : addDays(entered, 1));
      gFields.set(kCheckPostStatus, below(8) == 0 ? "N" : addDays(entered, 2));
      gFields.set(kCheckCleared, below(3) == 0 ? "" : "Y");
    }
    if (below(5) == 0) {
      gFields.set(kCheckPayeeName, "PAYEE " + std::to_string(c));
      gFields.set(kCheckPayeeAddress, "1 ELM ST");
      gFields.set(kCheckCityState, "PEORIA, IL");
      gFields.set(kCheckZip, "61602");
    } else {
      gFields.set(kCheckVendorId, vendorId(below(shape.vendors)));
    }
    if (MaybeFault fault = tryAddCheckRecord(checks, gLines.count)) {
      return "check " + std::to_string(c) + ": " + std::string(fault->step) + " gave " +
             std::to_string(fault->status);
    }
    // Counted only once the record is in the file, so after a failure the totals still cover just
    // the checks written.
    ++made->checks;
    made->lines += gLines.count;
    if (toPost) {
      ++made->payablesChecks;
      made->payablesLines += gLines.count;
    }
  }
  return "";
}

}  // namespace

std::string propertyId(int n) { return "P" + zeroPadNumber(n + 1, 4); }

std::string makeJournal(const std::string& dir, const JournalShape& shape, JournalData* made) {
  // Declared before the files that point to it, so it is destroyed after them. Passing it to each
  // file leaves the process's default environment as it was.
  UnflushedEnv env;
  *made = JournalData{};
  auto path = [&dir](const char* base) { return kf::dataFilePath(dir, base, 'a'); };
  for (const char* base : {layout::vchecks::kBaseName, layout::trans::kBaseName}) {
    kf::KeyedFile empty(&env);
    if (empty.create(path(base)) != kf::kOk) return path(base) + ": create failed";
  }
  kf::KeyedFile ledgerFile(&env);
  kf::KeyedFile vendorFile(&env);
  kf::KeyedFile checks(&env);
  if (ledgerFile.create(path(ledger::kBaseName)) != kf::kOk) return "ledger: create failed";
  if (vendorFile.create(path(vendor::kBaseName)) != kf::kOk) return "vendor: create failed";
  if (checks.create(path(layout::checks::kBaseName)) != kf::kOk) return "checks: create failed";
  std::string why = makeLedger(ledgerFile, shape);
  if (why.empty()) why = makeVendors(vendorFile, shape);
  if (why.empty()) why = makeChecks(checks, shape, made);
  for (kf::KeyedFile* f : {&ledgerFile, &vendorFile, &checks}) {
    // close comes first in the condition so that it runs for every file even after an earlier
    // error, which is then the one reported.
    if (f->close() != kf::kOk && why.empty()) why = f->path() + ": close failed";
  }
  return why;
}
