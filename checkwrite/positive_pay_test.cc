// The positive-pay file's layouts: CSV with its quoting, fixed columns,
// the date and amount forms, header and trailer, values that do not fit;
// and the settings that choose them, with their refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "checkwrite/positive_pay_file.h"
#include "records/positive_pay_settings.h"

namespace {

using Values = std::map<std::string, std::string>;

// The settings made of the values; the problem when they will not do.
bool settingsFrom(const Values& values, PositivePaySettings* s, std::string* problem) {
  // The lookup goes in as a function, so a case runs on a plain map, with no system file behind
  // it.
  return positivePaySettingsFrom(
      [&values](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        // A name the map lacks comes back as no value rather than as empty text; this is how a
        // case leaves a setting to its default.
        if (it == values.end()) return std::nullopt;
        return it->second;
      },
      s, problem);
}

// For settings expected to be accepted. EXPECT_TRUE is used because gtest's ASSERT macros cannot
// stand in a function that returns a value; after a failure the caller goes on with whatever was
// filled in.
PositivePaySettings settingsOf(const Values& values) {
  PositivePaySettings s;
  std::string problem;
  EXPECT_TRUE(settingsFrom(values, &s, &problem)) << problem;
  return s;
}

// The counterpart of settingsOf: settings that are accepted fail the test here, before the caller
// compares the text.
std::string problemOf(const Values& values) {
  PositivePaySettings s;
  std::string problem;
  EXPECT_FALSE(settingsFrom(values, &s, &problem));
  return problem;
}

// Each record brings an edge case: 2001 has a comma and quotes in its payee and a date in the next
// year, 1990 is a void of less than a dollar. 1990 stands last although its number is the lowest,
// so the expected texts also show that the order given is kept. The three amounts add up to
// 1241.61, the void included.
const std::vector<IssueRecord> kRecords = {
    {kIssuedEntry, "2000", "122226", "1234.56", "ACME SUPPLY CO", "", "", 1},
    {kIssuedEntry, "2001", "010527", "7.00", "SMITH, \"JR\" & SONS", "", "", 2},
    {kVoidEntry, "1990", "121726", "0.05", "CITY WATER DEPT", "122926", "", 3},
};

// The day is fixed at 122926; in the expected texts it shows in the header and trailer lines,
// while the check lines carry the third value of their record.
std::string textOf(const Values& values, const std::vector<IssueRecord>& records = kRecords) {
  std::string text, problem;
  EXPECT_TRUE(positivePayText(settingsOf(values), records, "122926", &text, &problem)) << problem;
  return text;
}

// The same three records go through each group of settings, and the whole text is compared, line
// ends included. In cents 0.05 becomes 5 without leading zeros in CSV, but fills its ten columns
// as 0000000.05 in FIXED. The payee's quotes are doubled in CSV only.
TEST(PositivePayFile, Layouts) {
  struct Case {
    const char* name;
    Values settings;
    const char* text;
  } cases[] = {
      {"CSV by default",
       {{"PPACCOUNT", "000123456789"}},
       "000123456789,2000,122226,1234.56,ACME SUPPLY CO,I\r\n"
       "000123456789,2001,010527,7.00,\"SMITH, \"\"JR\"\" & SONS\",I\r\n"
       "000123456789,1990,121726,0.05,CITY WATER DEPT,V\r\n"},
      {"columns, full years, cents and codes of the bank's",
       {{"PPACCOUNT", "42"},
        {"PPCOLUMNS", "code, number,amount,date"},
        {"PPDATE", "yyyymmdd"},
        {"PPAMOUNT", "CENTS"},
        {"PPISSUE", "320"},
        {"PPVOID", "370"}},
       "320,2000,123456,20261222\r\n"
       "320,2001,700,20270105\r\n"
       "370,1990,5,20261217\r\n"},
      {"header and trailer with count and total",
       {{"PPACCOUNT", "42"}, {"PPCOLUMNS", "NUMBER,AMOUNT"}, {"PPHEADER", "Y"}, {"PPTRAILER", "Y"}},
       "H,42,122926,3,1241.61\r\n"
       "2000,1234.56\r\n"
       "2001,7.00\r\n"
       "1990,0.05\r\n"
       "T,42,122926,3,1241.61\r\n"},
      {"fixed columns",
       {{"PPACCOUNT", "000123456789"},
        {"PPFORMAT", "FIXED"},
        {"PPCOLUMNS", "ACCOUNT:14,NUMBER,DATE,AMOUNT:10,PAYEE:12,CODE"},
        {"PPTRAILER", "Y"}},
       // account 14, number 10, date 6, amount 10, payee cut to 12, code
       "00000123456789"
       "0000002000"
       "122226"
       "0001234.56"
       "ACME SUPPLY "
       "I\r\n"
       "00000123456789"
       "0000002001"
       "010527"
       "0000007.00"
       "SMITH, \"JR\" "
       "I\r\n"
       "00000123456789"
       "0000001990"
       "121726"
       "0000000.05"
       "CITY WATER D"
       "V\r\n"
       // "T", account 14, date, count 8, total 15
       "T"
       "00000123456789"
       "122926"
       "00000003"
       "000000001241.61"
       "\r\n"},
  };
  for (const Case& c : cases) {
    // Names the case in failures raised inside textOf as well as in the comparison below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textOf(c.settings), c.text);
  }
}

// A check number, account or amount that does not fit its fixed column is
// refused with the check named, never cut; the payee is cut.
TEST(PositivePayFile, AValueThatDoesNotFitIsRefused) {
  // Check 2000 has four digits for three columns, and as the first record it is the one the
  // problem names.
  const PositivePaySettings s =
      settingsOf({{"PPACCOUNT", "42"}, {"PPFORMAT", "FIXED"}, {"PPCOLUMNS", "NUMBER:3,PAYEE:4"}});
  std::string text, problem;
  EXPECT_FALSE(positivePayText(s, kRecords, "122926", &text, &problem));
  EXPECT_EQ(problem, "check 2000: the check number 2000 does not fit its 3 columns");
  std::string cut;
  // One column more and the same numbers fit exactly, while ACME SUPPLY CO is cut to ACME without
  // a refusal.
  EXPECT_TRUE(positivePayText(
      settingsOf({{"PPACCOUNT", "42"}, {"PPFORMAT", "FIXED"}, {"PPCOLUMNS", "NUMBER:4,PAYEE:4"}}),
      kRecords, "122926", &cut, &problem));
  EXPECT_EQ(cut, "2000ACME\r\n2001SMIT\r\n1990CITY\r\n");
}

// The header and trailer total is added in cents: a hundred checks of
// 99,999,999,999.99 total 9,999,999,999,999.00 exactly (added as doubles
// they gave 9,999,999,999,999.02). A total past the largest amount, or an
// amount that does not read, is refused with the reason; no file is made.
TEST(PositivePayFile, TheTotalIsExactAndNeverPastTheLargestAmount) {
  const PositivePaySettings s = settingsOf(
      {{"PPACCOUNT", "42"}, {"PPCOLUMNS", "NUMBER"}, {"PPHEADER", "Y"}, {"PPAMOUNT", "CENTS"}});
  std::vector<IssueRecord> records;
  // Numbers 3000 to 3099, which leaves 3100 for the extra check below. Each amount is
  // 9,999,999,999,999 cents, so the hundred come to 999,999,999,999,900, just 99 cents under the
  // largest amount.
  for (int n = 0; n < 100; ++n) {
    records.push_back({kIssuedEntry, std::to_string(3000 + n), "122226", "99999999999.99", "BIG",
                       "", "", n + 1});
  }
  std::string text, problem;
  ASSERT_TRUE(positivePayText(s, records, "122926", &text, &problem)) << problem;
  // Only the header line is compared, up to and including its line feed; the hundred number lines
  // after it are left out.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "H,42,122926,100,999999999999900\r\n");
  Cents total = 0;
  ASSERT_TRUE(positivePayTotal(records, &total, &problem));
  EXPECT_EQ(total, 999'999'999'999'900);

  // The first case needs 100 cents where 99 are left, so it passes the limit by a single cent. The
  // second is refused for its own amount, before any question of the sum.
  struct Case {
    const char* name;
    const char* amount;  // of one more check
    const char* problem;
  } cases[] = {
      {"a total past the largest amount", "1.00",
       "the total of the checks would pass the largest amount, 9999999999999.99"},
      {"an amount that does not read", "12345678901234567.00",
       "check 3100: the amount 12345678901234567.00 is more than an amount holds"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that the extra check of one does not count in the next.
    std::vector<IssueRecord> more = records;
    more.push_back({kIssuedEntry, "3100", "122226", c.amount, "BIG", "", "", 101});
    // Emptied so that a message left by the case before cannot pass for this one's.
    problem.clear();
    EXPECT_FALSE(positivePayText(s, more, "122926", &text, &problem)) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_FALSE(positivePayTotal(more, &total, &problem)) << c.name;
  }
}

// Past the two cases about the account itself, each case gives a valid PPACCOUNT and spoils one
// other setting, so the message can only come from that one. A blank account counts as not set.
TEST(PositivePaySettings, Refusals) {
  struct Case {
    Values settings;
    const char* problem;
  } cases[] = {
      {{}, "PPACCOUNT: the bank account number is not set"},
      {{{"PPACCOUNT", "  "}}, "PPACCOUNT: the bank account number is not set"},
      {{{"PPACCOUNT", "1"}, {"PPFORMAT", "XML"}}, "PPFORMAT: XML is neither CSV nor FIXED"},
      {{{"PPACCOUNT", "1"}, {"PPDATE", "DDMMYY"}}, "PPDATE: DDMMYY is neither MMDDYY nor YYYYMMDD"},
      {{{"PPACCOUNT", "1"}, {"PPAMOUNT", "DOLLARS"}},
       "PPAMOUNT: DOLLARS is neither POINT nor CENTS"},
      {{{"PPACCOUNT", "1"}, {"PPHEADER", "YES"}}, "PPHEADER: YES is neither N nor Y"},
      {{{"PPACCOUNT", "1"}, {"PPCOLUMNS", "NUMBER,MEMO"}},
       "PPCOLUMNS: MEMO is not one of ACCOUNT, NUMBER, DATE, AMOUNT, PAYEE, CODE"},
      {{{"PPACCOUNT", "1"}, {"PPCOLUMNS", "NUMBER,,CODE"}},
       "PPCOLUMNS: an empty column is not one of ACCOUNT, NUMBER, DATE, AMOUNT, PAYEE, CODE"},
      {{{"PPACCOUNT", "1"}, {"PPCOLUMNS", "NUMBER:0"}},
       "PPCOLUMNS: the width of NUMBER is not a number from 1 to 99"},
      {{{"PPACCOUNT", "1"}, {"PPCOLUMNS", "NUMBER:1X"}},
       "PPCOLUMNS: the width of NUMBER is not a number from 1 to 99"},
  };
  for (const Case& c : cases) EXPECT_EQ(problemOf(c.settings), c.problem);
}

TEST(PositivePaySettings, Defaults) {
  // The format is given in small letters on purpose: it must be taken like FIXED.
  const PositivePaySettings s = settingsOf({{"PPACCOUNT", "42"}, {"PPFORMAT", "fixed"}});
  EXPECT_EQ(s.directory, ".");
  EXPECT_TRUE(s.fixed);
  EXPECT_FALSE(s.fullYear || s.cents || s.header || s.trailer);
  // An ASSERT, because the loop below indexes six columns and would read past the end of a shorter
  // list.
  ASSERT_EQ(s.columns.size(), 6u);
  // In the default order: account, number, date, amount, payee, code.
  const int widths[] = {15, 10, 6, 12, 40, 1};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(s.columns[i].width, widths[i]) << i;
  // Column 2 is the date; its default width follows PPDATE, growing from 6 to 8 for the full year.
  EXPECT_EQ(settingsOf({{"PPACCOUNT", "42"}, {"PPDATE", "YYYYMMDD"}}).columns[2].width, 8);
}

}  // namespace
