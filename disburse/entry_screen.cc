/*
 * Draws the check held in gFields and gLines at fixed places of an 80-column screen, and empties
 * both screen and tables for the next one. A value's old place is blanked before the new text goes
 * in, so single parts can be redrawn while the check is being entered. Line n stands in row 8 + n
 * with the check amount right below the last line, so that block moves whenever the number of
 * lines changes. The amount is drawn from its field and not summed while drawing, so the field
 * must be brought up to date first.
 */
#include "disburse/entry_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/format.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "disburse/check_record.h"
#include "disburse/run_state.h"
#include "records/numbers.h"
#include "records/records.h"
#include "startup/header.h"

namespace {

constexpr int kScreenWidth = 80;
constexpr int kAmountDecimals = 2;

struct Label {
  int column;
  int row;
  std::string_view text;
};
constexpr Label kLabels[] = {
    {0, 3, "Check Number:"}, {26, 3, "Check Type:"},     {61, 3, "Due Date:"},
    {0, 4, "Payee:"},        {40, 4, "YTD Payments:"},   {40, 5, "Print Status: "},
    {40, 6, "Post Status: "}, {0, 7, "Check Cleared:"},  {52, 7, "Cash in Bank"},
};
constexpr std::string_view kLineHeader =
    "    Account#  Account Name              Amount  Description           Property";
constexpr int kLineHeaderRow = 8;

// Value places: column, row and the width blanked before a value is drawn.
constexpr int kNumberColumn = 14, kNumberRow = 3, kNumberWidth = 10;
// Nine columns hold "Permanent", the longer of the two type names.
constexpr int kTypeColumn = 38, kTypeRow = 3, kTypeWidth = 9;
constexpr int kDueColumn = 71, kDueRow = 3, kDueWidth = 8;
constexpr int kPayeeColumn = 8, kNameRow = 4, kAddressRow = 5, kCityRow = 6;
constexpr int kPayeeWidth = 30;
// City and state, a blank and the zip code, cut before the status labels
// of column 40.
constexpr int kCityZipWidth = 32;
constexpr int kPaymentsColumn = 54, kPaymentsRow = 4;
constexpr int kPrintColumn = 54, kPrintRow = 5;
// The date of a payables posting follows "A/P ", four characters from column 53, hence column 57.
constexpr int kPostColumn = 53, kPostRow = 6, kPayablesDateColumn = 57;
constexpr int kClearedColumn = 15, kClearedRow = 7, kClearedWidth = 3;
constexpr int kCashColumn = 65, kCashRow = 7;

// A line's row and the places of its parts.
constexpr int lineRow(int n) { return kLineHeaderRow + n; }
constexpr int kAccountEndColumn = 11;
constexpr int kNameColumn = 14, kNameShown = 20;  // the amount follows at 35
constexpr int kAmountColumn = 35, kAmountWidth = 11;
constexpr int kDescriptionColumn = 48, kDescriptionShown = 21;  // the property at 70
constexpr int kPropertyColumn = 70;
// The check amount block below the lines.
constexpr std::string_view kTotalRule = "-------------";
constexpr std::string_view kTotalLabel = "Check Amount: ";
// The label's 14 characters fill columns 19 to 32. The total takes 33 to 45 and so ends in the
// same column as the line amounts, which run from 35 to 45.
constexpr int kTotalRuleColumn = 33, kTotalLabelColumn = 19, kTotalColumn = 33, kTotalWidth = 13;
// Nine lines fill rows 9 to 17, the rule takes row 18 and the check amount row 19.
constexpr int kLastLinesRow = 19;  // the last body row

void clearFrom(int column, int row) {
  gotoXY(column, row);
  clearToEndOfLine();
}

// Writes text into the row buffer at the column, at most `width` of it.
void place(std::string& row, int column, std::string_view text, int width) {
  // Replaces as many characters as it writes, so the row keeps its length and the later columns
  // stay in place. The column must lie within the row, or replace throws.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(width));
  row.replace(static_cast<std::size_t>(column), n, text.substr(0, n));
}

void showTextAt(std::string_view text, int column, int row, int width) {
  blankField(column, row, width);
  putText(text.substr(0, static_cast<std::size_t>(width)));
}

std::string moneyField(std::string_view amount, int width) {
  // formatMoneyField writes straight into this buffer, so it is made exactly as wide as the width
  // passed on.
  std::string field(static_cast<std::size_t>(width), ' ');
  formatMoneyField(field.data(), amount, width, kAmountDecimals);
  return field;
}

// The figure last shown, for a redraw.
double shownCash = 0;

char firstOf(int field) {
  const std::string_view text = gFields.text(field);
  return text.empty() ? '\0' : text.front();
}

}  // namespace

