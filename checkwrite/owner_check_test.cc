// The owner withdrawal's amount: what is offered from cash, reserve and
// share, and what an answer to the amount question takes.
#include "checkwrite/owner_check.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnerWithdrawal, OfferedShareOfTheCashAboveTheReserve) {
  struct Case {
    Cents cash;
    Cents reserve;
    double share;
    const char* offered;  // empty: nothing offered
  } cases[] = {
      {1000000, 200000, 50, "4000.00"},
      {1000000, 200000, 100, "8000.00"},
      {1000000, 200000, 33.33, "2666.40"},
      {1000000, 0, 25, "2500.00"},
      {200001, 200000, 100, "0.01"},
      // Half of 1.15 is 0.575, a half cent up; 1.15 as a double is a hair
      // below it, which gave 0.57.
      {115, 0, 50, "0.58"},
      {kMaxCents, 1, 100, "9999999999999.98"},
      {200000, 200000, 50, ""},  // nothing above the reserve
      {150000, 200000, 50, ""},  // cash below the reserve
      {-30000, 0, 100, ""},
      {1000000, 200000, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ownerWithdrawalDefault(c.cash, c.reserve, c.share), c.offered)
        << c.cash << " - " << c.reserve << " cents at " << c.share << "%";
  }
}

TEST(OwnerWithdrawal, AnAmountTypedOrTheOneOffered) {
  struct Case {
    const char* typed;
    const char* offered;
    const char* taken;
  } cases[] = {
      {"", "4000.00", "4000.00"},
      {"0", "4000.00", "4000.00"},
      {".", "4000.00", "4000.00"},
      {"-50", "4000.00", "4000.00"},
      {"1500", "4000.00", "1500.00"},
      {"0.01", "4000.00", "0.01"},
      {"12.5", "4000.00", "12.50"},
      {"9000", "4000.00", "9000.00"},
      // Nothing offered: only an amount typed, never a negative one.
      {"", "", ""},
      {"0", "", ""},
      {"-50", "", ""},
      {"200", "", "200.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ownerWithdrawalAmount(c.typed, c.offered), c.taken)
        << "typed \"" << c.typed << "\", offered \"" << c.offered << "\"";
  }
}

}  // namespace
