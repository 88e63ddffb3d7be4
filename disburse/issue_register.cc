/*
 * Stores and finds the entries that tell the bank of issued and voided checks, and deletes a check
 * together with writing its void. An entry is a packed row of texts, reached by a key of number
 * and kind plus the check's record id. The delete reads the stored check, takes the void's fields
 * from it and the payee from the vendor file where it can, stores the void and then removes the
 * check, all in one unit. The forms with "try" hand a fault back, while their partners pass it to
 * the fatal report.
 */
#include "disburse/issue_register.h"

#include <optional>
#include <string>

#include "disburse/check_record.h"
#include "disburse/one_unit.h"
#include "disburse/run_state.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/system_settings.h"
#include "records/vendor_layouts.h"
#include "startup/run_end.h"

namespace {

constexpr int kNumberWidth = 10;
constexpr int kFieldCount = 7;
constexpr std::string_view kAccountSetting = "PPACCOUNT";

constexpr std::string_view kStoringEntry = "adding void record";
constexpr std::string_view kLocatingEntry = "locating issue record";
constexpr std::string_view kReadingCheck = "regetting data";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Number "2000" with kind 'V' gives "0000002000V". The fixed width makes the keys sort by number,
// with an issue entry just before the void of the same number.
std::string issueRegisterKey(std::string_view number, char kind) {
  return zeroPadNumber(number, kNumberWidth) + kind;
}

// The order of these texts is the stored layout, which unpackIssueRecord reads back by position,
// so changing one without the other misreads entries already on file. The check id is not packed
// because it is the entry's record id.
std::string packIssueRecord(const IssueRecord& r) {
  const std::string kind(1, r.kind);
  return packTexts({kind, r.number, r.issueDate, r.amount, r.payee, r.voidDate, r.reported});
}

IssueRecord unpackIssueRecord(std::string_view data, std::int32_t checkId) {
  IssueRecord r;
  const std::string_view kind = fieldAt(data, 1);
  // Anything but exactly "V", an empty field included, reads as an issued entry.
  r.kind = kind == "V" ? kVoidEntry : kIssuedEntry;
  r.number = fieldAt(data, 2);
  r.issueDate = fieldAt(data, 3);
  r.amount = fieldAt(data, 4);
  r.payee = fieldAt(data, 5);
  r.voidDate = fieldAt(data, 6);
  r.reported = fieldAt(data, kFieldCount);
  r.checkId = checkId;
  return r;
}

MaybeFault tryStoreIssueRecord(kf::KeyedFile& checks, const IssueRecord& record) {
  const std::string data = packIssueRecord(record);
  const kf::Status s =
      checks.store(kIssueRegisterIndex, issueRegisterKey(record.number, record.kind),
                   record.checkId, data.data(), static_cast<int>(data.size()));
  if (s != kf::kOk) {
    return FileFault{record.kind == kVoidEntry ? kStoringEntry : "adding issue record", "", "", s,
                     fileNameOf(checks)};
  }
  return std::nullopt;
}

MaybeFault tryFindIssueRecord(kf::KeyedFile& checks, std::string_view number, char kind,
                              std::int32_t checkId, std::optional<IssueRecord>* found) {
  found->reset();
  std::string data(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  const kf::Status s = checks.find(kIssueRegisterIndex, issueRegisterKey(number, kind), checkId,
                                   data.data(), kf::kMaxDataLength);
  // Only a real file error becomes a fault. Other statuses that are not kOk mean there is no such
  // entry, and *found stays empty from the reset above.
  if (isFileError(s)) return FileFault{kLocatingEntry, "", "", s, fileNameOf(checks)};
  if (s != kf::kOk) return std::nullopt;
  // Cut to the bytes read, so that the buffer's zero padding does not end up in the last field.
  data.resize(static_cast<std::size_t>(checks.bytesRead()));
  *found = unpackIssueRecord(data, checkId);
  return std::nullopt;
}

std::optional<IssueRecord> findIssueRecord(kf::KeyedFile& checks, std::string_view number,
                                           char kind, std::int32_t checkId) {
  std::optional<IssueRecord> found;
  if (MaybeFault fault = tryFindIssueRecord(checks, number, kind, checkId, &found)) {
    reportFault(*fault);
  }
  return found;
}

MaybeFault tryPositivePayInUse(kf::KeyedFile& system, bool* inUse) {
  // The first character tells whether an account number is there.
  std::optional<std::string> account;
  MaybeFault fault = readSystemSetting(system, kAccountSetting, 1, &account);
  *inUse = account && !account->empty();
  // *inUse is set even when a fault is returned, so callers look at the fault first.
  return fault;
}

bool positivePayInUse() {
  bool inUse = false;
  if (MaybeFault fault = tryPositivePayInUse(gSystemFile, &inUse)) reportFault(*fault);
  return inUse;
}

bool printedBySystem(std::string_view packedCheck) {
  const std::string_view print = fieldAt(packedCheck, kCheckPrintStatus);
  // The first character decides: "122226" counts as printed, while "Y" does not.
  return !print.empty() && isDigit(print.front()) && !fieldAt(packedCheck, kCheckNumber).empty();
}

// The name on the check goes in first and stays when there is no vendor id, the vendor file is
// closed or the vendor is not found.
MaybeFault tryPayeeOf(std::string_view storedCheck, std::string* payee) {
  const std::string vendorId(fieldAt(storedCheck, kCheckVendorId));
  *payee = fieldAt(storedCheck, kCheckPayeeName);
  if (vendorId.empty() || !gVendorFile.isOpen()) return std::nullopt;
  std::string vendor;
  bool found = false;
  if (MaybeFault fault = tryFindVendor(vendorId, &vendor, &found)) return fault;
  if (found) *payee = fieldAt(vendor, layout::vendor::kNameField);
  return std::nullopt;
}

// The check must be current in the primary index on entry, since both the read and the delete work
// on that position. A fault returned from inside the unit leaves neither the void nor the delete
// behind.
MaybeFault tryDeleteIssuedCheck(kf::KeyedFile& checks, bool positivePay,
                                std::string_view voidDate) {
  return inOneUnit("deleting primary data", [&]() -> MaybeFault {
    if (positivePay) {
      std::string stored(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
      const kf::Status s =
          checks.readCurrent(kCheckPrimaryIndex, stored.data(), kf::kMaxDataLength);
      if (s != kf::kOk) return FileFault{kReadingCheck, "", "", s, fileNameOf(checks)};
      stored.resize(static_cast<std::size_t>(checks.bytesRead()));
      // A check without a printed date or a number gets no void and is simply deleted.
      if (printedBySystem(stored)) {
        IssueRecord v;
        v.kind = kVoidEntry;
        v.number = fieldAt(stored, kCheckNumber);
        // For a printed check the print status holds the date it was printed, which serves as the
        // issue date.
        v.issueDate = fieldAt(stored, kCheckPrintStatus);
        v.amount = fieldAt(stored, kCheckAmount);
        if (MaybeFault fault = tryPayeeOf(stored, &v.payee)) return fault;
        // The reported date stays empty, which marks the void as still to go into a positive-pay
        // file.
        v.voidDate = voidDate;
        v.checkId = checks.currentRecordId();
        if (MaybeFault fault = tryStoreIssueRecord(checks, v)) return fault;
      }
    }
    // The delete comes last because the void is built from the record it removes.
    return tryDeleteCheckRecord(checks);
  });
}

void deleteIssuedCheck() {
  // The setting is read while the arguments are evaluated, before the unit begins, so an
  // unreadable system file ends the run with the check untouched.
  if (MaybeFault fault =
          tryDeleteIssuedCheck(gChecksFile, positivePayInUse(), gChain.currentDate)) {
    reportFault(*fault);
  }
}
