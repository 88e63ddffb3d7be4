/*
 * Writes the pieces of a disbursements report page: the heading, a check's detail block or its
 * one-line reconciliation form, the notice at a page break and the closing totals. Heading and
 * totals come in as arguments, but the check is read from the shared working copy, gFields and
 * gLines, so a record must be loaded before its block is written. listChecks drives the order and
 * counts printed lines itself, starting from the number writePageHeader returns. The heights of
 * the blocks here and the line constants in the listing must therefore change together.
 */
#include "disburse/reports_blocks.h"

#include <string>
#include <vector>

#include "console/format.h"
#include "disburse/check_record.h"
#include "disburse/run_state.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"

namespace {

constexpr int kMoneyWidth = 13;
constexpr int kMoneyDecimals = 2;

constexpr std::string_view kJournalTitle = "C A S H   D I S B U R S E M E N T S   J O U R N A L";
// The date at column 0 and, on the printer, the page number at column 74.
constexpr std::string_view kPrinterDateLine =
    "@                                                                    page @";
constexpr std::string_view kDateLine = "@";

constexpr std::string_view kEnteredOn = "                      Disbursements Entered on @";
constexpr std::string_view kEnteredBetween =
    "              Disbursements Entered Between @        and @";
constexpr std::string_view kDueOn = "                        Disbursements Due on @";
constexpr std::string_view kDueBetween = "                Disbursements Due Between @        and @";
constexpr std::string_view kSections[] = {
    "                                 Over 60 days",
    "                             Between 60 and 30 days",
    "                               Less than 30 days",
};
constexpr std::string_view kReconciliationColumns =
    "CHK#       DATE     VENDOR                                               AMOUNT";

constexpr std::string_view kCheckLine =
    "Check # @                     Due Date @                       Entered @";
constexpr std::string_view kVendorLine = "                Vendor: @";
constexpr std::string_view kAddressLine = "                        @";
constexpr std::string_view kStatusLine =
    "Print Status: @              Post Status: @              Check Type: @";
constexpr std::string_view kLinesHeader =
    "Ledger Account                     Amount      Description             Property";
constexpr std::string_view kDistributionLine =
    "@       @                   @                  @                    @";
constexpr std::string_view kAmountRule = "                               ----------";
constexpr std::string_view kCheckAmountLine = "        Check Amount  --->  @";
constexpr std::string_view kReconciliationLine =
    "@          @        @                                             @";

constexpr std::string_view kContinued = "REPORT CONTINUED ON NEXT PAGE";

constexpr std::string_view kAllTotalsLine =
    "Number of Checks: @             *** TOTALS ***            Amount: @";
constexpr std::string_view kPrintedPostedLine =
    "Number of Checks Printed: @                   Number of Checks Posted: @";
constexpr std::string_view kToPrintToPostLine =
    "Number of Checks to Print: @                  Number of Checks to Post: @";
constexpr std::string_view kNotToPrintNotToPostLine =
    "Number of Checks not to Print: @              Number of Checks not to Post: @";
constexpr std::string_view kAmountsLine = "Amount: @                                     Amount: @";
constexpr std::string_view kRightLabel = "Number of Checks";

// Parentheses are needed for both rules: with braces the width would be taken as a character of a
// two-character string.
const std::string kDoubleRule(kReportWidth, '=');
const std::string kSingleRule(kReportWidth, '-');

FieldSpec text(std::string_view value) { return {'A', std::string(value), 0, 0}; }
FieldSpec date(std::string_view value) { return {'D', std::string(value), 0, 0}; }
FieldSpec money(std::string_view value) {
  return {'$', std::string(value), kMoneyWidth, kMoneyDecimals};
}
// Sums held in cents become text first, so they go through the same 13-column money field as
// amounts stored as text in a record.
FieldSpec money(Cents value) { return money(centsToText(value)); }

// ReportType is a plain char, so a new letter without a case here is not reported when compiling;
// it takes the bank reconciliation subtitle.
std::string_view subtitleOf(ReportType type) {
  switch (type) {
    case kAllDisbursements: return "All Disbursements";
    case kDisbursementsToPost: return "Disbursements to be Posted";
    case kChecksToPrint: return "Checks to be Printed";
    case kChecksToPost: return "Checks to be Posted";
    case kChecksByNumber: return "Checks by Number";
    case kChecksNotCleared: return "Checks not Cleared";
    case kAgedPayables: return "Aged Accounts Payable";
    default: return "Bank Reconciliation";
  }
}

// MM/DD/YY for a six-character date; any other text as it stands.
std::string shownDate(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return std::string(mmddyy);
  // formatDateField gets a bare pointer, so the string must already have its eight characters:
  // "010724" fills them as 01/07/24.
  std::string out(8, ' ');
  formatDateField(out.data(), mmddyy);
  return out;
}

// The empty test comes first because front() may not be called on an empty string; an empty number
// is shown as empty.
std::string shownCheckNumber(std::string_view number) {
  return !number.empty() && number.front() == 'A' ? "Auto Check" : std::string(number);
}

// The field holds a letter or a date. The letters are tested first, and what is left goes through
// shownDate, which leaves text of another length unchanged.
std::string shownPrintStatus(std::string_view status) {
  if (status.starts_with('Y')) return "To Print";
  if (status.starts_with('N')) return "Manual Check";
  return shownDate(status);
}

// A leading A may have a date after it, which is cut off and shown on its own: "A010724" gives
// "A/P 01/07/24", and a lone "A" gives "A/P " with nothing behind it. The listing of checks to be
// posted takes this status as still to post.
std::string shownPostStatus(std::string_view status) {
  if (status.starts_with('Y')) return "To Post";
  if (status.starts_with('N')) return "Dont Post";
  if (status.starts_with('A')) return "A/P " + shownDate(status.substr(1));
  return shownDate(status);
}

// A line of two counts: the left one by the template's rule, the right one
// from its marker to the end of the line. A right count too wide for that
// moves its label left, so no digit is lost.
void writeCountsLine(ReportDevice device, std::string_view templ, std::int32_t left,
                     std::int32_t right) {
  std::string line;
  // The right field is left empty here and filled in by hand below.
  formatTemplateLine(templ, line, {text(std::to_string(left)), text("")});
  const std::string count = std::to_string(right);
  size_t marker = templ.rfind('@');
  // Both halves of the template begin with these words, so the search runs backwards from the
  // right marker. The positions found in the template are then used on the formatted line, which
  // must keep the right label in its template column.
  const size_t label = templ.rfind(kRightLabel, marker);
  if (marker + count.size() > line.size()) {
    // With room for three digits from the marker on, a count of 12345 gives a shift of 2: label
    // and marker move two columns left and the last digit lands in the last column.
    const size_t shift = marker + count.size() - line.size();
    const std::string labelText = line.substr(label, marker - label);
    // The replaced stretch and its replacement are equally long, so the line keeps its width; the
    // blanks added behind the label are where the count then begins.
    line.replace(label - shift, labelText.size() + shift, labelText + std::string(shift, ' '));
    marker -= shift;
  }
  line.replace(marker, count.size(), count);
  writeReportLine(device, line);
}

}  // namespace

