/*
 * Prints the receipts of the batch as a journal with a breakdown under each entry and totals at
 * the end. printBatchList drives the run: it prints the header, walks the batch, breaks pages, and
 * adds each printed entry to a JournalTotals that printTotals reads afterwards. What a page header
 * and an entry look like comes in through a BatchListLayout, so the walking and paging do not
 * depend on the journal's own format. An entry function must return the number of lines it
 * printed, because the page count rests on it.
 */
#include "receipts/receipts_journal.h"

#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"
#include "receipts/dues.h"
#include "receipts/ledger_defaults.h"
#include "receipts/property_rates.h"
#include "receipts/receipt_keys.h"
#include "receipts/run_state.h"
#include "receipts/tenant_lookup.h"
#include "receipts/wording.h"
#include "records/numbers.h"
#include "records/tenant_layouts.h"

namespace receipt = layout::receipt;
namespace tenant = layout::tenant;

namespace {

constexpr int kHeaderLines = 9;  // counted; 8 are printed
constexpr int kEntryRoom = 7;
constexpr int kTotalsRoom = 11;
// The entry line, the underpayment or blank line, and the closing rule.
constexpr int kEntryLinesBesideItems = 3;

constexpr std::string_view kTitle = "LIST CASH RECEIPTS";
constexpr std::string_view kJournalTitle = "C A S H   R E C E I P T S  J O U R N A L";
constexpr std::string_view kEntryTemplate =
    "@          @        @          @                 @          @          @";
constexpr std::string_view kUnderpaymentMark = "                            *** UNDERPAYMENT ***";
// Holds two pairs of label and amount; an odd last item uses the shorter template below.
constexpr std::string_view kItemsTemplate =
    "@                         @           @                           @";
constexpr std::string_view kLastItemTemplate = "@                         @";
constexpr std::string_view kSecurityTotals =
    "Total Security Deposits @               Total Other            @";
constexpr std::string_view kItemTotalsTemplate =
    "@                       @               @                      @";
constexpr std::string_view kLastItemTotalTemplate = "@                       @ ";
constexpr std::string_view kTotalReceipts = "                            *** Total Receipts ***";
constexpr std::string_view kTotalReceiptsTemplate = "                                @";
constexpr int kItemWidth = 10;
constexpr int kTotalWidth = 13;

FieldSpec amountField(Cents amount, int width) {
  return FieldSpec{'$', centsToText(amount), static_cast<std::int16_t>(width), 2};
}

FieldSpec amountTextField(std::string_view amount, int width) {
  return FieldSpec{'$', std::string(amount), static_cast<std::int16_t>(width), 2};
}

FieldSpec text(std::string_view value) { return FieldSpec{'A', std::string(value)}; }

// A breakdown item: its label and amount text.
struct Item {
  std::string label;
  std::string amount;
};

// Collects what the receipt was split into, in the order it is printed: the plain lines, the other
// amount, then the charge items. The check amount is absent since it stands on the entry line
// itself.
std::vector<Item> breakdownItems(const FieldTable& r) {
  const ReceiptWording& w = receiptWording();
  const struct {
    int field;
    std::string_view label;
  } lines[] = {
      {receipt::kRentField, w.reportLabelC},
      {receipt::kOtherFeesField, kOtherFeesLabel},
      {receipt::kLateFeeField, kLateFeeLabel},
      {receipt::kAdvanceRentField, w.reportLabelF},
      {receipt::kLastMonthField, w.reportLabelG},
      {receipt::kCleaningField, kCleaningDepositLabel},
      {receipt::kSecurityField, kSecurityDepositLabel},
  };
  std::vector<Item> items;
  for (const auto& line : lines) {
    // Lines of zero are dropped, so an entry takes only as many lines as it has amounts.
    if (lineAmount(r, line.field) != 0) {
      items.push_back({std::string(line.label), std::string(r.text(line.field))});
    }
  }
  // This line is tested for text, not for zero: an other amount stored as 0.00 is still listed
  // with its account, and only an empty one is left out.
  if (!r.text(receipt::kOtherAmountField).empty()) {
    const std::string_view account = r.text(receipt::kOtherAccountField);
    std::string name;
    (void)findLedgerAccount(gReceiptFiles.ledger, account, &name);
    items.push_back({"J - " + std::string(account) + " - " + name,
                     std::string(r.text(receipt::kOtherAmountField))});
  }
  for (int i = 0; i < layout::kChargeItemCount; ++i) {
    const int field = receipt::kFirstItemField + i;
    if (lineAmount(r, field) != 0) {
      items.push_back({gLedgerDefaults.items[i].name, std::string(r.text(field))});
    }
  }
  return items;
}

void printJournalHeader(ReportDevice device, int page) {
  printBatchHeader(device, page, kJournalTitle, receiptWording().journalHeading);
}

int printJournalEntry(ReportDevice device, const BatchEntry& entry) {
  const FieldTable& r = entry.fields;
  const std::string_view property = r.text(receipt::kPropertyField);
  // Keep this string alive for the whole entry: the unit and name printed below are views into the
  // tenant record it holds.
  const std::string tenant =
      tenantOfEntry(property, r.text(receipt::kNameField), entry.recordId);
  // The dues are worked out from the tenant record as it is found at printing time, not from
  // values kept in the receipt. With items not in use, empty rates stand in for the property's.
  const ReceiptDues dues = duesOfTenant(
      tenant, gLedgerDefaults.itemsInUse ? ratesOfProperty(property) : PropertyRates{});
  const Cents shortfall = paymentShortfall(dues, r);
  // The balance adds back what went to advance rent, last month, deposits and other, so that this
  // money does not count as paying what was due. A shortfall of -200.00 with 200.00 on the
  // security deposit gives a balance of 0.00.
  Cents balance = shortfall;
  for (int field : {receipt::kAdvanceRentField, receipt::kLastMonthField, receipt::kCleaningField,
                    receipt::kSecurityField, receipt::kOtherAmountField}) {
    balance += lineAmount(r, field);
  }
  writeTemplate(device, kEntryTemplate,
                {text(property), text(fieldAt(tenant, tenant::kUnitField)),
                 text(r.text(receipt::kCheckNumberField)),
                 text(nameFirstLast(fieldAt(tenant, tenant::kNameField))),
                 amountTextField(amountDueText(dues), kItemWidth),
                 amountTextField(r.text(receipt::kCheckAmountField), kItemWidth),
                 amountField(balance, kItemWidth)});
  // The mark follows the shortfall, not the balance in the last column, so an entry can show a
  // balance above zero without it. A blank line takes its place otherwise, which keeps the count
  // of fixed lines at three.
  writeReportLine(device, shortfall > 0 ? kUnderpaymentMark : "");
  const int itemLines = printBreakdownItems(device, r);
  writeReportLine(device, ruleLine('-'));
  return kEntryLinesBesideItems + itemLines;
}

void printTotals(ReportDevice device, const JournalTotals& t) {
  const ReceiptWording& w = receiptWording();
  const auto total = [&](int field) { return amountField(t.byField[field], kTotalWidth); };
  writeReportLine(device, "");
  writeReportLine(device, "");
  writeReportLine(device, ruleLine('='));
  writeTemplate(device, w.totalsLine1,
                {total(receipt::kRentField), total(receipt::kOtherFeesField)});
  writeTemplate(device, w.totalsLine2,
                {total(receipt::kLateFeeField), total(receipt::kAdvanceRentField)});
  writeTemplate(device, w.totalsLine3,
                {total(receipt::kLastMonthField), total(receipt::kCleaningField)});
  writeTemplate(device, kSecurityTotals,
                {total(receipt::kSecurityField), total(receipt::kOtherAmountField)});
  if (gLedgerDefaults.itemsInUse) {
    std::vector<FieldSpec> fields;
    // Every item adds exactly two fields, blanks when it has no name, so the fixed indexes 0 to 9
    // below exist whichever of the five items are named. Skipping unnamed items would shift the
    // columns and read past the end.
    for (int i = 0; i < layout::kChargeItemCount; ++i) {
      const MultiItem& item = gLedgerDefaults.items[i];
      if (item.named()) {
        fields.push_back(text("Total " + item.name));
        fields.push_back(total(receipt::kFirstItemField + i));
      } else {
        fields.push_back(text(""));
        fields.push_back(text(""));
      }
    }
    writeTemplate(device, kItemTotalsTemplate, {fields[0], fields[1], fields[2], fields[3]});
    writeTemplate(device, kItemTotalsTemplate, {fields[4], fields[5], fields[6], fields[7]});
    writeTemplate(device, kLastItemTotalTemplate, {fields[8], fields[9]});
  }
  writeReportLine(device, kTotalReceipts);
  writeTemplate(device, kTotalReceiptsTemplate, {total(receipt::kCheckAmountField)});
  writeReportLine(device, ruleLine('='));
}

constexpr BatchListLayout kJournalLayout{printJournalHeader, printJournalEntry};

}  // namespace

