/*
 * Asks for the parts of a receipt one at a time and repeats a question when it refuses the answer.
 * Each step builds on earlier ones: the property bounds the tenant browse and supplies the rates,
 * showing a tenant computes the dues, and property, tenant name and check number together form the
 * key for the duplicate test. Accepted values go into gFields, while gReceipt carries the
 * property, rates, tenant id and dues between questions. So the property must be set before
 * chooseTenant runs, and a tenant must be shown before the check number and amount are asked.
 */
#include "receipts/receipt_questions.h"

#include <vector>


#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/keyed_file.h"
#include "receipts/property_rates.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_keys.h"
#include "receipts/receipt_screen.h"
#include "receipts/read_faults.h"
#include "receipts/run_state.h"
#include "receipts/tenant_lookup.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/property_select.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

constexpr std::string_view kPropertyQuestion = "Enter property name or <Return> for current: ";
constexpr std::string_view kNoCurrentProperty = ">> No current property. Please re-enter.";
constexpr std::string_view kNameQuestion = "Enter Name or <Return> to end: ";
constexpr int kNameWidth = 20;
constexpr std::string_view kConfirmQuestion =
    "Enter <Y>es if correct, <N>ext, <P>rev, or <Return> to quit: ";
constexpr std::string_view kCheckNumberQuestion = "Enter Check Number or <Return> to end: ";
constexpr int kCheckNumberWidth = 10;
constexpr std::string_view kDuplicateCheck = "Duplicate check numbers for same tenant not allowed.";
constexpr std::string_view kCheckNumberNeeded = ">> A check number is required.";
constexpr std::string_view kAmountDueHint = "Press <Return> for amount due in brackets.";
constexpr std::string_view kNoNegative = ">> A receipt amount cannot be negative.";
constexpr std::string_view kNoNegativeReturned =
    ">> Amounts of a returned check are entered as received, not negative.";
constexpr std::string_view kReturnedNeedsAmount =
    ">> The amount of a returned check cannot be empty or 0.00.";
constexpr std::string_view kReceiptNeedsAmount = ">> A receipt amount cannot be empty or 0.00.";
constexpr std::string_view kNotAdded = ">> Note! Entry not added!!";
constexpr std::string_view kMoreQuestion = "Enter 'Y' to enter more or <Return> to end: ";
constexpr int kAmountWidth = 10;
constexpr int kAmountDecimals = 2;

// The tenant the tenant file's index 1 is positioned on, shown when it is
// one of the receipt's property.
bool showTenantIfOfProperty(kf::Status status, const std::vector<char>& record) {
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  // The index holds the tenants of other properties too, so a good status alone is not enough: the
  // key that was reached must also belong to the receipt's property.
  if (status != kf::kOk || !keyIsOfProperty(tenants.currentKey(), gReceipt.property)) {
    clearTenantHeader();
    showMessage(kNoMoreRecords);
    return false;
  }
  clearMessageLine();
  // The buffer is larger than the record and is reused by later moves, so the view is cut to the
  // bytes just read. Otherwise the tail of a longer earlier record could show through.
  const std::string_view data(record.data(), static_cast<size_t>(tenants.bytesRead()));
  showTenantHeader(data);
  // showTenantHeader computes the dues but leaves this flag alone. Without it chooseTenant would
  // refuse Y.
  gReceipt.tenantShown = true;
  gReceipt.tenantId = tenants.currentRecordId();
  // The name comes from the record, not from what the user typed, because askCheckNumber builds
  // the receipt key from it and a shortened search name would give another key.
  gFields.set(receipt::kNameField, fieldAt(data, tenant::kNameField));
  return true;
}


}  // namespace

void noteEntryNotAdded() {
  ringBell();
  showError(kNotAdded);
}

bool askToEnterMore() { return askOneOf(kMoreQuestion, "Y\r") == 'Y'; }

std::string accountNotInSystem(std::string_view account) {
  return "Account number " + std::string(account) + " is not in system. Please re-enter.";
}

std::string askPropertyOrCurrent(std::string_view prompt) {
  for (;;) {
    std::string property;
    // Only a result of 1 means that a property was entered; any other result falls through to the
    // current property, if there is one.
    if (askProperty(prompt, property) == 1) return property;
    if (!gChain.currentProperty.empty()) return gChain.currentProperty;
    showMessage(kNoCurrentProperty);
  }
}

bool askTenantName(std::string& name) {
  return promptField(kNameQuestion, "", name, kNameWidth) > 0;
}

int askOneOf(std::string_view prompt, std::string_view keys) {
  showPrompt(prompt);
  for (;;) {
    const int key = upperCaseKey(readPlainKey());
    // Return is looked up in `keys` as '\r' but handed back as kReturnKey, so callers compare the
    // result with kReturnKey.
    const char c = key == kReturnKey ? '\r' : static_cast<char>(key);
    if (keys.find(c) == std::string_view::npos) continue;
    if (key != kReturnKey) putChar(c);
    return key;
  }
}

