/*
 * Checks csvField on plain, comma, quote and line-break texts; an empty text must come back
 * without quotes.
 */
#include "records/csv.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvField, QuotesOnlyWhatMustBe) {
  EXPECT_EQ(csvField("PLAIN TEXT"), "PLAIN TEXT");
  EXPECT_EQ(csvField("A,B"), "\"A,B\"");
  EXPECT_EQ(csvField("SAY \"HI\""), "\"SAY \"\"HI\"\"\"");
  EXPECT_EQ(csvField("TWO\r\nLINES"), "\"TWO\r\nLINES\"");
  EXPECT_EQ(csvField(""), "");
}

}  // namespace
