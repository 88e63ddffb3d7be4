#include "checkwrite/amount_words.h"

#include <cstdio>
#include <string_view>

#include "records/numbers.h"

namespace {

constexpr std::string_view kOnes[] = {
    "",         "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",     "SIX",
    "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",   "THIRTEEN",
    "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN",
};
constexpr std::string_view kTens[] = {
    "", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY",
};

struct Scale {
  double size;
  std::string_view word;
};
constexpr Scale kScales[] = {
    {1000000, "MILLION "},
    {1000, "THOUSAND "},
    {100, "HUNDRED "},
};

// The whole quotient of v / d: the quotient written with 8 decimals and cut
// at the point. A quotient within 0.000000005 below a whole number so
// counts as that number, which absorbs the small errors that amounts with
// cents carry as doubles.
int wholeQuotient(double v, double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.8f", v / d);
  return static_cast<int>(textToLong(text));
}

void appendBelowHundred(double v, std::string& out) {
  if (v >= 20) {
    const int tens = wholeQuotient(v, 10);
    out.append(kTens[tens]);
    const int ones = wholeQuotient(v - tens * 10, 1);
    if (ones > 0) {
      out.push_back('-');
      out.append(kOnes[ones]);
    }
    out.push_back(' ');
  } else if (v >= 1) {
    out.append(kOnes[static_cast<int>(v)]);
    out.push_back(' ');
  }
  // Below one dollar: the cents are never spelled out.
}

// The words of v: each scale's group in words followed by its scale word,
// then the words of what is left below one hundred. A group is at most 999,
// so it is spelled by the same routine.
void appendWords(double v, std::string& out) {
  for (const Scale& scale : kScales) {
    const int group = wholeQuotient(v, scale.size);
    if (group <= 0) continue;
    appendWords(group, out);
    out.append(scale.word);
    v -= group * scale.size;
  }
  appendBelowHundred(v, out);
}

}  // namespace

std::string amountInWords(double amount) {
  std::string words;
  words.reserve(kLongestAmountInWords);
  appendWords(amount, words);
  words.append("AND ");
  const std::string cents = amountToText(amount, 2);
  words.append(cents.substr(cents.size() - 2));
  words.append("/100 DOLLARS");
  return words;
}
