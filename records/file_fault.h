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

// What the fatal report shows of a failed keyed-file operation. The file
// and the detail go on the line below the report's own text, where they say
// in plain words what happened and what to do (startup/fault_cause.h).
struct FileFault {
  std::string_view step;     // "adding transaction key", ...
  std::string_view keyName;  // "Source+chkno", ...; empty for none
  std::string keyValue;      // the key as the user knows it
  kf::Status status = kf::kOk;
  std::string file{};        // the file's name ("transa.fle"); empty when not known
  std::string detail{};      // what the status cannot say, in lower case; empty for none
};

// The status of a fault no keyed-file operation gave: an amount text that
// holds more than an amount may (records/numbers.h), or a sum that would
// pass the largest amount. Outside the statuses of the keyed files.
inline constexpr kf::Status kAmountOutOfRange = -50;
// The status of a stored number that is more than the program counts to:
// a check-number counter past 32 bits. Outside the keyed files' statuses too.
inline constexpr kf::Status kNumberOutOfRange = -51;

// Is a find's (or a walk's) status a failure of the file rather than an
// answer? Only -1 means "not there" (or "no more"); 0, 1 and 2 are the
// answers of a find, and every other status is a file that cannot be read.
inline bool isFileError(kf::Status status) { return status < kf::kNotFound; }

// The name of an open keyed file as the user finds it in the data
// directory: the last part of its path.
std::string fileNameOf(const kf::KeyedFile& file);

// The detail of a fault about a stored amount text that does not read
// exactly: what holds it ("account 1010 of P01") and the text, cut.
std::string unreadableAmountDetail(std::string_view holder, std::string_view text);
// The detail of a sum that would pass the largest amount.
std::string amountPassesLargestDetail(std::string_view holder);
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