void JournalTotals::add(const FieldTable& r) {
  const auto addLine = [&](int field) {
    byField[field] = addToTotal(byField[field], lineAmount(r, field));
  };
  // The loop relies on check amount to security deposit being consecutive entries. The other
  // amount is added on its own because the account, which is no amount, lies before it.
  for (int field = receipt::kCheckAmountField; field <= receipt::kSecurityField; ++field) {
    addLine(field);
  }
  addLine(receipt::kOtherAmountField);
  for (int i = 0; i < layout::kChargeItemCount; ++i) addLine(receipt::kFirstItemField + i);
}

int printBreakdownItems(ReportDevice device, const FieldTable& receipt) {
  const std::vector<Item> items = breakdownItems(receipt);
  int lines = 0;
  // The index moves by two and the line count by one: five items give three lines, the last with a
  // single pair, and no items give 0 lines.
  for (size_t i = 0; i < items.size(); i += 2, ++lines) {
    if (i + 1 < items.size()) {
      writeTemplate(device, kItemsTemplate,
                    {text(items[i].label), amountTextField(items[i].amount, kItemWidth),
                     text(items[i + 1].label), amountTextField(items[i + 1].amount, kItemWidth)});
    } else {
      writeTemplate(device, kLastItemTemplate,
                    {text(items[i].label), amountTextField(items[i].amount, kItemWidth)});
    }
  }
  return lines;
}

