// The wording rule: members and fees for a condominium group, tenants and
// rent for every other property type.
#include "receipts/wording.h"

#include <gtest/gtest.h>

namespace {

// One member case stands against three tenant cases. The menu item alone shows which of the two
// wording tables was picked, so the other texts are not compared.
TEST(Wording, OnlyCondominiumsHaveMembers) {
  struct Case {
    PropertyType type;
    const char* party;
    const char* charge;
    const char* menuItem;
  };
  const Case cases[] = {
      {PropertyType::kCondominium, "Member", "Fees", "Enter Member Receipts"},
      {PropertyType::kResidential, "Tenant", "Rent", "Enter Tenant Receipts"},
      {PropertyType::kMiniStorage, "Tenant", "Rent", "Enter Tenant Receipts"},
      {PropertyType::kCommercial, "Tenant", "Rent", "Enter Tenant Receipts"},
  };
  for (const Case& c : cases) {
    // Names the property type in a failure message, since all cases share the same checks.
    SCOPED_TRACE(propertyTypeName(c.type));
    EXPECT_EQ(partyWord(c.type).party, c.party);
    EXPECT_EQ(partyWord(c.type).charge, c.charge);
    EXPECT_EQ(receiptWording(c.type).enterReceiptsItem, c.menuItem);
  }
}

TEST(Wording, FollowsTheRunsPropertyType) {
  // gChain is shared by the whole test program, so its type is put back at the end; EXPECT rather
  // than ASSERT lets a failed check still reach that line.
  const PropertyType saved = gChain.propertyType;
  gChain.propertyType = PropertyType::kCondominium;
  EXPECT_EQ(partyWord().party, "Member");
  EXPECT_EQ(receiptWording().baseChargeLabel, "Base Fee:");
  // The second switch shows that the wording is not remembered from the first call.
  gChain.propertyType = PropertyType::kCommercial;
  EXPECT_EQ(partyWord().party, "Tenant");
  EXPECT_EQ(receiptWording().baseChargeLabel, "Base Rent:");
  gChain.propertyType = saved;
}

}  // namespace
