// A keyed-file operation that failed where the program cannot go on, in the
// words of the fatal report ("Error in <step>. <keyName> = <keyValue>.
// Error = <status>"). Routines that may fail hand one back instead of
// ending the run themselves, so that the layer that owns the screen decides
// how the run ends and a test can look at what the failure left.
#ifndef RECORDS_FILE_FAULT_H_
#define RECORDS_FILE_FAULT_H_

#include <optional>
#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "keyedfile/unit_of_work.h"

// What the fatal report shows of a failed keyed-file operation.
struct FileFault {
  std::string_view step;     // "adding transaction key", ...
  std::string_view keyName;  // "Source+chkno", ...; empty for none
  std::string keyValue;      // the key as the user knows it
  kf::Status status = kf::kOk;
};
// The result of an operation that may fail: empty on success. Never to be
// dropped unread, since a fault it holds must reach the report.
struct [[nodiscard]] MaybeFault : std::optional<FileFault> {
  using std::optional<FileFault>::optional;
};

// Commits `unit` and hands a refused commit back as `fault` with the
// commit's status; every file is then as before the unit. The routines
// that write a document open a kf::UnitOfWork, return at the first fault
// (the unit's end then rolls back what they wrote, or, when it joined a
// caller's unit, that whole unit) and end with this.
inline MaybeFault commitUnit(kf::UnitOfWork& unit, FileFault fault) {
  fault.status = unit.commit();
  if (fault.status == kf::kOk) return std::nullopt;
  return fault;
}

#endif  // RECORDS_FILE_FAULT_H_
