// The owner withdrawal's amount: what is offered from cash, reserve and
// share, and what an answer to the amount question takes.
#include "checkwrite/owner_check.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnerWithdrawal, OfferedShareOfTheCashAboveTheReserve) {
  struct Case {
    double cash;
    double reserve;
    double share;
    const char* offered;  // empty: nothing offered
  } cases[] = {
      {10000.00, 2000.00, 50, "4000.00"},
      {10000.00, 2000.00, 100, "8000.00"},
      {10000.00, 2000.00, 33.33, "2666.40"},
      {10000.00, 0, 25, "2500.00"},
      {2000.01, 2000.00, 100, "0.01"},
      {2000.00, 2000.00, 50, ""},  // nothing above the reserve
      {1500.00, 2000.00, 50, ""},  // cash below the reserve
      {-300.00, 0, 100, ""},
      {10000.00, 2000.00, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ownerWithdrawalDefault(c.cash, c.reserve, c.share), c.offered)
        << c.cash << " - " << c.reserve << " at " << c.share << "%";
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
