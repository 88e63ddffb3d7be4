#include "disburse/check_number.h"

#include <string>
#include <string_view>

#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "keyedfile/unit_of_work.h"
#include "records/numbers.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kCounterKey = "NEXT";
constexpr int kCounterSize = 12;  // the text read, terminator included
constexpr std::int32_t kFirstNumber = 1;
constexpr std::string_view kStoringCounter = "storing next check number";

}  // namespace

void loadNextCheckNumber() {
  char text[kCounterSize] = {};
  if (gChecksFile.find(kCheckControlIndex, kCounterKey, 0, text, kCounterSize) != kf::kOk) {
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
  if (s != kf::kOk) reportFileError(kStoringCounter, "", "", s);
}

MaybeFault tryAddCheckAndCounter(kf::KeyedFile& checks, int lineCount) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = tryAddCheckRecord(checks, lineCount)) return fault;
  const kf::Status s = storeNextCheckNumber(checks);
  if (s != kf::kOk) return FileFault{kStoringCounter, "", "", s};
  return commitUnit(unit, {"adding check record", "", ""});
}

void addCheckAndCounter(int lineCount) {
  if (MaybeFault fault = tryAddCheckAndCounter(gChecksFile, lineCount)) reportFault(*fault);
}
