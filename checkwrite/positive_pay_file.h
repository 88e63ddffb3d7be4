// The positive-pay file: one detail record per check the bank is told
// about, issued or void, in the layout of the settings, with an optional
// header and trailer that carry the count of the records and the total of
// their amounts.
//
//   detail    the columns of PPCOLUMNS: ACCOUNT the bank account number,
//             NUMBER the check number, DATE its issue date (a void keeps
//             the date the check was issued), AMOUNT, PAYEE, CODE PPISSUE
//             or PPVOID
//   header    "H", the account, the file's date, the count, the total
//   trailer   "T" and the same
//
// CSV: the fields separated by commas, a field holding a comma, a quote,
// CR or LF between quotes with its quotes doubled (RFC 4180). FIXED: the
// columns at their widths; header and trailer as "H" or "T", the account
// at its column's width (15 without one), the date, the count in 8 and the
// total in 15 columns, right-justified with zeros. Every record ends in
// CR LF.
#ifndef CHECKWRITE_POSITIVE_PAY_FILE_H_
#define CHECKWRITE_POSITIVE_PAY_FILE_H_

#include <string>
#include <string_view>
#include <vector>

#include "disburse/issue_register.h"
#include "records/numbers.h"
#include "records/positive_pay_settings.h"

// The total of the records' amounts, added in cents. False, with the
// reason, when an amount does not read (more than an amount holds; the
// reason names the check) or the total would pass the largest amount.
bool positivePayTotal(const std::vector<IssueRecord>& records, Cents* total, std::string* problem);

// The file's text for the records (register entries, in order) written on
// `fileDate` (MMDDYY). False, with the reason naming the check, when a
// value does not fit its fixed column, or as positivePayTotal.
bool positivePayText(const PositivePaySettings& settings, const std::vector<IssueRecord>& records,
                     std::string_view fileDate, std::string* text, std::string* problem);

// The date in the file's form: MMDDYY as it is, or YYYYMMDD.
std::string positivePayDate(const PositivePaySettings& settings, std::string_view mmddyy);

#endif  // CHECKWRITE_POSITIVE_PAY_FILE_H_
