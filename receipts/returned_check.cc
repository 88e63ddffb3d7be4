/*
 * Decides whether a returned check still has a posted receipt to reverse, and puts the question
 * that lets a receipt into the batch. The search walks the history entries under one tenant's key
 * prefix and weighs the positive against the negative postings of the same check. The question
 * runs that search only in an NSF batch and takes its values from gFields and gReceipt, so both
 * must describe the receipt on the screen beforehand.
 */
#include "receipts/returned_check.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "console/format.h"
#include "console/input.h"
#include "console/screen.h"
#include "posting/posting_keys.h"
#include "receipts/run_state.h"
#include "receipts/wording.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace receipt = layout::receipt;
namespace tchecks = layout::tchecks;

namespace {

constexpr std::string_view kAnyway = "Reverse it anyway? ";
constexpr std::string_view kLocatingCheck = "locating tenant check";
constexpr std::string_view kCheckKeyName = "Tenant+chkno";

// The part of a history key that names the tenant: the key without the
// date.
std::string tenantPrefix(std::string_view property, std::string_view name, std::int32_t id) {
  // The id is filled to its full width because the result is compared as a prefix: a bare 1 would
  // also match 12.
  return padKeyText(property, layout::kPropertyKeyWidth) + tenantNameKey(name) +
         zeroPadNumber(id, tchecks::kRecordIdWidth);
}

// "tenant" or "member".
std::string partyInText() {
  std::string party(partyWord().party);
  // The cast matters: std::tolower is undefined for a negative char.
  for (char& c : party) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return party;
}

}  // namespace

MaybeFault tryFindReceivedCheck(kf::KeyedFile& history, std::string_view property,
                                std::string_view name, std::int32_t tenantId,
                                std::string_view number, Cents amount, ReceivedCheck* found) {
  const std::string prefix = tenantPrefix(property, name, tenantId);
  std::vector<char> record(kf::kMaxDataLength);
  const int size = static_cast<int>(record.size());
  int received = 0;
  int returned = 0;
  kf::Status s = history.find(tchecks::kIndex, prefix, 0, record.data(), size);
  // A status above kOk also enters the loop, so the prefix test is what ends the scan at the next
  // tenant's entries.
  for (; s >= kf::kOk && history.currentKey().starts_with(prefix);
       s = history.next(tchecks::kIndex, record.data(), size)) {
    const std::string_view data(record.data(), static_cast<size_t>(history.bytesRead()));
    if (fieldAt(data, tchecks::kCheckNumberField) != number) continue;
    // An amount that does not read is an empty optional, which equals neither value below.
    const std::optional<Cents> posted = readCents(fieldAt(data, tchecks::kAmountField));
    if (posted == amount) ++received;
    if (posted == -amount) ++returned;
  }
  // A failed read also ends the loop, so the counts mean nothing until this test has passed; on a
  // fault *found stays unwritten.
  if (isFileError(s)) {
    return FileFault{kLocatingCheck, kCheckKeyName, std::string(name) + "+" + std::string(number),
                     s, fileNameOf(history)};
  }
  // Two receipts and one reversal of the same check and amount give 2 > 1, still received; a
  // second reversal makes it 2 to 2, returned already.
  if (received == 0) {
    *found = ReceivedCheck::kNeverPosted;
  } else {
    *found = received > returned ? ReceivedCheck::kReceived : ReceivedCheck::kReturnedAlready;
  }
  return std::nullopt;
}

bool askToKeepReceipt(std::string_view question) {
  if (gBatchKind != BatchKind::kNsfChecks) return askYesNo(question) == 'Y';
  const std::string_view number = gFields.text(receipt::kCheckNumberField);
  const std::string_view amount = gFields.text(receipt::kCheckAmountField);
  // A batch entry being corrected carries its own tenant id, which takes precedence over the
  // tenant last shown.
  const std::int32_t tenantId = gReceipt.entryShown ? gReceipt.entryId : gReceipt.tenantId;
  ReceivedCheck found = ReceivedCheck::kNeverPosted;
  if (MaybeFault fault = tryFindReceivedCheck(
          gReceiptFiles.tchecks, gFields.text(receipt::kPropertyField),
          gFields.text(receipt::kNameField), tenantId, number, textToCents(amount), &found)) {
    reportFault(*fault);
  }
  if (found == ReceivedCheck::kReceived) return askYesNo(question) == 'Y';
  const std::string check = "check " + std::string(number) + " for " + moneyInText(amount);
  showError(found == ReceivedCheck::kNeverPosted
                ? ">> No receipt of " + check + " from this " + partyInText() + " was posted."
                : ">> The receipt of " + check + " was reversed already.");
  const bool keep = askYesNo(std::string(kAnyway) + std::string(question)) == 'Y';
  clearMessageLine();
  return keep;
}
