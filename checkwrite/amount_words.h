// The amount of a check spelled out in capital English words, as banks
// expect on the check: the dollars in words, grouped by millions,
// thousands and hundreds, each scale word after the group it counts, every
// word followed by one blank; then "AND ", the two cents digits and
// "/100 DOLLARS". There is no comma and no "AND" inside the dollars, and an
// amount below one dollar gives only the cents part:
//
//   1234.56  ONE THOUSAND TWO HUNDRED THIRTY-FOUR AND 56/100 DOLLARS
//   0.75     AND 75/100 DOLLARS
#ifndef CHECKWRITE_AMOUNT_WORDS_H_
#define CHECKWRITE_AMOUNT_WORDS_H_

#include <string>

// The longest text amountInWords gives: 21373373 dollars and any cents.
inline constexpr int kLongestAmountInWords = 102;

// The amount in words. Requires an amount that is not negative and was
// read from a two-decimal amount text (all its digits together fit a
// signed 32-bit integer, so it is at most 21474836.47).
std::string amountInWords(double amount);

#endif  // CHECKWRITE_AMOUNT_WORDS_H_
