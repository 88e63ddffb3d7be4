/*
 * Draws the receipt entry screen and keeps it in step with gFields and gReceipt. The line letter
 * is the common handle: one function turns it into a field table entry and another into a body
 * line, so labels, values and clearing agree on the place. drawReceiptScreen puts up the fixed
 * labels, showTenantHeader computes the dues, and showPaymentLine compares them with the entered
 * amounts, so the header has to be shown before the payment line means anything. The clearing
 * functions reset the shared state together with the display.
 */
#include "receipts/receipt_screen.h"

#include <algorithm>
#include <string>

#include "console/report.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "platform/terminal_session.h"
#include "receipts/run_state.h"
#include "receipts/tenant_lookup.h"
#include "receipts/wording.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/tenant_layouts.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

constexpr int kRuleWidth = 79;
constexpr int kRightHalf = 40;
constexpr int kDottedWidth = 25;
constexpr int kFirstLineBodyLine = 8;   // line A
constexpr int kFirstItemBodyLine = 18;  // line K
constexpr int kRightHalfLineShift = 10;
constexpr int kPaymentRow = 6;
constexpr int kRuleRow = 8;
constexpr int kBreakdownTitleRow = 9;

// One value of the tenant header: its column, row and width.
struct Place {
  int column;
  int row;
  int width;
};
constexpr Place kPropertyValue{9, 3, 10};
constexpr Place kNameValue{26, 3, 32};
constexpr Place kUnitValue{71, 3, 9};
constexpr Place kBaseValue{11, 4, 13};
constexpr Place kFeesValue{38, 4, 10};
constexpr Place kBalanceValue{69, 4, 10};
constexpr Place kItemsValue{21, 5, 15};
constexpr Place kLateLabel{59, 5, 10};
constexpr Place kLateValue{69, 5, 13};
constexpr Place kAmountDueValue{41, 7, 20};

// The gap before the closing stars is where the amount goes, at kPaymentAmountColumn, so the text
// has to be put first and the amount over it.
constexpr std::string_view kUnderpayment =
    "                       *** UNDERPAYMENT             ***";
constexpr std::string_view kOverpayment = "                        *** OVERPAYMENT             ***";
constexpr int kPaymentAmountColumn = 40;

constexpr std::string_view kOtherLabel = "J - Other";

// A value's width within the screen: the unit number takes its nine
// columns up to the last one; the late fee's thirteen end at the edge.
int widthOnScreen(const Place& p) {
  // On a screen of 80 columns the late fee at column 69 gets min(13, 80 - 69) = 11 columns, which
  // keeps the blanking from running past the row's end.
  return std::min(p.width, platform::kScreenColumns - p.column);
}

void blank(const Place& p) { blankField(p.column, p.row, widthOnScreen(p)); }

void showText(const Place& p, std::string_view text) {
  // Blanking first removes the rest of a longer earlier value. It also sets the position, since
  // putText takes none and writes where the cursor was left.
  blank(p);
  putText(text.substr(0, static_cast<size_t>(widthOnScreen(p))));
}

void showAmount(const Place& p, std::string_view amount) {
  blank(p);
  showAmountAt(amount, 2, p.column, p.row, false);
}

int bodyLineOfLetter(char letter) {
  return letter <= kLastPlainLetter ? kFirstLineBodyLine + (letter - kFirstLineLetter)
                                    : kFirstItemBodyLine + itemOfLetter(letter);
}

std::string dotted(std::string text) {
  // The size test matters because resize would cut a longer label; such a label stays whole and
  // gets no dots.
  if (static_cast<int>(text.size()) < kDottedWidth) text.resize(kDottedWidth, '.');
  return text;
}

// The label of line J: the account and its name when it names one.
std::string otherLineLabel() {
  const std::string_view account = gFields.text(receipt::kOtherAccountField);
  if (account.empty()) return std::string(kOtherLabel);
  // The lookup result is ignored on purpose: the label is still built from the account number,
  // with whatever name was filled in.
  std::string name;
  (void)findLedgerAccount(gReceiptFiles.ledger, account, &name);
  return "J - " + std::string(account) + " - " + name;
}