void showCheckLabels(bool withLineHeader) {
  for (const Label& label : kLabels) putAt(label.text, label.column, label.row);
  if (withLineHeader) showLineHeader();
}

void showLineHeader() { putAt(kLineHeader, 0, kLineHeaderRow); }

void showCashInBank(double cash) {
  // Kept so that showLabelsAndCashAgain, which is handed to promptWithHelp as a function without
  // arguments, can draw the same figure.
  shownCash = cash;
  clearFrom(kCashColumn, kCashRow);
  showAmountAt(amountToText(cash, kAmountDecimals), kAmountDecimals, kCashColumn, kCashRow, false);
}

void showLabelsAndCashAgain() {
  showCheckLabels(false);
  showCashInBank(shownCash);
}

void showCheckNumberValue() {
  const std::string_view number = gFields.text(kCheckNumber);
  // A number field beginning with 'A' is shown as "Auto"; an empty one just leaves its place
  // blank.
  showTextAt(firstOf(kCheckNumber) == 'A' ? "Auto" : number, kNumberColumn, kNumberRow,
             kNumberWidth);
}

void showCheckTypeValue() {
  showTextAt(gFields.text(kCheckType) == "O" ? "One time" : "Permanent", kTypeColumn, kTypeRow,
             kTypeWidth);
}

void showDueDateValue() { showDateAt(gFields.text(kCheckDueDate), kDueColumn, kDueRow); }

void showPayeeName() {
  showTextAt(gFields.text(kCheckPayeeName), kPayeeColumn, kNameRow, kPayeeWidth);
}

void showPayeeAddress() {
  showTextAt(gFields.text(kCheckPayeeAddress), kPayeeColumn, kAddressRow, kPayeeWidth);
}

void showPayeeCity() {
  showTextAt(gFields.text(kCheckCityState), kPayeeColumn, kCityRow, kCityZipWidth);
}

void showPayeeZip() {
  // The city is cut to 30 characters so that at least one column remains for the zip code and the
  // room never turns negative. A city of 20 characters puts the blank in column 28 and the zip
  // code from column 29, with room for 11.
  const std::string_view city = gFields.text(kCheckCityState).substr(0, kPayeeWidth);
  const int room = kCityZipWidth - static_cast<int>(city.size()) - 1;
  putAt(" ", kPayeeColumn + static_cast<int>(city.size()), kCityRow);
  putText(gFields.text(kCheckZip).substr(0, static_cast<std::size_t>(room)));
}

void showPayee() {
  showPayeeName();
  showPayeeAddress();
  // The city goes first: it blanks all 32 columns, the zip code's place included.
  showPayeeCity();
  showPayeeZip();
  clearFrom(kPaymentsColumn, kPaymentsRow);
  showAmountAt(gFields.text(kCheckVendorPayments), kAmountDecimals, kPaymentsColumn, kPaymentsRow,
               false);
}

// Leaves the YTD payments alone; clearCheck blanks those itself.
void blankPayee() {
  blankField(kPayeeColumn, kNameRow, kPayeeWidth);
  blankField(kPayeeColumn, kAddressRow, kPayeeWidth);
  blankField(kPayeeColumn, kCityRow, kCityZipWidth);
}

void showPrintAndPostStatus() {
  clearFrom(kPrintColumn, kPrintRow);
  switch (firstOf(kCheckPrintStatus)) {
    case 'Y': putText("To Print "); break;
    case 'N': putText("Manual Check "); break;
    // Neither 'Y' nor 'N' means that the field holds the print date itself.
    default: showDateAt(gFields.text(kCheckPrintStatus), kPrintColumn, kPrintRow); break;
  }
  clearFrom(kPostColumn, kPostRow);
  switch (firstOf(kCheckPostStatus)) {
    case 'Y': putText("To Post "); break;
    case 'N': putText("Dont Post "); break;
    case 'A':
      putText("A/P ");
      // Drops the leading 'A' to leave the date. The case guarantees at least one character, so
      // substr(1) cannot throw.
      showDateAt(gFields.text(kCheckPostStatus).substr(1), kPayablesDateColumn, kPostRow);
      break;
    default: showDateAt(gFields.text(kCheckPostStatus), kPostColumn, kPostRow); break;
  }
}

