// How suite export makes documents, opening and closing balances and
// problems of the transaction records, on books built in memory.
#include "tools/suite/export_books.h"

#include <gtest/gtest.h>

#include "records/numbers.h"

namespace {

Selection selection(std::optional<Day> from, std::optional<Day> to, std::string property = "") {
  Selection s;
  s.from = from;
  s.to = to;
  s.property = std::move(property);
  return s;
}

// The books of one group: a chart with an account of each class and one
// in no class, account records for two properties.
class BooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    books_.group = 'a';
    books_.groupName = "RIVERSIDE";
    books_.transactionFiles = {"transa.fle"};
    books_.properties = {{"MAPLE", "MAPLE TOWERS"}, {"CEDAR", "CEDAR COURT"}};
    books_.accounts = {{"1010", {"CASH", 'A'}},       {"2010", {"PAYABLES", 'L'}},
                       {"2050", {"LAST MONTH", 'L'}}, {"4010", {"RENT", 'I'}},
                       {"5020", {"REPAIRS", 'E'}},    {"5030", {"POWER", 'E'}},
                       {"9999", {"ODD", '\0'}}};
    for (const char* property : {"MAPLE", "CEDAR"}) {
      for (const char* account : {"1010", "2010", "2050", "4010", "5020", "5030"}) {
        books_.accountRecords.push_back({property, account, "0.00", "113099"});
      }
    }
  }

  // Appends a record in entry order.
  void add(const char* account, const char* side, const char* amount, const char* date,
           const char* property = "MAPLE", const char* number = "1001", const char* name = "ACE",
           const char* whole = nullptr, const char* source = "CD", const char* description = "") {
    TransactionRecord r;
    r.id = nextId_++;
    r.account = account;
    r.side = side;
    r.amount = amount;
    r.date = date;
    r.property = property;
    r.checkNumber = number;
    r.name = name;
    r.checkAmount = whole ? whole : amount;
    r.source = source;
    r.description = description;
    books_.transactions.push_back(r);
  }

  // Sets the ledger's balance (signed by class, as the ledger keeps it).
  void setLedger(const char* property, const char* account, const char* balance) {
    for (AccountRecord& a : books_.accountRecords) {
      if (a.property == property && a.account == account) a.balance = balance;
    }
  }

  Export build(const Selection& selection = {}) { return buildExport(books_, selection, "010100"); }

  // Documents other than the opening balances.
  static std::vector<const Document*> posted(const Export& e) {
    std::vector<const Document*> docs;
    for (const Document& d : e.documents) {
      if (!d.opening) docs.push_back(&d);
    }
    return docs;
  }

  static std::int64_t balanceOf(const Export& e, const char* property, const char* account) {
    for (const Balance& b : e.balances) {
      if (b.property == property && b.account == account && b.special == Special::kNone) {
        return b.cents;
      }
    }
    return 0;
  }

  Books books_;
  std::int32_t nextId_ = 1;
};

