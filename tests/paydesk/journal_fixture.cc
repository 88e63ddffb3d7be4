/*
 * Builds check records for the tests through the shared globals gFields and gLines, which are
 * filled afresh for each check before tryAddCheckRecord runs. The first failing step ends the
 * writing and comes back as text, so an empty string means success. Whatever a caller had in those
 * globals is overwritten.
 */
#include "tests/paydesk/journal_fixture.h"

#include "disburse/run_state.h"
#include "keyedfile/keyed_file.h"
#include "records/records.h"
#include "tests/harness/golden.h"

namespace disbursetest {

DistributionLine line(std::string account, std::string amount, std::string description,
                      std::string property) {
  return {std::move(account), "", std::move(amount), std::move(description), std::move(property)};
}

std::string writeChecks(const std::string& path, const std::vector<CheckSpec>& checks) {
  kf::KeyedFile file;
  const kf::Status opened = file.open(path);
  if (opened != kf::kOk) return path + ": open gave " + std::to_string(opened);
  for (const CheckSpec& c : checks) {
    // Emptied for each check so that no field of the one before carries over.
    gFields.clear();
    gLines = LineTable{};
    for (size_t i = 0; i < c.lines.size(); ++i) gLines.line[i + 1] = c.lines[i];
    gLines.count = static_cast<int>(c.lines.size());
    gFields.set(kCheckNumber, c.number);
    gFields.set(kCheckType, c.type);
    // Needs gLines filled first: lines of 500.00 and 25.00 store 525.00.
    gFields.set(kCheckAmount, lineTotal(gLines.count));
    gFields.set(kCheckEntryDate, c.entered);
    gFields.set(kCheckLastUpdate, c.entered);
    gFields.set(kCheckPrintStatus, c.print);
    gFields.set(kCheckPostStatus, c.post);
    gFields.set(kCheckVendorId, c.vendor);
    gFields.set(kCheckPayeeName, c.payee);
    gFields.set(kCheckPayeeAddress, c.address);
    gFields.set(kCheckCityState, c.city);
    gFields.set(kCheckZip, c.zip);
    gFields.set(kCheckDueDate, c.due);
    gFields.set(kCheckCleared, c.cleared);
    if (MaybeFault fault = tryAddCheckRecord(file, gLines.count)) {
      return std::string(fault->step) + " gave " + std::to_string(fault->status);
    }
  }
  return file.close() == kf::kOk ? "" : path + ": close failed";
}

void expectGolden(const std::string& printedBytes, std::string_view goldenName) {
  // GOLDEN_DIR must be a string literal, since it is joined to the slash at compile time.
  golden::expectGolden(printedBytes, std::string(GOLDEN_DIR "/") + std::string(goldenName));
}

}  // namespace disbursetest
