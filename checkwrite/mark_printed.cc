/*
 * Records a printed check in one pass over the checks file. The public entry runs the steps inside
 * a unit of work, so each step simply returns its fault at once and leaves the undoing to that
 * unit. The stored check is read first, because it alone still has the old number; the working
 * copy already has the new one. From there control runs through the record, the number key, the
 * counter and the issue entry, all taken from the shared gFields, gLines and gChain.
 */
#include "checkwrite/mark_printed.h"

#include <optional>
#include <string>
#include <string_view>

#include "disburse/check_record.h"
#include "disburse/issue_register.h"
#include "disburse/one_unit.h"
#include "disburse/run_state.h"
#include "records/keys.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kCounterKey = "NEXT";
constexpr int kNumberWidth = 10;

// The fields of a known vendor are read from the vendor file, never stored:
// the packed check has them empty while the working copy keeps them.
std::string packWithoutVendorFields(std::string* key) {
  // The blanking is done on gFields itself, since packing reads from it, so the whole table is
  // saved here and put back before returning. Without that, the issue entry written later would
  // get an empty payee.
  const FieldTable shown = gFields;
  if (!gFields.text(kCheckVendorId).empty()) {
    for (int field :
         {kCheckPayeeName, kCheckPayeeAddress, kCheckCityState, kCheckZip, kCheckVendorPayments}) {
      gFields.set(field, "");
    }
  }
  std::string packed = packCheckRecord(key, gLines.count);
  gFields = shown;
  return packed;
}

// An old number the check was printed under: its key goes, and the bank,
// if it was told of that number, learns that it is void.
MaybeFault tryRetireOldNumber(kf::KeyedFile& checks, std::string_view oldNumber, std::int32_t id,
                              bool positivePay) {
  const kf::Status s =
      checks.deleteEntry(kCheckNumberIndex, zeroPadNumber(oldNumber, kNumberWidth), id);
  // A missing key is no fault: the aim is that the old number has no key for this check.
  if (s != kf::kOk && s != kf::kNotFound) return FileFault{"deleting check number key", "", "", s};
  if (!positivePay) return std::nullopt;
  std::optional<IssueRecord> issued;
  if (MaybeFault fault = tryFindIssueRecord(checks, oldNumber, kIssuedEntry, id, &issued)) {
    return fault;
  }
  if (!issued) return std::nullopt;
  // The void entry is a copy of the issue entry, so number, amount and payee match what was
  // issued; only the kind, void date and reported mark differ.
  IssueRecord v = *issued;
  v.kind = kVoidEntry;
  v.voidDate = gChain.currentDate;
  v.reported.clear();
  return tryStoreIssueRecord(checks, v);
}

MaybeFault tryMarkSteps(kf::KeyedFile& checks, std::int32_t nextNumber, bool positivePay) {
  std::string stored(static_cast<std::size_t>(kMaxPackedCheck), '\0');
  kf::Status s = checks.readCurrent(kCheckPrimaryIndex, stored.data(), kMaxPackedCheck);
  if (s != kf::kOk) return FileFault{"regetting data", "", "", s};
  stored.resize(static_cast<std::size_t>(checks.bytesRead()));
  const std::string primaryKey = checks.currentKey();
  const std::int32_t id = checks.currentRecordId();
  const std::string oldNumber(fieldAt(stored, kCheckNumber));
  const std::string number(gFields.text(kCheckNumber));
  const std::string numberKey = zeroPadNumber(number, kNumberWidth);

  gFields.set(kCheckPrintStatus, gChain.currentDate);
  gFields.set(kCheckLastUpdate, gChain.currentDate);
  std::string key;
  const std::string packed = packWithoutVendorFields(&key);
  s = checks.updateCurrent(kCheckPrimaryIndex, packed.data(), static_cast<int>(packed.size()));
  if (s != kf::kOk) return FileFault{"updating check record", "", "", s};

  // Numbers are compared padded to ten places, so "1042" and "01042" count as the same number and
  // the existing key stays. An empty old number means there is no key to remove, only one to add.
  const bool renumbered = oldNumber.empty() || zeroPadNumber(oldNumber, kNumberWidth) != numberKey;
  if (renumbered) {
    if (!oldNumber.empty()) {
      if (MaybeFault fault = tryRetireOldNumber(checks, oldNumber, id, positivePay)) return fault;
    }
    const std::string data = primaryKey + '\0';
    s = checks.add(kCheckNumberIndex, numberKey, id, data.data(), static_cast<int>(data.size()));
    if (s != kf::kOk) return FileFault{"adding check number key", "", "", s};
  }

  const std::string counter = longToText(nextNumber);
  // The length is one more than the text, so the closing null is stored too.
  s = checks.store(kCheckControlIndex, kCounterKey, 0, counter.c_str(),
                   static_cast<int>(counter.size()) + 1);
  if (s != kf::kOk) return FileFault{"storing next check number", "", "", s};

  if (!positivePay) return std::nullopt;
  IssueRecord issued;
  issued.number = number;
  issued.issueDate = gChain.currentDate;
  issued.amount = gFields.text(kCheckAmount);
  issued.payee = gFields.text(kCheckPayeeName);
  issued.checkId = id;
  return tryStoreIssueRecord(checks, issued);
}

}  // namespace

MaybeFault tryMarkCheckPrinted(kf::KeyedFile& checks, std::int32_t nextNumber, bool positivePay) {
  return inOneUnit("updating check record",
                   [&] { return tryMarkSteps(checks, nextNumber, positivePay); });
}

void markCheckPrinted() {
  const std::int32_t next =
      static_cast<std::int32_t>(static_cast<std::int64_t>(nextCheckNumber) + 1);
  if (MaybeFault fault = tryMarkCheckPrinted(gChecksFile, next, positivePayInUse())) {
    reportFault(*fault);
  }
}