// Returns the line count the caller starts the page with, so a line added to or taken from the
// heading must change the numbers returned at the end.
int writePageHeader(const PageHeading& heading) {
  const ReportDevice device = heading.device;
  const std::string& today = gChain.currentDate;
  if (device == kPrinterDevice) {
    writeTemplate(device, kPrinterDateLine, {date(today), text(std::to_string(heading.page))});
  } else {
    writeTemplate(device, kDateLine, {date(today)});
  }
  writeReportLine(device, "");
  writeCentered(device, kJournalTitle);
  writeCentered(device, subtitleOf(heading.type));
  writeReportLine(device, "");

  // The one-day templates have a single marker, so the second date passed with them has no place
  // in the line.
  const bool oneDay = heading.from == heading.to;
  switch (heading.type) {
    case kAllDisbursements:
    case kDisbursementsToPost:
      writeTemplate(device, oneDay ? kEnteredOn : kEnteredBetween,
                    {date(heading.from), date(heading.to)});
      break;
    case kChecksToPrint:
    case kChecksToPost:
      writeTemplate(device, oneDay ? kDueOn : kDueBetween, {date(heading.from), date(heading.to)});
      break;
    case kAgedPayables:
      // Sections count from 1 to 3, as listChecks numbers them; another value would read outside
      // the array.
      writeReportLine(device, kSections[heading.section - 1]);
      break;
    default:
      break;
  }

  writeReportLine(device, "");
  writeReportLine(device, kDoubleRule);
  switch (heading.type) {
    case kBankReconciliation:
      writeReportLine(device, kReconciliationColumns);
      writeReportLine(device, kDoubleRule);
      // Nine lines are written, but the value is that of the next line: listChecks compares it
      // with the last page line without adding the line to come. For the other types it adds the
      // block's height first, so they return the lines already written.
      return 10;
    case kChecksByNumber:
    case kChecksNotCleared:
      return 7;
    default:
      return 8;
  }
}