void printBatchList(ReportDevice device, const BatchListLayout& layout) {
  // Only the printer is split into pages; on other devices the lines are counted but never cause a
  // break.
  const bool paged = device == kPrinterDevice;
  if (device == kScreenDevice) clearScreen();
  JournalTotals totals;
  int page = 1;
  layout.header(device, page);
  int lines = kHeaderLines;
  // Starts a new page when the room asked for no longer fits. The room is a fixed reserve checked
  // beforehand, since the true number of lines is known only after the entry is printed. The count
  // then restarts at the header's lines, not at zero.
  const auto breakIfFull = [&](int room) {
    if (!paged || lines + room <= kPageLines) return;
    printPageFooter(device);
    layout.header(device, ++page);
    lines = kHeaderLines;
  };
  const bool completed =
      forEachBatchEntry(gReceiptFiles.batch, receipt::kFieldCount, [&](const BatchEntry& entry) {
        // Asked before each entry, so a stop falls between entries and never cuts one in half.
        if (checkReportPause() != 0) return false;
        breakIfFull(kEntryRoom);
        lines += layout.entry(device, entry);
        // Added only once the entry is printed, so the totals agree with the entries listed above
        // them.
        totals.add(entry.fields);
        return true;
      });
  // A run that was stopped prints no totals, as they would cover only part of the batch.
  if (!completed) return;
  // Room is reserved for the totals as for an entry, so that they do not begin at the very foot of
  // a page.
  breakIfFull(kTotalsRoom);
  printTotals(device, totals);
  endReport(device);
}

void produceReceiptsJournal(ReportDevice device) { printBatchList(device, kJournalLayout); }

// The journal is handed over as a function taking a device, so the loop can produce it for
// whichever device it passes in.
void printReceiptsJournal() { runBatchReportLoop(kTitle, true, produceReceiptsJournal); }
