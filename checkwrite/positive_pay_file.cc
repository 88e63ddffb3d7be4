/*
 * Builds the text of a bank file in memory from register entries; nothing here reads or writes a
 * disk. positivePayText totals the amounts first, so an unreadable one stops the work before a
 * record is formatted, then collects the detail records in a body of its own and sets the header
 * before it and the trailer after it. Detail and summary records share amountText and fitted, so
 * an amount and the total have the same form. A failure comes back as false with a reason in
 * *problem, and *text may then be empty or incomplete.
 */
#include "checkwrite/positive_pay_file.h"

#include "records/csv.h"
#include "records/dates.h"
#include "records/numbers.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kDefaultAccountWidth = 15;
constexpr int kCountWidth = 8;
constexpr int kTotalWidth = 15;

// An amount in the file's form: 1234.56, or 123456 in cents.
std::string amountText(const PositivePaySettings& s, Cents amount) {
  // In cents the point goes first, then the leading zeros: 0.05 becomes "005" and then "5". An
  // amount of 0.00 becomes "000", which has no other digit, so a single "0" is kept rather than an
  // empty field.
  std::string text = centsToText(amount);
  if (s.cents) {
    text.erase(text.find('.'), 1);
    const std::size_t digit = text.find_first_not_of('0');
    text = digit == std::string::npos ? "0" : text.substr(digit);
  }
  return text;
}

// A value at a fixed width: numbers right-justified with zeros, texts
// left-justified with blanks; false when it does not fit (a payee is cut).
bool fitted(std::string_view value, int width, bool number, bool mayCut, std::string* out) {
  // At width 5 the number 42 gives "00042" and the text 42 gives "42" and three blanks. On false
  // *out is left as it was.
  const std::size_t w = static_cast<std::size_t>(width);
  if (value.size() > w) {
    if (!mayCut) return false;
    value = value.substr(0, w);
  }
  // The value is no longer than w by now, so the unsigned subtraction cannot wrap.
  const std::string pad(w - value.size(), number ? '0' : ' ');
  *out = number ? pad + std::string(value) : std::string(value) + pad;
  return true;
}

struct Values {
  std::string account, number, date, amount, payee, code;
};

// Returns a reference into v, so v must outlive the use of the result.
const std::string& valueOf(const Values& v, PayColumn c) {
  switch (c) {
    case PayColumn::kAccount:
      return v.account;
    case PayColumn::kNumber:
      return v.number;
    case PayColumn::kDate:
      return v.date;
    case PayColumn::kAmount:
      return v.amount;
    case PayColumn::kPayee:
      return v.payee;
    case PayColumn::kCode:
      return v.code;
  }
  return v.code;
}

// The words for a column in the reason detail gives when a value does not fit.
std::string_view columnName(PayColumn c) {
  switch (c) {
    case PayColumn::kAccount:
      return "account number";
    case PayColumn::kNumber:
      return "check number";
    case PayColumn::kDate:
      return "date";
    case PayColumn::kAmount:
      return "amount";
    case PayColumn::kPayee:
      return "payee";
    case PayColumn::kCode:
      return "code";
  }
  return "";
}

bool detail(const PositivePaySettings& s, const Values& v, std::string* line,
            std::string* problem) {
  line->clear();
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    const PayColumnSpec& c = s.columns[i];
    const std::string& value = valueOf(v, c.column);
    // CSV ignores the widths and cuts nothing, so this branch cannot fail.
    if (!s.fixed) {
      if (i > 0) line->push_back(',');
      line->append(csvField(value));
      continue;
    }
    // Date and code count as texts here: they are filled with blanks, but like the numbers they
    // are refused when too long.
    const bool number = c.column == PayColumn::kAccount || c.column == PayColumn::kNumber ||
                        c.column == PayColumn::kAmount;
    std::string field;
    // Only a payee may be cut, since a shortened account, number or amount would be a different
    // value.
    if (!fitted(value, c.width, number, c.column == PayColumn::kPayee, &field)) {
      *problem = "check " + v.number + ": the " + std::string(columnName(c.column)) + " " + value +
                 " does not fit its " + std::to_string(c.width) + " columns";
      return false;
    }
    line->append(field);
  }
  line->append(kLineEnd);
  return true;
}