void showLineLabels() {
  const ReceiptWording& w = receiptWording();
  // The array is indexed by letter minus 'A', so its ten entries must stay in letter order. The
  // empty ones hold the places of C, F and G, whose labels come from the wording in use.
  const std::string_view labels[] = {
      "A - Check Number",     "B - Check Amount", "" /* C */, "D - Other Fees",
      "E - Late Fee",         "" /* F */,         "" /* G */, "H - Cleaning Deposit",
      "I - Security Deposit", kOtherLabel};
  for (char letter = kFirstLineLetter; letter <= kLastPlainLetter; ++letter) {
    std::string_view label = labels[letter - kFirstLineLetter];
    if (letter == 'C') label = w.lineC;
    if (letter == 'F') label = w.lineF;
    if (letter == 'G') label = w.lineG;
    showBodyLine(label, bodyLineOfLetter(letter));
  }
  if (!gLedgerDefaults.itemsInUse) return;
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    const MultiItem& item = gLedgerDefaults.items[i];
    if (!item.named()) continue;
    const char letter = static_cast<char>('K' + i);
    putAt(dotted(std::string(1, letter) + " - " + item.name), kRightHalf,
          bodyRow(bodyLineOfLetter(letter) - kRightHalfLineShift));
  }
}

}  // namespace

char lastLineLetter() { return gLedgerDefaults.itemsInUse ? kLastItemLetter : kLastPlainLetter; }

int itemOfLetter(char letter) { return letter - 'K'; }

int fieldOfLetter(char letter) {
  // J breaks the run of consecutive entries. Counting from entry 2 for A would give 2 + 9 = 11,
  // but the other amount is entry 12. B gives 2 + 1 = 3, the check amount, and M gives 15 + 2 =
  // 17.
  if (letter == 'J') return receipt::kOtherAmountField;
  if (letter > kLastPlainLetter) return receipt::kFirstItemField + itemOfLetter(letter);
  return receipt::kCheckNumberField + (letter - kFirstLineLetter);
}

bool screenShowsDues() { return gBatchKind == BatchKind::kReceipts; }

void drawReceiptScreen(std::string_view title) {
  showScreenTitle(title);
  clearWorkArea();
  gotoXY(0, kPaymentRow);
  clearToEndOfLine();
  putAt("Prop ID:", 0, 3);
  putAt("Name:", 20, 3);
  putAt("Unit Number:", 58, 3);
  putAt(receiptWording().baseChargeLabel, 0, 4);
  putAt("Other Fees:", 25, 4);
  putAt("Current Balance:", 52, 4);
  if (gLedgerDefaults.itemsInUse) putAt("Multiple Item Total:", 0, 5);
  if (screenShowsDues()) putAt("Amount Due:", 29, 7);
  putAt(std::string(kRuleWidth, '-'), 0, kRuleRow);
  gotoXY(0, kBreakdownTitleRow);
  showCentered("Breakdown of Receipts");
  showLineLabels();
  showReceiptProperty();
}

void showReceiptProperty() { showText(kPropertyValue, gReceipt.property); }

void showTenantHeader(std::string_view tenant) {
  ReceiptDues& dues = gReceipt.dues;
  // The dues are stored before anything is drawn, because the amounts below and the later payment
  // line and check amount question read them.
  dues = duesOfTenant(tenant, gReceipt.rates);
  showReceiptProperty();
  showText(kNameValue, nameFirstLast(fieldAt(tenant, tenant::kNameField)));
  showText(kUnitValue, fieldAt(tenant, tenant::kUnitField));
  showAmount(kBaseValue, fieldAt(tenant, tenant::kBaseRentField));
  showAmount(kFeesValue, fieldAt(tenant, tenant::kOtherFeesField));
  showAmount(kBalanceValue, fieldAt(tenant, tenant::kBalanceField));
  if (gLedgerDefaults.itemsInUse) showAmount(kItemsValue, dues.itemsTotalText);
  // The late fee's label and value are blanked even when none is due, or the previous tenant's fee
  // would stay on the screen.
  blank(kLateLabel);
  blank(kLateValue);
  if (screenShowsDues() && dues.late != 0) {
    putAt("Late Fee:", kLateLabel.column, kLateLabel.row);
    showAmount(kLateValue, fieldAt(tenant, tenant::kLateFeeDueField));
  }
  if (screenShowsDues()) showAmount(kAmountDueValue, centsToText(dues.amountDue));
}

