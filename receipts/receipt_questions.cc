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
#include "receipts/run_state.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "startup/property_select.h"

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
constexpr int kAmountWidth = 10;
constexpr int kAmountDecimals = 2;

// The tenant the tenant file's index 1 is positioned on, shown when it is
// one of the receipt's property.
bool showTenantIfOfProperty(kf::Status status, const std::vector<char>& record) {
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  if (status != kf::kOk || !keyIsOfProperty(tenants.currentKey(), gReceipt.property)) {
    clearTenantHeader();
    showMessage(kNoMoreRecords);
    return false;
  }
  clearMessageLine();
  const std::string_view data(record.data(), static_cast<size_t>(tenants.bytesRead()));
  showTenantHeader(data);
  gReceipt.tenantShown = true;
  gReceipt.tenantId = tenants.currentRecordId();
  gFields.set(kReceiptName, fieldAt(data, kTenantName));
  return true;
}

// An amount answer as the record keeps it: two-decimal text, or empty.
std::string amountAnswer(const std::string& typed) {
  return typed.empty() ? std::string() : amountToText(textToAmount(typed), kAmountDecimals);
}

}  // namespace

bool askTenantName(std::string& name) {
  return promptField(kNameQuestion, "", name, kNameWidth) > 0;
}

int askOneOf(std::string_view prompt, std::string_view keys) {
  showPrompt(prompt);
  for (;;) {
    const int key = upperCaseKey(readPlainKey());
    const char c = key == kReturnKey ? '\r' : static_cast<char>(key);
    if (keys.find(c) == std::string_view::npos) continue;
    if (key != kReturnKey) putChar(c);
    return key;
  }
}

void useReceiptProperty(std::string_view property) {
  gReceipt.property = std::string(property);
  gFields.set(kReceiptProperty, property);
  if (gLedgerDefaults.itemsInUse) gReceipt.rates = ratesOfProperty(property);
  showReceiptProperty();
}

void askReceiptProperty() {
  for (;;) {
    std::string property;
    if (askProperty(kPropertyQuestion, property) == 1) {
      useReceiptProperty(property);
      return;
    }
    if (!gChain.currentProperty.empty()) {
      useReceiptProperty(gChain.currentProperty);
      return;
    }
    showMessage(kNoCurrentProperty);
  }
}

bool chooseTenant() {
  std::string name;
  if (!askTenantName(name)) return false;
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  std::vector<char> record(kf::kMaxDataLength);
  const int size = static_cast<int>(record.size());
  kf::Status s = kf::findAtOrAfter(tenants, kTenantIndex, tenantKey(gReceipt.property, name), 0,
                                   record.data(), size);
  // A move past the property's tenants is refused in that direction until a
  // move the other way has found one again; a name matching no tenant lies
  // past them all.
  int refused = showTenantIfOfProperty(s, record) ? 0 : 'N';
  for (;;) {
    const int key = askOneOf(kConfirmQuestion, "YNP\r");
    if (key == kReturnKey) return false;
    if (key == 'Y') {
      if (gReceipt.tenantShown) return true;
      showMessage(kNoCurrentRecord);
      continue;
    }
    if (key == refused) {
      showMessage(kNoMoreRecords);
      continue;
    }
    s = key == 'N' ? tenants.next(kTenantIndex, record.data(), size)
                   : tenants.previous(kTenantIndex, record.data(), size);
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
    const std::string key = receiptKey(gReceipt.property, gFields.text(kReceiptName), number);
    const bool duplicate = gReceipt.entryShown ? batchHasKey(gReceiptFiles.batch, key,
                                                             gReceipt.entryKey, gReceipt.entryId)
                                               : batchHasKey(gReceiptFiles.batch, key);
    if (duplicate) {
      showMessage(kDuplicateCheck);
      continue;
    }
    clearMessageLine();
    gFields.set(kReceiptCheckNumber, number);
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
    const std::string amount = n > 0 ? amountAnswer(typed) : due;
    if (textToAmount(amount) < 0) {
      showError(kNoNegative);
      continue;
    }
    gFields.set(kReceiptCheckAmount, amount);
    showReceiptLine('B');
    clearMessageLine();
    return;
  }
}

void askLineAmount(std::string_view prompt, int field) {
  for (;;) {
    std::string typed;
    (void)promptAmount(prompt, typed, kAmountWidth, kAmountDecimals);
    const std::string amount = amountAnswer(typed);
    if (textToAmount(amount) < 0) {
      showError(kNoNegative);
      continue;
    }
    gFields.set(field, amount);
    return;
  }
}
