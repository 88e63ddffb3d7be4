/*
 * Table-driven checks of the amount and date converters and of DescriptionReader's error
 * reporting. Each table row holds a piece of JSON source that is parsed and handed to the code
 * under test, with a null expectation marking input that must be refused, or, in the last table,
 * input that must be taken. The reader tests compare the whole problem text, so a change of
 * wording or of place formatting breaks them.
 */
#include "tools/suite/description_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(AmountFromJson, WritesTwoDecimalTextTheRecordParserReadsBackExactly) {
  struct Case {
    const char* json;
    const char* text;  // nullptr: refused
    // Compared only for refused rows; a taken row leaves it empty and unchecked.
    const char* why;
  };
  // Escaped quotes make a row a JSON string, bare digits a JSON number, so both input paths are
  // covered. Commas must group by threes: "1,250.00" is taken, "1,25" is not. At the upper limit
  // 9999999999999.99 still passes, while one cent more is refused as too large.
  const Case cases[] = {
      {"1000", "1000.00", ""},
      {"44911.21", "44911.21", ""},
      {"0.30000000000000004", "0.30", ""},  // binary noise below a cent is not a decimal
      {"-275.5", "-275.50", ""},
      {"-0.0", "0.00", ""},
      {"\"1,250.00\"", "1250.00", ""},
      {"\"$50\"", "50.00", ""},
      {"\"-$1,234,567.8\"", "-1234567.80", ""},
      {"\".5\"", "0.50", ""},
      {"\"0\"", "0.00", ""},
      {"21474836.47", "21474836.47", ""},
      {"\"-21474836.47\"", "-21474836.47", ""},
      {"21474836.48", "21474836.48", ""},  // past 32 bits of cents: still exact
      {"99999999999.99", "99999999999.99", ""},
      {"\"9,999,999,999,999.99\"", "9999999999999.99", ""},
      {"9999999999999.99", "9999999999999.99", ""},
      {"\"10000000000000.00\"", nullptr, "too large (at most 9999999999999.99)"},
      {"10000000000000", nullptr, "too large (at most 9999999999999.99)"},
      {"\"99999999999999999999\"", nullptr, "too large (at most 9999999999999.99)"},
      {"1e300", nullptr, "too large (at most 9999999999999.99)"},
      {"12.345", nullptr, "more than two decimals"},
      {"\"12.345\"", nullptr, "more than two decimals"},
      {"\"1,25\"", nullptr, "not an amount"},
      {"\"12,34.00\"", nullptr, "not an amount"},
      {"\"1 000\"", nullptr, "not an amount"},
      {"\"12.\"", nullptr, "not an amount"},
      {"\"12.abc\"", nullptr, "not an amount"},
      {"\"\"", nullptr, "not an amount"},
      {"\"-\"", nullptr, "not an amount"},
      {"\"abc\"", nullptr, "not an amount"},
      {"true", nullptr, "not an amount"},
      {"[1]", nullptr, "not an amount"},
  };
  for (const Case& c : cases) {
    std::string text;
    std::string why;
    bool taken = amountFromJson(Json::parse(c.json), text, why);
    if (c.text != nullptr) {
      EXPECT_TRUE(taken) << c.json << ": " << why;
      EXPECT_EQ(text, c.text) << c.json;
    } else {
      EXPECT_FALSE(taken) << c.json << " gave " << text;
      // The exact reason matters here: 12.345 must be reported for its decimals, not as "not an
      // amount".
      EXPECT_EQ(why, c.why) << c.json;
    }
  }
}

TEST(DateFromJson, TakesBothFormsOfRealDatesOnly) {
  struct Case {
    const char* json;
    const char* date;  // nullptr: refused
  };
  // The leap day separates the calendar check from a plain range check: 02/29/24 exists, 02/29/23
  // does not. The bare 61595 is a JSON number, which cannot carry the leading zero of 061595.
  const Case cases[] = {
      {"\"06/15/95\"", "061595"}, {"\"061595\"", "061595"}, {"\"02/29/24\"", "022924"},
      {"\"02/29/23\"", nullptr},  {"\"13/01/95\"", nullptr}, {"\"00/10/95\"", nullptr},
      {"\"6/15/95\"", nullptr},   {"\"06-15-95\"", nullptr}, {"\"0615\"", nullptr},
      {"\"06/15/1995\"", nullptr}, {"61595", nullptr},
  };
  for (const Case& c : cases) {
    std::string date;
    std::string why;
    bool taken = dateFromJson(Json::parse(c.json), date, why);
    if (c.date != nullptr) {
      EXPECT_TRUE(taken) << c.json;
      EXPECT_EQ(date, c.date) << c.json;
    } else {
      EXPECT_FALSE(taken) << c.json << " gave " << date;
      EXPECT_EQ(why, "not a date (MM/DD/YY or MMDDYY)") << c.json;
    }
  }
}

TEST(DescriptionReader, NamesThePlaceOfTheFirstProblemOnly) {
  DescriptionReader reader;
  Json tenant = Json::parse(R"({"name": "SMITH, JOHN", "balance": "abc", "rent": "x"})");
  {
    // Declaration order gives the order of the places in the message, and the destructors leave
    // them in reverse at the closing brace.
    DescriptionPlace group(reader, "group a");
    DescriptionPlace entry(reader, "tenant 3 (SMITH, JOHN)");
    // This good read has to come before the bad one, since reads after a problem return nothing.
    EXPECT_EQ(reader.text(tenant, "name", 30), "SMITH, JOHN");
    EXPECT_FALSE(reader.amount(tenant, "balance"));
    EXPECT_FALSE(reader.amount(tenant, "rent"));  // not recorded: one problem is enough
  }
  // Both places have been left by now, so the expected text also shows that the message keeps the
  // place where the problem arose.
  reader.fail("later");
  EXPECT_EQ(reader.problem(),
            "group a: tenant 3 (SMITH, JOHN): field \"balance\": not an amount");
}

TEST(DescriptionReader, RefusesTextsTheScreensCannotShow) {
  struct Case {
    const char* json;
    const char* problem;  // nullptr: taken
  };
  // In these raw strings \t reaches the JSON parser as an escape and becomes a real tab. "ELEVEN
  // CHAR" has 11 characters, one over the limit of 10 passed below.
  const Case cases[] = {
      {R"({"v": "MAPLE"})", nullptr},
      {R"({"v": "60681"})", nullptr},
      {R"({"v": 12345})", "field \"v\": not a text (write it in quotes: \"12345\")"},
      {R"({"v": 1.5})", "field \"v\": not a text (write it in quotes: \"1.5\")"},
      {R"({"v": true})", "field \"v\": not a text"},
      {R"({"v": "ÜBER"})", "field \"v\": only printable ASCII characters are allowed"},
      {R"({"v": "A\tB"})", "field \"v\": only printable ASCII characters are allowed"},
      {R"({"v": "ELEVEN CHAR"})", "field \"v\": longer than 10 characters"},
      {R"({"v": " MAPLE"})", "field \"v\": must not begin or end with a blank"},
      {R"({"v": ""})", "field \"v\": must not be empty"},
  };
  for (const Case& c : cases) {
    // A new reader for each row, because the first problem would otherwise stick and hide later
    // ones.
    DescriptionReader reader;
    reader.keyText(Json::parse(c.json), "v", 10);
    EXPECT_EQ(reader.problem(), c.problem == nullptr ? "" : c.problem) << c.json;
  }
}

}  // namespace