// Takes eight lines plus one for each distribution line. listChecks works out the same height
// beforehand to decide on a page break, so a line added here must be added to its kDetailLines
// too.
void writeDetailBlock(ReportDevice device) {
  const FieldTable& f = gFields;
  writeTemplate(device, kCheckLine,
                {text(shownCheckNumber(f.text(kCheckNumber))), date(f.text(kCheckDueDate)),
                 date(f.text(kCheckEntryDate))});
  writeTemplate(device, kVendorLine, {text(f.text(kCheckPayeeName))});
  const std::string address = std::string(f.text(kCheckPayeeAddress)) + " " +
                              std::string(f.text(kCheckCityState)) + " " +
                              std::string(f.text(kCheckZip));
  writeTemplate(device, kAddressLine, {text(address)});
  writeTemplate(device, kStatusLine,
                {text(shownPrintStatus(f.text(kCheckPrintStatus))),
                 text(shownPostStatus(f.text(kCheckPostStatus))),
                 text(f.text(kCheckType).starts_with('P') ? "Permanent" : "One Time")});
  writeReportLine(device, kLinesHeader);

  // Distribution lines are numbered from 1; a count of zero prints none.
  for (int i = 1; i <= gLines.count; ++i) {
    const DistributionLine& l = gLines.line[i];
    writeTemplate(device, kDistributionLine,
                  {text(l.account), text(l.accountName), money(l.amount), text(l.description),
                   text(l.property)});
  }
  writeReportLine(device, kAmountRule);
  // This figure is worked out from the distribution lines, whereas the listing's totals and the
  // reconciliation line use the amount field of the record.
  writeTemplate(device, kCheckAmountLine, {money(lineTotal(gLines.count))});
  writeReportLine(device, kSingleRule);
}

void writeReconciliationLine(ReportDevice device) {
  const FieldTable& f = gFields;
  // The DATE column is filled from the print status, not from the due or entry date.
  writeTemplate(device, kReconciliationLine,
                {text(shownCheckNumber(f.text(kCheckNumber))), date(f.text(kCheckPrintStatus)),
                 text(f.text(kCheckPayeeName)), money(f.text(kCheckAmount))});
}

// The form feed goes to the printer whatever device is passed, so this belongs to printed pages;
// listChecks calls it for the printer alone and writes the next heading right after.
void writeContinuationBlock(ReportDevice device) {
  writeReportLine(device, kDoubleRule);
  writeCentered(device, kContinued);
  writeReportLine(device, kDoubleRule);
  printerFormFeed();
}

void writeTotalsBlock(ReportDevice device, const CheckTotals& t) {
  writeReportLine(device, "");
  writeReportLine(device, kDoubleRule);
  writeTemplate(device, kAllTotalsLine, {text(std::to_string(t.all.count)), money(t.all.amount)});
  writeReportLine(device, "");
  writeCountsLine(device, kPrintedPostedLine, t.printed.count, t.posted.count);
  writeTemplate(device, kAmountsLine, {money(t.printed.amount), money(t.posted.amount)});
  writeCountsLine(device, kToPrintToPostLine, t.toPrint.count, t.toPost.count);
  writeTemplate(device, kAmountsLine, {money(t.toPrint.amount), money(t.toPost.amount)});
  writeCountsLine(device, kNotToPrintNotToPostLine, t.notToPrint.count, t.notToPost.count);
  writeTemplate(device, kAmountsLine, {money(t.notToPrint.amount), money(t.notToPost.amount)});
  writeReportLine(device, kDoubleRule);
}
