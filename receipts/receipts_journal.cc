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
#include "receipts/wording.h"
#include "records/numbers.h"

namespace {

constexpr int kHeaderLines = 9;  // counted; 8 are printed
constexpr int kEntryRoom = 7;
constexpr int kTotalsRoom = 11;
constexpr int kEntryLinesBesideItems = 3;

constexpr std::string_view kTitle = "LIST CASH RECEIPTS";
constexpr std::string_view kJournalTitle = "C A S H   R E C E I P T S  J O U R N A L";
constexpr std::string_view kEntryTemplate =
    "@          @        @          @                 @          @          @";
constexpr std::string_view kUnderpaymentMark = "                            *** UNDERPAYMENT ***";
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

FieldSpec amountField(double amount, int width) {
  return FieldSpec{'$', amountToText(amount, 2), static_cast<std::int16_t>(width), 2};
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

std::vector<Item> breakdownItems(const FieldTable& r) {
  const ReceiptWording& w = receiptWording();
  const struct {
    int field;
    std::string_view label;
  } lines[] = {
      {kReceiptRent, w.reportLabelC},
      {kReceiptOtherFees, kOtherFeesLabel},
      {kReceiptLateFee, kLateFeeLabel},
      {kReceiptAdvanceRent, w.reportLabelF},
      {kReceiptLastMonth, w.reportLabelG},
      {kReceiptCleaning, kCleaningDepositLabel},
      {kReceiptSecurity, kSecurityDepositLabel},
  };
  std::vector<Item> items;
  for (const auto& line : lines) {
    if (lineAmount(r, line.field) != 0) {
      items.push_back({std::string(line.label), std::string(r.text(line.field))});
    }
  }
  if (!r.text(kReceiptOtherAmount).empty()) {
    const std::string_view account = r.text(kReceiptOtherAccount);
    std::string name;
    (void)findLedgerAccount(gReceiptFiles.ledger, account, &name);
    items.push_back(
        {"J - " + std::string(account) + " - " + name, std::string(r.text(kReceiptOtherAmount))});
  }
  for (int i = 0; i < kItemCount; ++i) {
    const int field = kReceiptFirstItem + i;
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
  const std::string tenant = tenantOfEntry(entry);
  const std::string_view property = r.text(kReceiptProperty);
  const ReceiptDues dues =
      computeDues(tenant, gLedgerDefaults.itemsInUse, ratesOfProperty(property));
  const double shortfall = paymentShortfall(dues, r);
  double balance = shortfall;
  for (int field : {kReceiptAdvanceRent, kReceiptLastMonth, kReceiptCleaning, kReceiptSecurity,
                    kReceiptOtherAmount}) {
    balance += lineAmount(r, field);
  }
  writeTemplate(
      device, kEntryTemplate,
      {text(property), text(fieldAt(tenant, kTenantUnit)), text(r.text(kReceiptCheckNumber)),
       text(nameFirstLast(fieldAt(tenant, kTenantName))),
       amountTextField(amountDueText(dues), kItemWidth),
       amountTextField(r.text(kReceiptCheckAmount), kItemWidth), amountField(balance, kItemWidth)});
  writeReportLine(device, shortfall > kCentThreshold ? kUnderpaymentMark : "");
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
  writeTemplate(device, w.totalsLine1, {total(kReceiptRent), total(kReceiptOtherFees)});
  writeTemplate(device, w.totalsLine2, {total(kReceiptLateFee), total(kReceiptAdvanceRent)});
  writeTemplate(device, w.totalsLine3, {total(kReceiptLastMonth), total(kReceiptCleaning)});
  writeTemplate(device, kSecurityTotals, {total(kReceiptSecurity), total(kReceiptOtherAmount)});
  if (gLedgerDefaults.itemsInUse) {
    std::vector<FieldSpec> fields;
    for (int i = 0; i < kItemCount; ++i) {
      const MultiItem& item = gLedgerDefaults.items[i];
      if (item.named()) {
        fields.push_back(text("Total " + item.name));
        fields.push_back(total(kReceiptFirstItem + i));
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
  writeTemplate(device, kTotalReceiptsTemplate, {total(kReceiptCheckAmount)});
  writeReportLine(device, ruleLine('='));
}

constexpr BatchListLayout kJournalLayout{printJournalHeader, printJournalEntry};

}  // namespace

void JournalTotals::add(const FieldTable& r) {
  for (int field = kReceiptCheckAmount; field <= kReceiptSecurity; ++field) {
    byField[field] += lineAmount(r, field);
  }
  byField[kReceiptOtherAmount] += lineAmount(r, kReceiptOtherAmount);
  for (int i = 0; i < kItemCount; ++i) {
    byField[kReceiptFirstItem + i] += lineAmount(r, kReceiptFirstItem + i);
  }
}

int printBreakdownItems(ReportDevice device, const FieldTable& receipt) {
  const std::vector<Item> items = breakdownItems(receipt);
  int lines = 0;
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

std::string tenantOfEntry(const BatchEntry& entry) {
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  std::vector<char> record(kf::kMaxDataLength);
  const FieldTable& r = entry.fields;
  if (tenants.find(kTenantIndex, tenantKey(r.text(kReceiptProperty), r.text(kReceiptName)),
                   entry.recordId, record.data(), static_cast<int>(record.size())) != kf::kOk) {
    return {};
  }
  return std::string(record.data(), static_cast<size_t>(tenants.bytesRead()));
}

void printBatchList(ReportDevice device, const BatchListLayout& layout) {
  const bool paged = device == kPrinterDevice;
  if (device == kScreenDevice) clearScreen();
  JournalTotals totals;
  int page = 1;
  layout.header(device, page);
  int lines = kHeaderLines;
  const auto breakIfFull = [&](int room) {
    if (!paged || lines + room <= kPageLines) return;
    printPageFooter(device);
    layout.header(device, ++page);
    lines = kHeaderLines;
  };
  const bool completed = forEachBatchEntry([&](const BatchEntry& entry) {
    if (checkReportPause() != 0) return false;
    breakIfFull(kEntryRoom);
    lines += layout.entry(device, entry);
    totals.add(entry.fields);
    return true;
  });
  if (!completed) return;
  breakIfFull(kTotalsRoom);
  printTotals(device, totals);
  endReport(device);
}

void produceReceiptsJournal(ReportDevice device) { printBatchList(device, kJournalLayout); }

void printReceiptsJournal() { runBatchReportLoop(kTitle, true, produceReceiptsJournal); }
