#include "disburse/check_record.h"

#include <algorithm>
#include <vector>

#include "disburse/module_files.h"
#include "keyedfile/unit_of_work.h"
#include "posting/posting_keys.h"
#include "records/dates.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/fatal_posting.h"
#include "startup/run_end.h"

namespace {

constexpr int kPayeePartWidth = 10;
constexpr int kPayeeNameInKey = 9;
constexpr int kCheckNumberWidth = 10;
constexpr int kLineTexts = 4;  // account, amount, description, property
// cashInBank needs only fields 3 and 7, which lie in the first bytes.
constexpr int kCashScanSize = 512;
constexpr int kVendorIndex = layout::vendor::kIndex;
constexpr int kChartIndex = layout::ledger::kChartIndex;
constexpr int kChartNameField = layout::ledger::kChartNameField;

// The words of the report for a refused commit of an add, a delete and a
// rewrite of a check.
constexpr std::string_view kAddingCheck = "adding check record";
constexpr std::string_view kDeletingCheck = "deleting primary data";
constexpr std::string_view kUpdatingCheck = "updating check record";
constexpr std::string_view kLocatingCheck = "locating disbursement";
constexpr std::string_view kLocatingVendor = "locating vendor";
constexpr std::string_view kLocatingAccount = "locating account";
constexpr std::string_view kReadingAmount = "reading check amount";

// Where a known vendor's fields go in the check: vendor field, check field.
constexpr struct {
  int vendorField;
  int checkField;
} kVendorCopies[] = {{layout::vendor::kNameField, kCheckPayeeName},
                     {layout::vendor::kAddressField, kCheckPayeeAddress},
                     {layout::vendor::kCityStateField, kCheckCityState},
                     {layout::vendor::kZipField, kCheckZip},
                     {layout::vendor::kPaymentsField, kCheckVendorPayments}};

// The texts of a line as they stand in the record, with their capacities.
constexpr int kLineCapacity[kLineTexts] = {kLineAccountSize, kLineAmountSize,
                                           kLineDescriptionSize, kLinePropertySize};

std::string* lineText(DistributionLine& line, int i) {
  switch (i) {
    case 0: return &line.account;
    case 1: return &line.amount;
    case 2: return &line.description;
    default: return &line.property;
  }
}

std::string cut(std::string_view text, int capacity) {
  return std::string(text.substr(0, static_cast<std::size_t>(capacity)));
}

// The primary key text and its terminator: the data of every secondary entry.
std::string secondaryData(const std::string& primaryKey) {
  std::string data = primaryKey;
  data.push_back('\0');
  return data;
}

// One index entry of a check, with the words of the report for each way
// writing it can fail.
struct CheckEntry {
  int index;
  std::string key;
  std::string data;
  std::string_view addStep;
  std::string_view deleteStep;
};

// The entries of a check under its primary key, built from its fields 1, 4
// and 13 (a stored record or the working copy).
std::vector<CheckEntry> entriesOf(const std::string& primaryKey, const std::string& packed,
                                  std::string_view number, std::string_view entryDate,
                                  std::string_view dueDate) {
  std::vector<CheckEntry> entries = {
      {kCheckPrimaryIndex, primaryKey, packed, kAddingCheck, kDeletingCheck},
      {kCheckEntryIndex, dateSortForm(entryDate), secondaryData(primaryKey),
       "adding check entry key", "deleting check entry key"},
      {kCheckDueIndex, dateSortForm(dueDate), secondaryData(primaryKey), "adding check due key",
       "deleting check due key"},
  };
  if (!number.empty()) {
    entries.push_back({kCheckNumberIndex, zeroPadNumber(number, kCheckNumberWidth),
                       secondaryData(primaryKey), "adding check number key",
                       "deleting check number key"});
  }
  return entries;
}

std::vector<CheckEntry> entriesOfStored(const std::string& primaryKey, const std::string& record) {
  return entriesOf(primaryKey, record, fieldAt(record, kCheckNumber),
                   fieldAt(record, kCheckEntryDate), fieldAt(record, kCheckDueDate));
}

// One write of a change to the check's entries.
struct EntryWrite {
  enum Kind { kAdd, kReplace, kDelete } kind;
  int index;
  std::string key;
  std::string data;  // written by kAdd and kReplace
  std::string_view step;
};

[[nodiscard]] kf::Status perform(kf::KeyedFile& checks, std::int32_t id, const EntryWrite& w) {
  const int length = static_cast<int>(w.data.size());
  switch (w.kind) {
    case EntryWrite::kAdd: return checks.add(w.index, w.key, id, w.data.data(), length);
    case EntryWrite::kReplace: return checks.replace(w.index, w.key, id, w.data.data(), length);
    case EntryWrite::kDelete: return checks.deleteEntry(w.index, w.key, id);
  }
  return kf::kBadArgument;
}

// Does the writes in order inside the caller's unit of work; the first
// that is refused is handed back, and the caller's unit then gives them
// all up.
MaybeFault applyWrites(kf::KeyedFile& checks, std::int32_t id,
                       const std::vector<EntryWrite>& writes) {
  for (const EntryWrite& w : writes) {
    const kf::Status s = perform(checks, id, w);
    if (s != kf::kOk) return FileFault{w.step, "", "", s, fileNameOf(checks)};
  }
  return std::nullopt;
}

// The check in the working copy as the faults about its amounts name it.
std::string checkName() {
  const std::string_view number = gFields.text(kCheckNumber);
  return std::string(number.empty() ? gFields.text(kCheckPayeeName) : number);
}

// A ledger that an account lookup could not read: the fatal report.
void reportUnreadableLedger(std::string_view account, kf::Status s) {
  reportFileError(kLocatingAccount, "Account", account, s, fileNameOf(gLedgerFile));
}

// The fields of a known vendor are read from the vendor file, never stored.
void emptyVendorFields() {
  if (gFields.text(kCheckVendorId).empty()) return;
  for (const auto& copy : kVendorCopies) gFields.set(copy.checkField, "");
}

// The current index-1 entry of checks, read again whole: its key, record id
// and data.
struct StoredCheck {
  std::string key;
  std::int32_t id = 0;
  std::string record;
};

MaybeFault readStoredCheck(kf::KeyedFile& checks, StoredCheck* stored) {
  stored->record.assign(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  const kf::Status s =
      checks.readCurrent(kCheckPrimaryIndex, stored->record.data(), kf::kMaxDataLength);
  if (s != kf::kOk) return FileFault{"regetting data", "", "", s, fileNameOf(checks)};
  stored->record.resize(static_cast<std::size_t>(checks.bytesRead()));
  stored->key = checks.currentKey();
  stored->id = checks.currentRecordId();
  return std::nullopt;
}

}  // namespace

std::string checkPrimaryKey(std::string_view vendorId, std::string_view payeeName,
                            std::string_view entryDate) {
  std::string payee = vendorId.empty() ? " " + padKeyText(payeeName, kPayeeNameInKey)
                                       : padKeyText(vendorId, kPayeePartWidth);
  return payee + dateSortForm(entryDate);
}

std::string packCheckRecord(std::string* key, int lineCount) {
  lineCount = std::clamp(lineCount, 0, kMaxCheckLines);
  *key = checkPrimaryKey(gFields.text(kCheckVendorId), gFields.text(kCheckPayeeName),
                         gFields.text(kCheckEntryDate));
  std::string record = packFields(1, kCheckFieldCount);
  record.push_back(static_cast<char>(lineCount));
  for (int n = 1; n <= lineCount; ++n) {
    DistributionLine& line = gLines.line[n];
    for (int i = 0; i < kLineTexts; ++i) {
      const std::string* text = lineText(line, i);
      record.append(text->substr(0, text->find('\0')));
      record.push_back('\0');
    }
  }
  return record;
}

void unpackCheckRecord(std::string_view packed) {
  unpackRecord(packed, kCheckFieldCount);
  const std::string vendorId(gFields.text(kCheckVendorId));
  std::string vendor;
  if (!vendorId.empty() && findVendor(vendorId, &vendor)) copyVendorFields(vendor);

  // The count byte follows the 15th terminator; a record that ends before
  // it has no lines.
  std::size_t pos = 0;
  for (int n = 0; n < kCheckFieldCount && pos != std::string_view::npos; ++n) {
    pos = packed.find('\0', pos);
    if (pos != std::string_view::npos) ++pos;
  }
  int count = 0;
  if (pos != std::string_view::npos && pos < packed.size()) {
    count = std::min(static_cast<int>(static_cast<unsigned char>(packed[pos])), kMaxCheckLines);
    ++pos;
  }
  std::string_view rest = pos < packed.size() ? packed.substr(pos) : std::string_view{};

  // A line is there when its account text begins inside the record; texts
  // the record lacks are empty.
  int lines = 0;
  while (lines < count && !rest.empty()) {
    DistributionLine& line = gLines.line[++lines];
    for (int i = 0; i < kLineTexts; ++i) {
      const std::size_t end = rest.find('\0');
      *lineText(line, i) = cut(rest.substr(0, end), kLineCapacity[i]);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    findAccountName(line.account, &line.accountName);
  }
  for (int n = lines + 1; n <= kMaxCheckLines; ++n) gLines.line[n] = DistributionLine{};
  gLines.count = lines;
}

MaybeFault tryFindVendor(std::string_view vendorId, std::string* record, bool* found) {
  record->assign(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  const kf::Status s = gVendorFile.find(kVendorIndex, vendorId, 0, record->data(), kf::kMaxDataLength);
  *found = s == kf::kOk;
  if (!*found) {
    record->clear();
    if (isFileError(s)) {
      return FileFault{kLocatingVendor, "Vendor", std::string(vendorId), s, fileNameOf(gVendorFile)};
    }
    return std::nullopt;
  }
  record->resize(static_cast<std::size_t>(gVendorFile.bytesRead()));
  return std::nullopt;
}

bool findVendor(std::string_view vendorId, std::string* record) {
  bool found = false;
  if (MaybeFault fault = tryFindVendor(vendorId, record, &found)) reportFault(*fault);
  return found;
}

void copyVendorFields(std::string_view vendorRecord) {
  for (const auto& copy : kVendorCopies) {
    gFields.set(copy.checkField, fieldAt(vendorRecord, copy.vendorField));
  }
}

bool findAccountName(std::string_view account, std::string* name) {
  name->clear();
  if (account.empty()) return false;
  std::string record(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  const kf::Status s = gLedgerFile.find(kChartIndex, account, 0, record.data(), kf::kMaxDataLength);
  if (isFileError(s)) reportUnreadableLedger(account, s);
  if (s != kf::kOk) return false;
  record.resize(static_cast<std::size_t>(gLedgerFile.bytesRead()));
  *name = cut(fieldAt(record, kChartNameField), kLineNameSize);
  return true;
}

bool propertyHasAccount(std::string_view property, std::string_view account) {
  const kf::Status s =
      gLedgerFile.find(layout::ledger::kAccountIndex, accountKey(property, account), 0, nullptr, 0);
  if (isFileError(s)) reportUnreadableLedger(account, s);
  return s == kf::kOk;
}

MaybeFault tryCheckAmountCents(std::string_view amount, Cents* cents) {
  const std::optional<Cents> read = readCents(amount);
  if (!read) {
    return FileFault{kReadingAmount, "Check", checkName(), kAmountOutOfRange,
                     fileNameOf(gChecksFile), unreadableAmountDetail("check " + checkName(), amount)};
  }
  *cents = *read;
  return std::nullopt;
}

Cents checkAmountCents(std::string_view amount) {
  Cents cents = 0;
  if (MaybeFault fault = tryCheckAmountCents(amount, &cents)) reportFault(*fault);
  return cents;
}

std::string lineTotal(int lineCount) {
  Cents total = 0;
  for (int n = 1; n <= std::min(lineCount, kMaxCheckLines); ++n) {
    total += checkAmountCents(gLines.line[n].amount);
    if (!centsInRange(total)) {
      reportFault(FileFault{kReadingAmount, "Check", checkName(), kAmountOutOfRange,
                            fileNameOf(gChecksFile),
                            amountPassesLargestDetail("check " + checkName())});
    }
  }
  return centsToText(total);
}

MaybeFault tryAddCheckRecord(kf::KeyedFile& checks, int lineCount,
                             std::optional<std::int32_t> recordId) {
  // The record id taken and every entry are one change of the file: a
  // return before the commit gives them all up.
  kf::UnitOfWork unit;
  if (!recordId) {
    const kf::Status s = checks.newRecordId();
    if (s != kf::kOk) return FileFault{kAddingCheck, "", "", s, fileNameOf(checks)};
    recordId = checks.newId();
  }
  emptyVendorFields();
  std::string key;
  const std::string packed = packCheckRecord(&key, lineCount);
  std::vector<EntryWrite> writes;
  for (CheckEntry& e : entriesOf(key, packed, gFields.text(kCheckNumber),
                                 gFields.text(kCheckEntryDate), gFields.text(kCheckDueDate))) {
    writes.push_back({EntryWrite::kAdd, e.index, std::move(e.key), std::move(e.data), e.addStep});
  }
  if (MaybeFault fault = applyWrites(checks, *recordId, writes)) return fault;
  return commitUnit(unit, {kAddingCheck, "", "", kf::kOk, fileNameOf(checks)});
}

MaybeFault tryDeleteCheckRecord(kf::KeyedFile& checks) {
  kf::UnitOfWork unit;
  StoredCheck stored;
  if (MaybeFault fault = readStoredCheck(checks, &stored)) return fault;
  std::vector<EntryWrite> writes;
  for (CheckEntry& e : entriesOfStored(stored.key, stored.record)) {
    writes.push_back({EntryWrite::kDelete, e.index, std::move(e.key), {}, e.deleteStep});
  }
  if (MaybeFault fault = applyWrites(checks, stored.id, writes)) return fault;
  return commitUnit(unit, {kDeletingCheck, "", "", kf::kOk, fileNameOf(checks)});
}

MaybeFault tryRewriteCheckRecord(kf::KeyedFile& checks, int lineCount) {
  kf::UnitOfWork unit;
  StoredCheck stored;
  if (MaybeFault fault = readStoredCheck(checks, &stored)) return fault;
  gFields.set(kCheckLastUpdate, gChain.currentDate);
  emptyVendorFields();
  std::string key;
  const std::string packed = packCheckRecord(&key, lineCount);
  const std::vector<CheckEntry> before = entriesOfStored(stored.key, stored.record);
  const std::vector<CheckEntry> after =
      entriesOf(key, packed, gFields.text(kCheckNumber), gFields.text(kCheckEntryDate),
                gFields.text(kCheckDueDate));
  auto entryAt = [](const std::vector<CheckEntry>& entries, int index) -> const CheckEntry* {
    for (const CheckEntry& e : entries) {
      if (e.index == index) return &e;
    }
    return nullptr;
  };

  // The record is written, and of its keys only those that change: new
  // keys first, then the record, then the old keys that no longer apply.
  // The unit makes the whole rewrite one change of the file.
  std::vector<EntryWrite> secondary, primary, removals;
  for (const CheckEntry& n : after) {
    const CheckEntry* o = entryAt(before, n.index);
    std::vector<EntryWrite>& list = n.index == kCheckPrimaryIndex ? primary : secondary;
    if (o != nullptr && o->key == n.key) {
      if (o->data != n.data || n.index == kCheckPrimaryIndex) {
        list.push_back({EntryWrite::kReplace, n.index, n.key, n.data, n.addStep});
      }
    } else {
      list.push_back({EntryWrite::kAdd, n.index, n.key, n.data, n.addStep});
    }
  }
  for (const CheckEntry& o : before) {
    const CheckEntry* n = entryAt(after, o.index);
    if (n == nullptr || n->key != o.key) {
      removals.push_back({EntryWrite::kDelete, o.index, o.key, {}, o.deleteStep});
    }
  }
  std::vector<EntryWrite> writes = std::move(secondary);
  writes.insert(writes.end(), primary.begin(), primary.end());
  writes.insert(writes.end(), removals.begin(), removals.end());
  if (MaybeFault fault = applyWrites(checks, stored.id, writes)) return fault;
  if (MaybeFault fault = commitUnit(unit, {kUpdatingCheck, "", "", kf::kOk, fileNameOf(checks)})) {
    return fault;
  }

  // Leave index 1 on the check, as callers read it again from there.
  if (key != stored.key) (void)checks.find(kCheckPrimaryIndex, key, stored.id, nullptr, 0);
  return std::nullopt;
}

void addCheckRecord(int lineCount, std::optional<std::int32_t> recordId) {
  if (MaybeFault fault = tryAddCheckRecord(gChecksFile, lineCount, recordId)) reportFault(*fault);
}

void deleteCheckRecord() {
  if (MaybeFault fault = tryDeleteCheckRecord(gChecksFile)) reportFault(*fault);
}

void rewriteCheckRecord(int lineCount) {
  if (MaybeFault fault = tryRewriteCheckRecord(gChecksFile, lineCount)) reportFault(*fault);
}

Cents countedAmount(std::string_view postStatus, std::string_view amount) {
  if (postStatus.empty() || (postStatus.front() != 'Y' && postStatus.front() != 'A')) return 0;
  return checkAmountCents(amount);
}

Cents cashInBank() {
  Cents cash = accountBalanceInCents(gLedgerFile, gCashAccount);
  char buffer[kCashScanSize];
  kf::Status s = gChecksFile.first(kCheckPrimaryIndex, buffer, kCashScanSize);
  for (; s == kf::kOk; s = gChecksFile.next(kCheckPrimaryIndex, buffer, kCashScanSize)) {
    const std::string_view record(buffer, static_cast<std::size_t>(gChecksFile.bytesRead()));
    cash = addToTotal(cash, -countedAmount(fieldAt(record, kCheckPostStatus),
                                           fieldAt(record, kCheckAmount)));
  }
  // A file that stops the walk is no end of the checks: the figure would be
  // wrong.
  if (s != kf::kNotFound) reportFileError(kLocatingCheck, "", "", s, fileNameOf(gChecksFile));
  return cash;
}
