// The amount in words: the worked examples, the longest text, and every
// amount a check can carry read back from its words by a reader of its own.
#include "checkwrite/amount_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "records/numbers.h"

namespace {

// The amount as a check carries it: read from its two-decimal text.
double amountOf(std::int64_t cents) {
  return textToAmount(amountToText(static_cast<double>(cents) / 100.0, 2));
}

TEST(AmountInWords, WorkedExamples) {
  struct Case {
    const char* amount;
    const char* words;
  } cases[] = {
      {"1000.00", "ONE THOUSAND AND 00/100 DOLLARS"},
      {"1234.56", "ONE THOUSAND TWO HUNDRED THIRTY-FOUR AND 56/100 DOLLARS"},
      {"115.05", "ONE HUNDRED FIFTEEN AND 05/100 DOLLARS"},
      {"20.00", "TWENTY AND 00/100 DOLLARS"},
      {"21.00", "TWENTY-ONE AND 00/100 DOLLARS"},
      {"0.75", "AND 75/100 DOLLARS"},
      {"2500000.10", "TWO MILLION FIVE HUNDRED THOUSAND AND 10/100 DOLLARS"},
      {"100000.00", "ONE HUNDRED THOUSAND AND 00/100 DOLLARS"},
      {"21373373.00",
       "TWENTY-ONE MILLION THREE HUNDRED SEVENTY-THREE THOUSAND THREE HUNDRED SEVENTY-THREE "
       "AND 00/100 DOLLARS"},
      {"777777.77",
       "SEVEN HUNDRED SEVENTY-SEVEN THOUSAND SEVEN HUNDRED SEVENTY-SEVEN AND 77/100 DOLLARS"},
      {"0.01", "AND 01/100 DOLLARS"},
      {"0.00", "AND 00/100 DOLLARS"},
      {"19.99", "NINETEEN AND 99/100 DOLLARS"},
      {"90.29", "NINETY AND 29/100 DOLLARS"},
      {"1000000.00", "ONE MILLION AND 00/100 DOLLARS"},
      {"21474836.47",
       "TWENTY-ONE MILLION FOUR HUNDRED SEVENTY-FOUR THOUSAND EIGHT HUNDRED THIRTY-SIX "
       "AND 47/100 DOLLARS"},
  };
  for (const Case& c : cases) EXPECT_EQ(amountInWords(textToAmount(c.amount)), c.words) << c.amount;
}

TEST(AmountInWords, TheLongestText) {
  EXPECT_EQ(amountInWords(textToAmount("21373373.99")).size(),
            static_cast<std::size_t>(kLongestAmountInWords));
  EXPECT_EQ(amountInWords(textToAmount("777777.77")).size(), 83u);
}

// Reads words back into cents, independently of how they were made: the
// dollar words group by group, then "AND", the cents and "/100 DOLLARS".
// -1 when the text is not in that form.
std::int64_t centsOfWords(const std::string& words) {
  static const std::map<std::string, int> kValues = {
      {"ONE", 1},      {"TWO", 2},        {"THREE", 3},     {"FOUR", 4},      {"FIVE", 5},
      {"SIX", 6},      {"SEVEN", 7},      {"EIGHT", 8},     {"NINE", 9},      {"TEN", 10},
      {"ELEVEN", 11},  {"TWELVE", 12},    {"THIRTEEN", 13}, {"FOURTEEN", 14}, {"FIFTEEN", 15},
      {"SIXTEEN", 16}, {"SEVENTEEN", 17}, {"EIGHTEEN", 18}, {"NINETEEN", 19}, {"TWENTY", 20},
      {"THIRTY", 30},  {"FORTY", 40},     {"FIFTY", 50},    {"SIXTY", 60},    {"SEVENTY", 70},
      {"EIGHTY", 80},  {"NINETY", 90}};
  std::istringstream in(words);
  std::int64_t total = 0;
  std::int64_t group = 0;
  std::string word;
  while (in >> word) {
    if (word == "AND") break;
    if (word == "HUNDRED") {
      group *= 100;
    } else if (word == "THOUSAND" || word == "MILLION") {
      total += group * (word == "THOUSAND" ? 1000 : 1000000);
      group = 0;
    } else {
      const std::size_t dash = word.find('-');
      const std::string tens = word.substr(0, dash);
      if (!kValues.count(tens)) return -1;
      group += kValues.at(tens);
      if (dash != std::string::npos) {
        if (!kValues.count(word.substr(dash + 1))) return -1;
        group += kValues.at(word.substr(dash + 1));
      }
    }
  }
  std::string cents;
  if (word != "AND" || !(in >> cents) || cents.size() != 6 || cents.substr(2) != "/100") return -1;
  std::string dollarsWord;
  if (!(in >> dollarsWord) || dollarsWord != "DOLLARS" || (in >> word)) return -1;
  return (total + group) * 100 + std::stoi(cents.substr(0, 2));
}

// Every word is followed by exactly one blank: no double blank, no blank
// at either end.
bool spacedOnce(const std::string& words) {
  return words.find("  ") == std::string::npos && words.front() != ' ' && words.back() != ' ';
}

void expectReadsBack(std::int64_t cents) {
  const std::string words = amountInWords(amountOf(cents));
  ASSERT_EQ(centsOfWords(words), cents) << words;
  ASSERT_TRUE(spacedOnce(words)) << "\"" << words << "\"";
  ASSERT_LE(words.size(), static_cast<std::size_t>(kLongestAmountInWords)) << words;
}

// From one cent to the largest amount a check carries: every cent of the
// first two thousand dollars, every dollar around each scale boundary, and
// a fixed sample of the whole range.
TEST(AmountInWords, EveryAmountReadsBack) {
  constexpr std::int64_t kLargest = 2147483647;  // 21474836.47
  for (std::int64_t cents = 1; cents <= 200000; ++cents) expectReadsBack(cents);
  for (std::int64_t boundary : {1000LL, 100000LL, 1000000LL, 10000000LL, 21000000LL}) {
    for (std::int64_t dollars = boundary - 120; dollars <= boundary + 120; ++dollars) {
      for (std::int64_t c : {0, 1, 50, 99}) expectReadsBack(dollars * 100 + c);
    }
  }
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<std::int64_t> anyAmount(1, kLargest);
  for (int i = 0; i < 100000; ++i) expectReadsBack(anyAmount(random));
  for (std::int64_t cents = kLargest - 10000; cents <= kLargest; ++cents) expectReadsBack(cents);
}

}  // namespace