void useReceiptProperty(std::string_view property) {
  gReceipt.property = std::string(property);
  gFields.set(receipt::kPropertyField, property);
  // The rates must be in place before a tenant is shown, since the dues are computed from them.
  // With items not in use gReceipt.rates is left as it was.
  if (gLedgerDefaults.itemsInUse) gReceipt.rates = ratesOfProperty(property);
  showReceiptProperty();
}

void askReceiptProperty() { useReceiptProperty(askPropertyOrCurrent(kPropertyQuestion)); }

bool chooseTenant() {
  std::string name;
  if (!askTenantName(name)) return false;
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  std::vector<char> record(kf::kMaxDataLength);
  const int size = static_cast<int>(record.size());
  // The search starts at the property and name together, so an incomplete name lands on the next
  // tenant in key order. An unreadable file is dealt with before the result is shown.
  kf::Status s = kf::findAtOrAfter(tenants, tenant::kIndex, tenantKey(gReceipt.property, name), 0,
                                   record.data(), size);
  endIfUnreadable(s, kLocatingTenant, "Tenant", name, tenants);
  // A move past the property's tenants is refused in that direction until a
  // move the other way has found one again; a name matching no tenant lies
  // past them all.
  int refused = showTenantIfOfProperty(s, record) ? 0 : 'N';
  for (;;) {
    const int key = askOneOf(kConfirmQuestion, "YNP\r");
    if (key == kReturnKey) return false;
    if (key == 'Y') {
      // Y is accepted as a key even while the header is blank, so the choice counts only when a
      // tenant is shown.
      if (gReceipt.tenantShown) return true;
      showMessage(kNoCurrentRecord);
      continue;
    }
    if (key == refused) {
      showMessage(kNoMoreRecords);
      continue;
    }
    s = key == 'N' ? tenants.next(tenant::kIndex, record.data(), size)
                   : tenants.previous(tenant::kIndex, record.data(), size);
    endIfUnreadable(s, kLocatingTenant, "Tenant", name, tenants);
    refused = showTenantIfOfProperty(s, record) ? 0 : key;
  }
}

bool askCheckNumber(bool emptyGivesUp) {
  for (;;) {
    std::string number;
    if (promptField(kCheckNumberQuestion, "", number, kCheckNumberWidth) <= 0) {
      if (emptyGivesUp) return false;
      showError(kCheckNumberNeeded);
      continue;
    }
    const std::string key =
        receiptKey(gReceipt.property, gFields.text(receipt::kNameField), number);
    // When an entry already in the batch is shown, its own key and record id go into the lookup,
    // so that it can be told apart from another receipt with the same key.
    const bool duplicate = gReceipt.entryShown ? batchHasKey(gReceiptFiles.batch, key,
                                                             gReceipt.entryKey, gReceipt.entryId)
                                               : batchHasKey(gReceiptFiles.batch, key);
    if (duplicate) {
      showMessage(kDuplicateCheck);
      continue;
    }
    clearMessageLine();
    // The number is stored only after the duplicate test, so a refused number leaves the earlier
    // value in the field and on line A.
    gFields.set(receipt::kCheckNumberField, number);
    showReceiptLine('A');
    return true;
  }
}

void askCheckAmountOrDue() {
  const std::string due = amountDueText(gReceipt.dues);
  const std::string prompt = "Enter Check Amount: [" + due + "] ";
  showMessage(kAmountDueHint);
  for (;;) {
    std::string typed;
    const int n = promptAmount(prompt, typed, kAmountWidth, kAmountDecimals);
    // The field holds too few digits for an amount out of range.
    const std::string amount = n > 0 ? centsToText(textToCents(typed)) : due;
    if (textToCents(amount) < 0) {
      showError(kNoNegative);
      continue;
    }
    gFields.set(receipt::kCheckAmountField, amount);
    showReceiptLine('B');
    clearMessageLine();
    return;
  }
}

std::string askAmount(std::string_view prompt, int width) {
  std::string typed;
  (void)promptAmount(prompt, typed, width, kAmountDecimals);
  // The fields hold too few digits for an amount out of range.
  return typed.empty() ? std::string() : centsToText(textToCents(typed));
}

void askBatchAmount(std::string_view prompt, int width, int field, bool required) {
  const bool returned = gBatchKind == BatchKind::kNsfChecks;
  for (;;) {
    // An empty answer that is not required is stored as empty text, not as 0.00. The journal
    // relies on the difference: it lists the other amount whenever its text is not empty.
    const std::string amount = askAmount(prompt, width);
    const Cents cents = textToCents(amount);
    if (cents < 0) {
      showError(returned ? kNoNegativeReturned : kNoNegative);
    } else if (required && cents == 0) {
      showError(returned ? kReturnedNeedsAmount : kReceiptNeedsAmount);
    } else {
      gFields.set(field, amount);
      return;
    }
  }
}

void askLineAmount(std::string_view prompt, int field) {
  // Both conditions are needed: the remaining lines of a returned check may stay empty, and so may
  // the check amount line of an ordinary receipt asked through here.
  const bool returnedCheck =
      gBatchKind == BatchKind::kNsfChecks && field == receipt::kCheckAmountField;
  askBatchAmount(prompt, kAmountWidth, field, returnedCheck);
}