void showLine(int n) {
  if (n < 1 || n > kMaxCheckLines) return;
  const DistributionLine& line = gLines.line[n];
  std::string row(kScreenWidth, ' ');
  // One digit is enough, since n is at most nine.
  row[0] = static_cast<char>('0' + n);
  place(row, 1, " -", 2);
  const std::string_view account = std::string_view(line.account).substr(0, kLineAccountSize);
  // Right-aligned to end in column 11: an account of four digits starts in column 8.
  place(row, kAccountEndColumn + 1 - static_cast<int>(account.size()), account, kLineAccountSize);
  place(row, kNameColumn, line.accountName, kNameShown);
  // While a line is being entered its amount is still empty, and its place then stays blank.
  if (!line.amount.empty()) place(row, kAmountColumn, moneyField(line.amount, kAmountWidth), kAmountWidth);
  place(row, kDescriptionColumn, line.description, kDescriptionShown);
  place(row, kPropertyColumn, line.property, kLinePropertySize);
  clearFrom(0, lineRow(n));
  putText(row.substr(0, row.find_last_not_of(' ') + 1));
}

void blankLine(int n) {
  if (n >= 1 && n <= kMaxCheckLines) clearFrom(0, lineRow(n));
}

// Redraws the lines from `first` on and moves the amount block up or down to follow the last one.
// With three lines, rows 12 to 19 are cleared, then the rule goes into row 12 and the amount into
// row 13. Lines above `first` are not touched.
void showLinesFrom(int first) {
  const int count = std::clamp(gLines.count, 0, kMaxCheckLines);
  for (int n = std::max(first, 1); n <= count; ++n) showLine(n);
  for (int row = lineRow(count + 1); row <= kLastLinesRow; ++row) clearFrom(0, row);
  // Without lines the old amount block is cleared and no new one is drawn.
  if (count == 0) return;
  putAt(kTotalRule, kTotalRuleColumn, lineRow(count + 1));
  putAt(kTotalLabel, kTotalLabelColumn, lineRow(count + 2));
  putAt(moneyField(gFields.text(kCheckAmount), kTotalWidth), kTotalColumn, lineRow(count + 2));
}

void showLinesAndTotal() {
  // Must precede the drawing, which reads the amount from this field.
  gFields.set(kCheckAmount, lineTotal(gLines.count));
  showLinesFrom(1);
}

void showCheck(bool changeMode) {
  if (changeMode) {
    showLastUpdateDate(gFields.text(kCheckLastUpdate));
    showEnteredDate(gFields.text(kCheckEntryDate));
  }
  showCheckNumberValue();
  showCheckTypeValue();
  showDueDateValue();
  showPayee();
  showPrintAndPostStatus();
  blankField(kClearedColumn, kClearedRow, kClearedWidth);
  // Only "Y" itself marks a check the bank has paid.
  putText(gFields.text(kCheckCleared) == "Y" ? "Yes" : "No");
  // This also sets the amount field to the sum of the lines, so showing a check changes the
  // working copy if the two differ.
  showLinesAndTotal();
}

// Empties the working copy as well as the screen, so whatever is still needed from the check must
// be stored or read before the call. Labels and the line header in row 8 stay.
void clearCheck(bool changeMode) {
  if (changeMode) {
    blankLastUpdateDate();
    blankEnteredDate();
  }
  blankField(kNumberColumn, kNumberRow, kNumberWidth);
  blankField(kTypeColumn, kTypeRow, kTypeWidth);
  blankField(kDueColumn, kDueRow, kDueWidth);
  blankPayee();
  clearFrom(kPaymentsColumn, kPaymentsRow);
  clearFrom(kPrintColumn, kPrintRow);
  clearFrom(kPostColumn, kPostRow);
  blankField(kClearedColumn, kClearedRow, kClearedWidth);
  for (int row = lineRow(1); row <= kLastLinesRow; ++row) clearFrom(0, row);
  // Fields are numbered from 1, and the one just past kCheckFieldCount is emptied too.
  for (int n = 1; n <= kCheckFieldCount + 1; ++n) gFields.set(n, "");
  // enterLines appends after gLines.count, so a table left filled would carry its lines into the
  // next check.
  gLines = LineTable{};
}