// Each posting run of the programs becomes one document, and only one.
TEST_F(BooksTest, OneDocumentPerPostedCheckOrReceipt) {
  // A check of two lines paid from cash: the cash postings become one.
  add("1010", "C", "100.00", "123099", "MAPLE", "1001", "ACE", "150.00");
  add("5020", "D", "100.00", "123099", "MAPLE", "1001", "ACE", "150.00");
  add("1010", "C", "50.00", "123099", "MAPLE", "1001", "ACE", "150.00");
  add("5030", "D", "50.00", "123099", "MAPLE", "1001", "ACE", "150.00");
  // Two checks to one payee without numbers yet, posted to payables on one day.
  for (int i = 0; i < 2; ++i) {
    add("2010", "C", "40.00", "123099", "MAPLE", "", "ACE");
    add("5020", "D", "40.00", "123099", "MAPLE", "", "ACE");
  }
  // A receipt whose last line was typed as 0.00.
  add("1010", "D", "500.00", "123099", "MAPLE", "77", "SMITH, JOHN", "500.00", "CR");
  add("4010", "C", "500.00", "123099", "MAPLE", "77", "SMITH, JOHN", "500.00", "CR");
  add("2050", "C", "0.00", "123099", "MAPLE", "77", "SMITH, JOHN", "500.00", "CR");
  // Another tenant's check with the same number.
  add("1010", "D", "20.00", "123099", "MAPLE", "77", "JONES, MARY", "20.00", "CR");
  add("4010", "C", "20.00", "123099", "MAPLE", "77", "JONES, MARY", "20.00", "CR");
  // Check 1001 again the next day: another posting, another document.
  add("1010", "C", "150.00", "123199", "MAPLE", "1001", "ACE", "150.00");
  add("2010", "D", "150.00", "123199", "MAPLE", "1001", "ACE", "150.00");

  const Export e = build();
  const std::vector<const Document*> docs = posted(e);
  const std::vector<std::size_t> sizes = {4, 2, 2, 3, 2, 2};
  ASSERT_EQ(docs.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(docs[i]->records.size(), sizes[i]) << "document " << i;
    EXPECT_TRUE(docs[i]->imbalances.empty()) << "document " << i;
  }
  ASSERT_EQ(docs[0]->postings.size(), 3u);
  EXPECT_EQ(docs[0]->postings[0].account, "1010");
  EXPECT_EQ(docs[0]->postings[0].cents, -15000);
  EXPECT_EQ(docs[0]->postings[1].cents, 10000);
  EXPECT_EQ(docs[3]->name, "SMITH, JOHN");
  EXPECT_EQ(docs[5]->date, (Day{1999, 12, 31}));
  EXPECT_TRUE(e.problems.empty());
}

// The opening balances are what the ledger holds beyond the postings, so
// that opening and postings come to the ledger's balances; from a first
// day on, the postings before it are part of the opening.
TEST_F(BooksTest, OpeningBalancesMakeUpTheLedger) {
  add("1010", "C", "100.00", "123099");
  add("5020", "D", "100.00", "123099");
  add("1010", "D", "250.00", "010300", "MAPLE", "9", "SMITH", nullptr, "CR");
  add("4010", "C", "250.00", "010300", "MAPLE", "9", "SMITH", nullptr, "CR");
  // The ledger after both: cash 1000.00 - 100.00 + 250.00, rent 800.00 +
  // 250.00, repairs 40.00 + 100.00.
  setLedger("MAPLE", "1010", "1150.00");
  setLedger("MAPLE", "4010", "1050.00");
  setLedger("MAPLE", "5020", "140.00");

  struct Case {
    Selection selection;
    Day openingDay;
    std::int64_t cash, rent, repairs, equity;  // the opening postings
    std::int64_t closingCash;
  };
  const Case cases[] = {
      {{}, {1999, 12, 30}, 100000, -80000, 4000, -24000, 115000},
      {selection(Day{1999, 12, 31}, {}), {1999, 12, 31}, 90000, -80000, 14000, -24000, 115000},
      {selection({}, Day{1999, 12, 31}), {1999, 12, 30}, 100000, -80000, 4000, -24000, 90000},
      // Nothing in the range: on its last day, not on the ledger's last
      // posting after it.
      {selection({}, Day{1999, 11, 1}), {1999, 11, 1}, 100000, -80000, 4000, -24000, 100000},
  };
  for (const Case& c : cases) {
    const Export e = build(c.selection);
    ASSERT_FALSE(e.documents.empty());
    const Document& opening = e.documents.front();
    ASSERT_TRUE(opening.opening);
    EXPECT_EQ(opening.date, c.openingDay);
    ASSERT_EQ(opening.postings.size(), 4u);
    EXPECT_EQ(opening.postings[0].cents, c.cash);
    EXPECT_EQ(opening.postings[1].cents, c.rent);
    EXPECT_EQ(opening.postings[2].cents, c.repairs);
    EXPECT_EQ(opening.postings[3].special, Special::kOpeningBalances);
    EXPECT_EQ(opening.postings[3].cents, c.equity);
    EXPECT_EQ(balanceOf(e, "MAPLE", "1010"), c.closingCash);
  }
  // Without a last day the closing balances are the ledger's, by class sign.
  const Export whole = build();
  EXPECT_EQ(balanceOf(whole, "MAPLE", "4010"), -105000);
  EXPECT_EQ(balanceOf(whole, "MAPLE", "5020"), 14000);
  EXPECT_EQ(whole.documents.size(), 3u);  // CEDAR has no balances, so no opening
}

