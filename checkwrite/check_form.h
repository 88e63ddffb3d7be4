// The check forms: where the amount, the amount in words, the date, the
// check number, the payee and the distribution stub of a check are printed.
//
// The form type comes from the system setting "CHECKTYPE":
//
//   setting          form  sections in printing order
//   "9025", "9022"   T     body T, then stub B
//   "9020"           C     stub A, then body C
//   "9029"           X     stub A, then body X
//   any other value  B     stub B, then body T
//
// Every section is 21 lines, so a check takes 42. Columns count from 0;
// templates are filled by formatTemplateLine ("A" text, "D" date, "$"
// money with 2 decimals).
//
// Stub A (forms C and X)
//   1        80 times "X"
//   2        "Ledger Account                 Description             Property        Amount"
//   3..2+n   per line: account, account name, description, property, amount (13)
//   17       current date, check number, line total (13)
// Body C
//   7        amount in words at column 11
//   9        current date at 39, check number at 51, check amount (14) at 66
//   10..12   payee name, address, city line at column 11
// Body X
//   7        current date at 43, check number at 54, check amount (14) at 66
//   9        amount in words at column 11
//   11..13   payee name, address, city line at column 11
// Body T (forms T and B)
//   1        check number at column 68
//   4        amount in words at column 6
//   6        an empty text at 10, current date at 49, check amount (14) at 60
//   9..11    payee name, address, city line at column 10
// Stub B (forms T and B)
//   1        "Ledger Account                     Amount      Description             Property"
//   2..1+n   per line: account, account name, amount (13), description, property
//   2+n      the rule under the amounts, 3+n "Check Amount  --->" and the line total (13)
// All other lines are empty. The city line is city and state, a blank and
// the zip code.
//
// The amount in words fills 67 columns on bodies C and X and 72 on body T.
// A longer text is never cut, since a check whose amount in words is cut is
// no valid check: it breaks at the last blank that fits and goes on at the
// same column on the line below, which is empty on every body.
#ifndef CHECKWRITE_CHECK_FORM_H_
#define CHECKWRITE_CHECK_FORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "disburse/check_record.h"

enum class CheckFormType : char { kT = 'T', kC = 'C', kX = 'X', kB = 'B' };

inline constexpr int kSectionLines = 21;
inline constexpr int kCheckFormLines = 2 * kSectionLines;

// The form type of a "CHECKTYPE" value.
CheckFormType checkFormType(std::string_view setting);

// Everything a check form shows of one check, as text.
struct CheckFace {
  std::string number;
  std::string amount;  // two-decimal money text
  std::string words;   // the amount in words
  std::string date;    // MMDDYY, the date printed on the check
  std::string payeeName;
  std::string payeeAddress;
  std::string cityLine;  // city and state, a blank, the zip code
  std::vector<DistributionLine> lines;
  std::string lineTotal;  // the sum of the line amounts, two-decimal text
};

// The check in the working copy (field table and line table) as printed
// today: fields 1, 3 and 9 to 12, its lines and the current date.
CheckFace faceOfWorkingCopy();

// The 42 lines of the check on the form, in printing order; each section's
// 21 lines are sections[0] and sections[1] of checkSections.
std::vector<std::string> checkFormLines(CheckFormType form, const CheckFace& face);

// The two sections of the form in printing order, and which of them is the
// stub (0 or 1): the PDF puts a second copy of the stub on its page.
struct CheckSections {
  std::vector<std::string> section[2];
  int stub = 0;
};
CheckSections checkSections(CheckFormType form, const CheckFace& face);

// The amount in words as the lines of a field of `width` columns: the whole
// text, or (when it is longer) the words up to the last blank that fits
// and the rest. A word longer than the field is cut only when it alone
// exceeds it, which no amount in words does.
std::vector<std::string> wordLines(std::string_view words, int width);

#endif  // CHECKWRITE_CHECK_FORM_H_
