/*
 * Lays out one check as two 21-line sections of text. The data runs one way: faceOfWorkingCopy
 * reads the shared field table, line table and current date into a CheckFace, and checkSections
 * has a body and a stub function each fill a Section from that face alone. The check number, payee
 * and lines must therefore be in the working copy before the face is taken. Body T serves forms T
 * and B, and stub A serves C and X, so a change to either moves the print of two forms.
 */
#include "checkwrite/check_form.h"

#include <string>

#include "checkwrite/amount_words.h"
#include "console/report.h"
#include "disburse/run_state.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"

namespace {

// The lines of the sections, as the form prints them (check_form.h).
constexpr std::string_view kStubALineHeading =
    "Ledger Account                 Description             Property        Amount";
constexpr std::string_view kStubALine =
    "@       @                      @                       @           @    ";
constexpr std::string_view kStubATotals =
    "@         @                                                          @";
constexpr std::string_view kBodyCWords = "           @";
constexpr std::string_view kBodyCAmount =
    "                                       @           @              @";
constexpr std::string_view kBodyXAmount =
    "                                           @          @           @";
constexpr std::string_view kBodyTNumber =
    "                                                                    @";
constexpr std::string_view kBodyTWords = "      @";
// The fields fill the placeholders in order, so the one at column 10 needs its own value, an empty
// text, or the date would land there instead of at column 49.
constexpr std::string_view kBodyTAmount =
    "          @                                      @          @";
constexpr std::string_view kBodyTPayee = "          @";
constexpr std::string_view kStubBLineHeading =
    "Ledger Account                     Amount      Description             Property";
constexpr std::string_view kStubBLine =
    "@       @                   @                  @                       @";
constexpr std::string_view kStubBRule = "                               ----------";
constexpr std::string_view kStubBTotal = "        Check Amount  --->  @";
// Bodies C and X write the amount in words and the payee with this template.
constexpr std::string_view kBodyCXText = kBodyCWords;

constexpr int kStubARuleWidth = 80;
constexpr std::int16_t kStubAmountWidth = 13;
constexpr std::int16_t kCheckAmountWidth = 14;
constexpr std::int16_t kDecimals = 2;
// An "A" field at the end of a template runs to the end of the line less
// one column: from column 11 on bodies C and X, from column 6 on body T.
constexpr int kBodyCXWordsWidth = kReportWidth - 11 - 1;
constexpr int kBodyTWordsWidth = kReportWidth - 6 - 1;

FieldSpec text(std::string_view value) { return {'A', std::string(value), 0, 0}; }
FieldSpec date(std::string_view value) { return {'D', std::string(value), 0, 0}; }
FieldSpec money(std::string_view value, std::int16_t width) {
  return {'$', std::string(value), width, kDecimals};
}

// One section: 21 lines, numbered from 1, empty until set.
class Section {
 public:
  Section() : lines_(kSectionLines) {}
  // Lines outside 1 to 21 are not on the form: a check has at most nine
  // distribution lines, which always fit.
  void set(int n, std::string line) {
    if (n >= 1 && n <= kSectionLines) lines_[static_cast<std::size_t>(n - 1)] = std::move(line);
  }
  void fill(int n, std::string_view templ, const std::vector<FieldSpec>& fields) {
    std::string line;
    formatTemplateLine(templ, line, fields);
    set(n, std::move(line));
  }
  // The amount in words from line n on, continued on line n + 1 when it
  // does not fit the field.
  void words(int n, std::string_view templ, int width, std::string_view words) {
    // Each further part takes the next line with the same template, so it starts at the same
    // column. A caller has to leave line n + 1 free: body C has words on 7 and its amount on 9,
    // body X has 9 and 11, body T has 4 and 6.
    for (const std::string& part : wordLines(words, width)) fill(n++, templ, {text(part)});
  }
  void payee(int first, std::string_view templ, const CheckFace& face) {
    fill(first, templ, {text(face.payeeName)});
    fill(first + 1, templ, {text(face.payeeAddress)});
    fill(first + 2, templ, {text(face.cityLine)});
  }
  // Moves the lines out, so it must be the last call on a section.
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

std::vector<std::string> stubA(const CheckFace& face) {
  Section s;
  s.set(1, std::string(kStubARuleWidth, 'X'));
  s.set(2, std::string(kStubALineHeading));
  int n = 3;
  for (const DistributionLine& line : face.lines) {
    s.fill(n++, kStubALine,
           {text(line.account), text(line.accountName), text(line.description), text(line.property),
            money(line.amount, kStubAmountWidth)});
  }
  s.fill(17, kStubATotals,
         {date(face.date), text(face.number), money(face.lineTotal, kStubAmountWidth)});
  return s.take();
}

std::vector<std::string> bodyC(const CheckFace& face) {
  Section s;
  s.words(7, kBodyCWords, kBodyCXWordsWidth, face.words);
  s.fill(9, kBodyCAmount,
         {date(face.date), text(face.number), money(face.amount, kCheckAmountWidth)});
  s.payee(10, kBodyCXText, face);
  return s.take();
}

std::vector<std::string> bodyX(const CheckFace& face) {
  Section s;
  s.fill(7, kBodyXAmount,
         {date(face.date), text(face.number), money(face.amount, kCheckAmountWidth)});
  s.words(9, kBodyCXText, kBodyCXWordsWidth, face.words);
  s.payee(11, kBodyCXText, face);
  return s.take();
}

std::vector<std::string> bodyT(const CheckFace& face) {
  Section s;
  s.fill(1, kBodyTNumber, {text(face.number)});
  s.words(4, kBodyTWords, kBodyTWordsWidth, face.words);
  s.fill(6, kBodyTAmount, {text(""), date(face.date), money(face.amount, kCheckAmountWidth)});
  s.payee(9, kBodyTPayee, face);
  return s.take();
}

// The rule and the total follow directly after the last distribution line: with one line they
// stand on 3 and 4, with nine on 11 and 12. The amount comes third here, not last as on stub A,
// because the values must follow the order of the template.
std::vector<std::string> stubB(const CheckFace& face) {
  Section s;
  s.set(1, std::string(kStubBLineHeading));
  int n = 2;
  for (const DistributionLine& line : face.lines) {
    s.fill(n++, kStubBLine,
           {text(line.account), text(line.accountName), money(line.amount, kStubAmountWidth),
            text(line.description), text(line.property)});
  }
  s.set(n++, std::string(kStubBRule));
  s.fill(n, kStubBTotal, {money(face.lineTotal, kStubAmountWidth)});
  return s.take();
}

}  // namespace

// The whole setting has to match, so an empty value, "902" or "90200" gives form B.
CheckFormType checkFormType(std::string_view setting) {
  if (setting == "9025" || setting == "9022") return CheckFormType::kT;
  if (setting == "9020") return CheckFormType::kC;
  if (setting == "9029") return CheckFormType::kX;
  return CheckFormType::kB;
}

// The face holds its own copies, so loading another check into the working copy afterwards does
// not change it.
CheckFace faceOfWorkingCopy() {
  CheckFace face;
  face.number = gFields.text(kCheckNumber);
  face.amount = gFields.text(kCheckAmount);
  // Made from the same text as the figures, so the words and the digits on the check agree.
  face.words = amountInWords(textToAmount(face.amount));
  face.date = gChain.currentDate;
  face.payeeName = gFields.text(kCheckPayeeName);
  face.payeeAddress = gFields.text(kCheckPayeeAddress);
  face.cityLine =
      std::string(gFields.text(kCheckCityState)) + " " + std::string(gFields.text(kCheckZip));
  // The line table counts from 1, so its entry 0 is not read.
  for (int n = 1; n <= gLines.count && n <= kMaxCheckLines; ++n)
    face.lines.push_back(gLines.line[n]);
  face.lineTotal = lineTotal(gLines.count);
  return face;
}

CheckSections checkSections(CheckFormType form, const CheckFace& face) {
  CheckSections s;
  switch (form) {
    case CheckFormType::kT:
      s.section[0] = bodyT(face);
      s.section[1] = stubB(face);
      // The stub index has to follow the order of the sections. Only form T prints its body first;
      // the other forms keep the default of 0.
      s.stub = 1;
      break;
    case CheckFormType::kC:
      s.section[0] = stubA(face);
      s.section[1] = bodyC(face);
      break;
    case CheckFormType::kX:
      s.section[0] = stubA(face);
      s.section[1] = bodyX(face);
      break;
    case CheckFormType::kB:
      s.section[0] = stubB(face);
      s.section[1] = bodyT(face);
      break;
  }
  return s;
}

std::vector<std::string> checkFormLines(CheckFormType form, const CheckFace& face) {
  CheckSections s = checkSections(form, face);
  std::vector<std::string> lines = std::move(s.section[0]);
  lines.insert(lines.end(), s.section[1].begin(), s.section[1].end());
  return lines;
}

// The width must be at least 1, since at 0 a cut could remove nothing and the loop would not end.
// An empty text still gives one empty line. The 83 characters for 777777.77 break before "AND" at
// width 67, and after it at width 72.
std::vector<std::string> wordLines(std::string_view words, int width) {
  std::vector<std::string> lines;
  const std::size_t room = static_cast<std::size_t>(width);
  while (words.size() > room) {
    // The search includes position room itself: a blank there means that the words before it fill
    // the field exactly, as "ONE TWO" does at width 7.
    std::size_t cut = words.rfind(' ', room);
    if (cut == std::string_view::npos || cut == 0) cut = room;  // one word wider than the field
    lines.emplace_back(words.substr(0, cut));
    // The blank at the cut is still in front of the rest and is dropped next; otherwise the
    // continuation would start one column too far right.
    words.remove_prefix(cut);
    while (!words.empty() && words.front() == ' ') words.remove_prefix(1);
  }
  lines.emplace_back(words);
  return lines;
}