// Days follow the calendar across the century, and the range takes whole
// documents.
TEST_F(BooksTest, CalendarOrderAcrossTheCentury) {
  for (const char* date : {"010300", "123099", "123199", "022900"}) {
    add("1010", "D", "5.00", date, "MAPLE", date, "X", nullptr, "CR");
    add("4010", "C", "5.00", date, "MAPLE", date, "X", nullptr, "CR");
  }
  const Export all = build();
  std::vector<std::string> days;
  for (const Document* d : posted(all)) days.push_back(isoDate(d->date));
  EXPECT_EQ(days,
            (std::vector<std::string>{"1999-12-30", "1999-12-31", "2000-01-03", "2000-02-29"}));

  const Export range = build(selection(Day{1999, 12, 31}, Day{2000, 1, 3}));
  days.clear();
  for (const Document* d : posted(range)) days.push_back(d->number);
  EXPECT_EQ(days, (std::vector<std::string>{"123199", "010300"}));
}

TEST_F(BooksTest, PropertyFilterTakesThatPropertysShareOfEachDocument) {
  // A check over both properties; each line balances within its property.
  add("1010", "C", "30.00", "123099", "MAPLE", "1002", "ACE", "100.00");
  add("5020", "D", "30.00", "123099", "MAPLE", "1002", "ACE", "100.00");
  add("1010", "C", "70.00", "123099", "CEDAR", "1002", "ACE", "100.00");
  add("5020", "D", "70.00", "123099", "CEDAR", "1002", "ACE", "100.00");
  add("1010", "D", "9.00", "123199", "MAPLE", "5", "SMITH", nullptr, "CR");
  add("4010", "C", "9.00", "123199", "MAPLE", "5", "SMITH", nullptr, "CR");
  setLedger("CEDAR", "1010", "-70.00");
  setLedger("CEDAR", "5020", "70.00");

  const Export e = build(selection({}, {}, "CEDAR"));
  const std::vector<const Document*> docs = posted(e);
  ASSERT_EQ(docs.size(), 1u);
  ASSERT_EQ(docs[0]->postings.size(), 2u);
  for (const Posting& p : docs[0]->postings) EXPECT_EQ(p.property, "CEDAR");
  EXPECT_EQ(docs[0]->postings[0].cents, -7000);
  EXPECT_TRUE(docs[0]->imbalances.empty());
  for (const Balance& b : e.balances) EXPECT_EQ(b.property, "CEDAR");
  EXPECT_EQ(e.documents.size(), 1u);  // the ledger holds nothing beyond the check
  EXPECT_TRUE(e.problems.empty());
}

// A document whose debits and credits differ is named, and its difference
// goes to the suspense account, so what is written balances all the same.
TEST_F(BooksTest, UnbalancedDocumentIsReportedAndBalancedBySuspense) {
  add("1010", "C", "100.00", "123099", "MAPLE", "1003", "ACE", "100.00");
  add("5020", "D", "90.00", "123099", "MAPLE", "1003", "ACE", "100.00");
  const Export e = build();
  const std::vector<const Document*> docs = posted(e);
  ASSERT_EQ(docs.size(), 1u);
  ASSERT_EQ(docs[0]->imbalances.size(), 1u);
  EXPECT_EQ(docs[0]->imbalances[0].debits, 9000);
  EXPECT_EQ(docs[0]->imbalances[0].credits, 10000);
  const Posting& suspense = docs[0]->postings.back();
  EXPECT_EQ(suspense.special, Special::kSuspense);
  EXPECT_EQ(suspense.cents, 1000);
  std::int64_t total = 0;
  for (const Posting& p : docs[0]->postings) total += p.cents;
  EXPECT_EQ(total, 0);
  EXPECT_EQ(e.problems,
            (std::vector<std::string>{
                "unbalanced document CD 1003 of 1999-12-30 (ACE), property MAPLE: debits 90.00, "
                "credits 100.00; the difference is posted to the suspense account"}));
}