// The header or trailer record.
bool summary(const PositivePaySettings& s, char kind, std::string_view date, std::size_t count,
             Cents total, std::string* line, std::string* problem) {
  const std::string countText = std::to_string(count);
  const std::string totalText = amountText(s, total);
  if (!s.fixed) {
    *line = std::string(1, kind) + "," + csvField(s.account) + "," + std::string(date) + "," +
            countText + "," + totalText + std::string(kLineEnd);
    return true;
  }
  // The account takes the width it has in the detail records; if the columns list it more than
  // once, the last one counts.
  int accountWidth = kDefaultAccountWidth;
  for (const PayColumnSpec& c : s.columns) {
    if (c.column == PayColumn::kAccount) accountWidth = c.width;
  }
  std::string account, countField, totalField;
  // With a decimal point the point uses one of the total's 15 columns: 1234.56 becomes
  // 000000001234.56. The date is not fitted, so its length is whatever positivePayDate returns.
  if (!fitted(s.account, accountWidth, true, false, &account) ||
      !fitted(countText, kCountWidth, true, false, &countField) ||
      !fitted(totalText, kTotalWidth, true, false, &totalField)) {
    *problem = "the header or trailer does not fit its columns";
    return false;
  }
  *line = std::string(1, kind) + account + std::string(date) + countField + totalField +
          std::string(kLineEnd);
  return true;
}

}  // namespace

std::string positivePayDate(const PositivePaySettings& settings, std::string_view mmddyy) {
  // A text that is not six characters long, an empty one included, goes back unchanged. Six
  // characters are taken to be digits without a check.
  if (!settings.fullYear || mmddyy.size() != 6) return std::string(mmddyy);
  const int yy = (mmddyy[4] - '0') * 10 + (mmddyy[5] - '0');
  return std::to_string(fullYear(yy)) + std::string(mmddyy.substr(0, 4));
}

bool positivePayTotal(const std::vector<IssueRecord>& records, Cents* total,
                      std::string* problem) {
  // Void entries are added like issued ones, not subtracted, so the total matches the sum of the
  // detail amounts. *total is set only on success.
  Cents sum = 0;
  for (const IssueRecord& r : records) {
    const std::optional<Cents> amount = readCents(r.amount);
    if (!amount) {
      *problem = "check " + r.number + ": the amount " + r.amount + " is more than an amount holds";
      return false;
    }
    sum += *amount;  // both within the largest amount: no overflow
    // Checked after each addition, not once at the end, so that the next addition again starts
    // from a sum in range.
    if (!centsInRange(sum)) {
      *problem = "the total of the checks would pass the largest amount, " + centsToText(kMaxCents);
      return false;
    }
  }
  *total = sum;
  return true;
}

bool positivePayText(const PositivePaySettings& settings, const std::vector<IssueRecord>& records,
                     std::string_view fileDate, std::string* text, std::string* problem) {
  text->clear();
  Cents total = 0;
  if (!positivePayTotal(records, &total, problem)) return false;
  std::string body;
  for (const IssueRecord& r : records) {
    const Values v{settings.account,
                   r.number,
                   positivePayDate(settings, r.issueDate),
                   amountText(settings, textToCents(r.amount)),  // read above
                   r.payee,
                   r.kind == kVoidEntry ? settings.voidCode : settings.issueCode};
    std::string line;
    if (!detail(settings, v, &line, problem)) return false;
    body += line;
  }
  const std::string date = positivePayDate(settings, fileDate);
  std::string line;
  // The header can state count and total because both are known before it is written: each record
  // gives exactly one detail line. With no records, header and trailer carry zeros.
  if (settings.header) {
    if (!summary(settings, 'H', date, records.size(), total, &line, problem)) return false;
    text->append(line);
  }
  text->append(body);
  if (settings.trailer) {
    if (!summary(settings, 'T', date, records.size(), total, &line, problem)) return false;
    text->append(line);
  }
  return true;
}