void clearTenantHeader() {
  // The property value is left out of this list since it belongs to the receipt and outlasts the
  // tenant.
  for (const Place& p : {kNameValue, kUnitValue, kBaseValue, kFeesValue, kBalanceValue, kItemsValue,
                         kLateLabel, kLateValue, kAmountDueValue}) {
    blank(p);
  }
  gotoXY(0, kPaymentRow);
  clearToEndOfLine();
  gReceipt.tenantShown = false;
  // Empty dues keep the payment line and the bracketed amount from using those of the tenant just
  // cleared.
  gReceipt.dues = ReceiptDues{};
}

void showReceiptLine(char letter) {
  // An item without a name has no label on the screen, so its value is not shown either. The
  // letter must not exceed O, as it indexes the items here.
  if (letter > kLastPlainLetter && !gLedgerDefaults.items[itemOfLetter(letter)].named()) return;
  const int line = bodyLineOfLetter(letter);
  // The label of J is redrawn with the value because it contains the account, which may have
  // changed since the last drawing.
  if (letter == 'J') showBodyLine(otherLineLabel(), line);
  if (letter == kFirstLineLetter) {
    showValue(gFields.text(receipt::kCheckNumberField), line);
  } else {
    showMoneyValue(gFields.text(fieldOfLetter(letter)), line);
  }
}

void showReceiptLines() {
  for (char letter = kFirstLineLetter; letter <= lastLineLetter(); ++letter) {
    showReceiptLine(letter);
  }
}

void showPaymentLine() {
  if (!screenShowsDues()) return;
  // The row is cleared first, since an exact payment writes nothing and must not leave an old
  // message standing.
  gotoXY(0, kPaymentRow);
  clearToEndOfLine();
  // The sign chooses the message: 5000 cents show as an underpayment of 50.00, and -5000 as an
  // overpayment of 50.00. With nothing due, a negative result leaves the row blank.
  const Cents x = paymentShortfall(gReceipt.dues, gFields);
  if (x > 0) {
    putAt(kUnderpayment, 0, kPaymentRow);
    showAmountAt(centsToText(x), 2, kPaymentAmountColumn, kPaymentRow, true);
  } else if (x < 0 && gReceipt.dues.amountDue > 0) {
    putAt(kOverpayment, 0, kPaymentRow);
    showAmountAt(centsToText(-x), 2, kPaymentAmountColumn, kPaymentRow, false);
  }
}

void clearReceiptEntry() {
  clearTenantHeader();
  for (int field = receipt::kNameField; field <= receipt::kOtherAmountField; ++field) {
    gFields.set(field, "");
  }
  // The fields of all items are emptied, named or not, while the loop below skips unnamed ones
  // because they have no line to clear.
  for (int i = 0; i < layout::kChargeItemCount; ++i) gFields.set(receipt::kFirstItemField + i, "");
  for (char letter = kFirstLineLetter; letter <= lastLineLetter(); ++letter) {
    if (letter > kLastPlainLetter && !gLedgerDefaults.items[itemOfLetter(letter)].named()) continue;
    if (letter == 'J') showBodyLine(kOtherLabel, bodyLineOfLetter(letter));
    showValue("", bodyLineOfLetter(letter));
  }
  // From here on askCheckNumber treats the receipt as new and compares its key with the whole
  // batch, without an entry of its own.
  gReceipt.entryShown = false;
}