TEST_F(BooksTest, RecordsTheLedgerCannotAgreeWithAreNamed) {
  add("9999", "D", "5.00", "123099", "MAPLE", "1", "A", nullptr, "CR");
  add("1010", "C", "5.00", "123099", "MAPLE", "1", "A", nullptr, "CR");
  add("5020", "D", "6.00", "123099", "ELM", "2", "B");
  add("1010", "C", "6.00", "123099", "ELM", "2", "B");
  add("1010", "C", "7.00", "1399", "MAPLE", "3", "C");
  const Export e = build();
  EXPECT_EQ(e.problems,
            (std::vector<std::string>{
                "transaction record 5 of transa.fle has no valid date (\"1399\") and is left out",
                "property ELM has postings to account 1010 but no account record of it in the "
                "ledger",
                "property ELM has postings to account 5020 but no account record of it in the "
                "ledger",
                "account 9999 lies in no class of the ledger definition: its postings never "
                "reached the ledger's account records"}));
  // No opening balance makes up for what the ledger never had.
  EXPECT_EQ(balanceOf(e, "ELM", "5020"), 600);
  EXPECT_EQ(balanceOf(e, "MAPLE", "9999"), 500);
}

// An amount more than an amount holds is named and never guessed at: the
// record is left out (its document then does not balance, which is said
// too), a check amount that does not read only loses its part in ending
// the document, and an account record's balance gets no opening balance.
TEST_F(BooksTest, AmountsPastTheLargestAreNamedAndNeverGuessed) {
  add("1010", "C", "100000000000000000000.00", "123099", "MAPLE", "1004", "ACE", "100.00");
  add("5020", "D", "100.00", "123099", "MAPLE", "1004", "ACE", "100.00");
  add("1010", "C", "5.00", "123099", "MAPLE", "1005", "BEE", "10000000000000.00");
  add("5030", "D", "5.00", "123099", "MAPLE", "1005", "BEE", "10000000000000.00");
  setLedger("CEDAR", "4010", "-10000000000000.00");
  const Export e = build();
  EXPECT_EQ(e.problems,
            (std::vector<std::string>{
                "transaction record 1 of transa.fle: 10000000000000000000... is more than an "
                "amount holds; it is left out",
                "the check amount of transaction record 3 of transa.fle: 10000000000000.00 is "
                "more than an amount holds",
                "the check amount of transaction record 4 of transa.fle: 10000000000000.00 is "
                "more than an amount holds",
                "unbalanced document CD 1004 of 1999-12-30 (ACE), property MAPLE: debits 100.00, "
                "credits 0.00; the difference is posted to the suspense account",
                "the balance of account 4010 of property CEDAR in the ledger: -10000000000000.00 "
                "is more than an amount holds; it gets no opening balance"}));
  const std::vector<const Document*> docs = posted(e);
  ASSERT_EQ(docs.size(), 2u);
  ASSERT_EQ(docs[0]->records.size(), 1u);
  EXPECT_EQ(docs[0]->records[0]->id, 2);
  EXPECT_EQ(docs[1]->records.size(), 2u);
  EXPECT_TRUE(docs[1]->imbalances.empty());
  EXPECT_EQ(balanceOf(e, "CEDAR", "4010"), 0);
}

TEST(ExportDates, ArgumentsAndStoredDates) {
  const std::pair<const char*, std::optional<Day>> cases[] = {
      {"123199", Day{1999, 12, 31}},     {"010100", Day{2000, 1, 1}},
      {"1999-12-31", Day{1999, 12, 31}}, {"2000-02-29", Day{2000, 2, 29}},
      {"1900-02-29", std::nullopt},      {"022999", std::nullopt},
      {"2000-13-01", std::nullopt},      {"2000-1-01", std::nullopt},
      {"12/31/99", std::nullopt},        {"", std::nullopt},
      {"2049-12-31", Day{2049, 12, 31}}, {"123150", Day{1950, 12, 31}},
  };
  for (const auto& [text, day] : cases) EXPECT_EQ(dayOfArgument(text), day) << text;
  EXPECT_EQ(isoDate(Day{2000, 1, 3}), "2000-01-03");
  EXPECT_EQ(propertyId("MAPLE     "), "MAPLE");
  EXPECT_EQ(propertyId("ABCDEFGHIJKL"), "ABCDEFGHIJ");
}

}  // namespace
