#include "disburse/check_number.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "keyedfile/unit_of_work.h"
#include "records/keys.h"
#include "records/numbers.h"
#include "records/records.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kCounterKey = "NEXT";
// The counter's text is read with room to spare, so that a number written
// with many leading zeros by another program is not cut short.
constexpr int kCounterSize = 32;
constexpr std::size_t kCounterShown = 12;  // of a counter refused, in the report
constexpr std::string_view kLocatingCounter = "locating next check number";
constexpr std::int32_t kFirstNumber = 1;
constexpr std::string_view kStoringCounter = "storing next check number";
constexpr int kNumberKeyWidth = 10;
constexpr kf::Status kSameKeyOtherId = 1;  // what a find gives for the key under another id
// Check numbers have at most ten digits; reading stops past them.
constexpr std::int64_t kTenDigits = 1'000'000'000;

}  // namespace

std::optional<std::int32_t> counterAfter(std::int32_t counter, std::string_view number) {
  // The leading digits of the number, as the counter reads a number; at most
  // ten of them, so the value always fits.
  std::size_t i = 0;
  while (i < number.size() && (number[i] == ' ' || number[i] == '\t')) ++i;
  std::int64_t value = 0;
  bool digits = false;
  for (; i < number.size() && number[i] >= '0' && number[i] <= '9' && value < kTenDigits; ++i) {
    value = value * 10 + (number[i] - '0');
    digits = true;
  }
  if (!digits) return counter;
  if (value > kHighestManualNumber) return std::nullopt;
  return std::max<std::int64_t>(counter, value + 1);
}

bool checkNumberInJournal(std::string_view number, std::optional<std::int32_t> except) {
  const std::string key = zeroPadNumber(number, kNumberKeyWidth);
  // The entries of the number lie together, in the order of their ids.
  kf::Status s = gChecksFile.find(kCheckNumberIndex, key, 0, nullptr, 0);
  for (; s == kf::kOk || s == kSameKeyOtherId; s = gChecksFile.next(kCheckNumberIndex, nullptr, 0)) {
    if (gChecksFile.currentKey() != key) return false;
    if (except != gChecksFile.currentRecordId()) return true;
  }
  if (isFileError(s)) {
    reportFileError("locating disbursement", "", "", s, fileNameOf(gChecksFile));
  }
  return false;
}

void loadNextCheckNumber() {
  char text[kCounterSize] = {};
  const kf::Status s = gChecksFile.find(kCheckControlIndex, kCounterKey, 0, text, kCounterSize);
  // Only a journal without the entry starts again at 1: one that cannot be
  // read would offer numbers the bank has paid.
  if (isFileError(s)) {
    reportFileError(kLocatingCounter, "", "", s, fileNameOf(gChecksFile));
  }
  if (s != kf::kOk) {
    nextCheckNumber = kFirstNumber;
    return;
  }
  const std::string_view stored(text, strnlen(text, static_cast<std::size_t>(gChecksFile.bytesRead())));
  const std::optional<std::int32_t> counter = readLong(stored);
  // A counter past what paydesk counts to, written by another program, is
  // never taken for the smaller number its first digits make: that number
  // may be one the bank has paid.
  if (!counter) {
    const std::string file = fileNameOf(gChecksFile);
    reportFault(FileFault{kLocatingCounter, "", "", kNumberOutOfRange, file,
                          "the check-number counter of " + file + ", " +
                              std::string(stored.substr(0, kCounterShown)) + ", is past " +
                              longToText(std::numeric_limits<std::int32_t>::max())});
  }
  nextCheckNumber = *counter;
}

kf::Status storeNextCheckNumber(kf::KeyedFile& checks) {
  const std::string text = longToText(nextCheckNumber);
  return checks.store(kCheckControlIndex, kCounterKey, 0, text.c_str(),
                      static_cast<int>(text.size()) + 1);
}

void storeNextCheckNumberOrEnd() {
  const kf::Status s = storeNextCheckNumber(gChecksFile);
  if (s != kf::kOk) reportFileError(kStoringCounter, "", "", s, fileNameOf(gChecksFile));
}

namespace {

// The write of a check, then the counter, as one unit of work; a refused
// commit in the words of `commitStep`.
template <typename Write>
MaybeFault withCounter(kf::KeyedFile& checks, std::string_view commitStep, Write write) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = write()) return fault;
  const kf::Status s = storeNextCheckNumber(checks);
  if (s != kf::kOk) return FileFault{kStoringCounter, "", "", s, fileNameOf(checks)};
  return commitUnit(unit, {commitStep, "", "", kf::kOk, fileNameOf(checks)});
}

}  // namespace

MaybeFault tryAddCheckAndCounter(kf::KeyedFile& checks, int lineCount) {
  return withCounter(checks, "adding check record",
                     [&] { return tryAddCheckRecord(checks, lineCount); });
}

void addCheckAndCounter(int lineCount) {
  if (MaybeFault fault = tryAddCheckAndCounter(gChecksFile, lineCount)) reportFault(*fault);
}

MaybeFault tryRewriteCheckAndCounter(kf::KeyedFile& checks, int lineCount) {
  return withCounter(checks, "updating check record",
                     [&] { return tryRewriteCheckRecord(checks, lineCount); });
}

void rewriteRenumberedCheck(int lineCount) {
  // The counter as the file holds it: this screen may run before anything
  // has loaded it.
  loadNextCheckNumber();
  const std::int32_t moved =
      counterAfter(nextCheckNumber, gFields.text(kCheckNumber)).value_or(nextCheckNumber);
  if (moved == nextCheckNumber) {
    rewriteCheckRecord(lineCount);
    return;
  }
  nextCheckNumber = moved;
  if (MaybeFault fault = tryRewriteCheckAndCounter(gChecksFile, lineCount)) reportFault(*fault);
}
