#include "disburse/check_number.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "keyedfile/unit_of_work.h"
#include "records/keys.h"
#include "records/numbers.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kCounterKey = "NEXT";
constexpr int kCounterSize = 12;  // the text read, terminator included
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

bool checkNumberInJournal(std::string_view number) {
  const kf::Status s = gChecksFile.find(kCheckNumberIndex, zeroPadNumber(number, kNumberKeyWidth), 0,
                                        nullptr, 0);
  if (isFileError(s)) {
    reportFileError("locating disbursement", "", "", s, fileNameOf(gChecksFile));
  }
  return (s == kf::kOk || s == kSameKeyOtherId);
}

void loadNextCheckNumber() {
  char text[kCounterSize] = {};
  const kf::Status s = gChecksFile.find(kCheckControlIndex, kCounterKey, 0, text, kCounterSize);
  // Only a journal without the entry starts again at 1: one that cannot be
  // read would offer numbers the bank has paid.
  if (isFileError(s)) {
    reportFileError("locating next check number", "", "", s, fileNameOf(gChecksFile));
  }
  if (s != kf::kOk) {
    nextCheckNumber = kFirstNumber;
    return;
  }
  nextCheckNumber = textToLong(std::string_view(text, static_cast<std::size_t>(gChecksFile.bytesRead())));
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

MaybeFault tryAddCheckAndCounter(kf::KeyedFile& checks, int lineCount) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = tryAddCheckRecord(checks, lineCount)) return fault;
  const kf::Status s = storeNextCheckNumber(checks);
  if (s != kf::kOk) return FileFault{kStoringCounter, "", "", s, fileNameOf(checks)};
  return commitUnit(unit, {"adding check record", "", "", kf::kOk, fileNameOf(checks)});
}

void addCheckAndCounter(int lineCount) {
  if (MaybeFault fault = tryAddCheckAndCounter(gChecksFile, lineCount)) reportFault(*fault);
}
