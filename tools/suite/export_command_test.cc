// suite export on data sets made by suite init and posted to as the
// programs post: checks, a check paid after its accounts payable posting,
// tenant receipts, a returned check and a miscellaneous receipt, dated
// around the turn of the century. The journal is read back by hledger and
// ledger, the CSV by a reader of its own, and the balances are held
// against the ledger file's account records.
#include "tools/suite/export_command.h"
#include "tools/suite/archive_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "records/numbers.h"
#include "tests/harness/damaged_file.h"
#include "tools/suite/export_test_support.h"
#include "tools/suite/export_writers.h"
#include "tools/suite/init_command.h"
#include "tools/suite/test_support.h"

namespace {

namespace fs = std::filesystem;

using exporttest::Check;
using exporttest::Line;
using exporttest::Poster;
using exporttest::Receipt;

const std::string kGoldenDir = TESTDATA_DIR "/export";
constexpr const char* kPlumber = "O'HARA \"QUICK\" PLUMBING, INC";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// suite export in this process.
Outcome exportBooks(const std::string& dir, std::vector<std::string> args = {}) {
  args.insert(args.begin(), dir);
  std::ostringstream out, err;
  Outcome o;
  o.status = runExport(args, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// A shell command line; its standard output and error, and its exit
// status. It runs in a UTF-8 locale, which hledger needs to read the
// journal's texts, whatever the locale of the tests.
Outcome shell(const std::string& command) {
  Outcome o;
  FILE* pipe = ::popen(("LC_ALL=C.UTF-8 " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return o;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    o.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return o;
}

// Text with LF line ends, as the tools write it, with CR LF ones.
std::string crlf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_PROGRAM(name)                                  \
  if (!installed(name))                                        \
  GTEST_SKIP() << name                                         \
               << " is not installed; tools/install-packages " \
                  "installs it"

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The balances hledger gives a journal, per account number, in the
// ledger's own sign (by the class the account's top-level name stands
// for); "total" holds the total in journal sign.
std::map<std::string, std::int64_t> hledgerBalances(const std::string& journal,
                                                    const std::string& query) {
  const Outcome bal = shell("hledger -f " + quoted(journal) + " bal -O csv " + query);
  EXPECT_EQ(bal.status, 0) << bal.out;
  std::map<std::string, std::int64_t> balances;
  for (const auto& row : exporttest::readCsv(crlf(bal.out))) {
    if (row.size() != 2 || row[0] == "account") continue;
    std::string amount = row[1];
    if (!amount.empty() && amount.front() == '$') amount.erase(0, 1);
    const std::size_t dollar = amount.find('$');  // "-$5.00" as some versions write it
    if (dollar != std::string::npos) amount.erase(dollar, 1);
    const std::int64_t cents = textToCents(amount);
    if (row[0] == "total") {
      balances["total"] = cents;
      continue;
    }
    const std::size_t colon = row[0].find(':');
    const std::string root = row[0].substr(0, colon);
    const std::string number = row[0].substr(colon + 1, row[0].find(' ', colon) - colon - 1);
    const int sign = root == "assets" || root == "expenses" ? 1 : -1;
    balances[root == "equity" && number.find_first_not_of("0123456789") != std::string::npos
                 ? row[0]
                 : number] = sign * cents;
  }
  return balances;
}

// The balance field of every account record of the ledger, by property
// and account, as the ledger keeps it.
std::map<std::string, std::map<std::string, std::int64_t>> ledgerBalances(const std::string& path) {
  std::map<std::string, std::map<std::string, std::int64_t>> balances;
  for (const fle::Entry& e : suitetest::readEntries(path)) {
    if (e.index != 2) continue;
    std::string property = e.key.substr(0, 10);
    property.erase(property.find_last_not_of(' ') + 1);
    balances[property][e.key.substr(10)] = textToCents(suitetest::fieldsOf(e.data).at(1));
  }
  return balances;
}

class ExportTest : public ::testing::Test {
 protected:
  // A data set from the description (the demo company when empty).
  void makeBooks(const std::string& description) {
    std::vector<std::string> args = {dir_.file("books")};
    if (!description.empty()) args.insert(args.end(), {"--from", description});
    std::ostringstream out, err;
    ASSERT_EQ(runInit(args, out, err), 0) << err.str();
  }
  std::string books() const { return dir_.file("books"); }
  std::string file(const std::string& name) const { return dir_.file("books/" + name); }

  // The journal of the export with these arguments, in a file.
  std::string journalFile(const std::vector<std::string>& args, const std::string& name) {
    const Outcome o = exportBooks(books(), args);
    EXPECT_TRUE(o.status == kExported || o.status == kExportedWithProblems) << o.err;
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << o.out;
    return path;
  }

  suitetest::TempDir dir_;
};

// The small books of the golden files: the fixture's data set with a
// check over both properties, a check to accounts payable and later paid,
// tenant receipts, a returned check and a miscellaneous receipt, from
// 12/30/99 to 01/04/00.
class SmallBooks : public ExportTest {
 protected:
  void SetUp() override {
    makeBooks(kGoldenDir + "/company.json");
    Poster poster(books());
    poster.postCheck(
        {"123099",
         "1001",
         kPlumber,
         "PLUMB",
         {{"5020", "120.00", "FIX LEAK, UNIT 101", "MAPLE"}, {"5020", "80.00", "DRAIN", "CEDAR"}}},
        Poster::Mode::kCash);
    const Check power{
        "123099", "", "CITY ELECTRIC", "ELEC", {{"5030", "45.50", "DEC POWER", "MAPLE"}}};
    poster.postCheck(power, Poster::Mode::kPayables);
    poster.postReceipt(
        {"123199",
         "MAPLE",
         "SMITH, JOHN",
         "4417",
         "625.00",
         {{"4010", "600.00", "", ""}, {"4030", "25.00", "", ""}, {"2050", "0.00", "", ""}},
         1});
    Check paid = power;
    paid.date = "010300";
    paid.number = "1002";
    poster.postCheck(paid, Poster::Mode::kCashAfterPayables);
    poster.postMiscReceipt("010300", "CEDAR", "CAF\x82 ROYALE", "VENDING; DEC", "88", "4090",
                           "35.25");
    const Receipt brown{
        "010300", "CEDAR", "BROWN, ALICE", "310", "700.00", {{"4010", "700.00", "", ""}}, 3};
    poster.postReceipt(brown);
    Receipt returned = brown;
    returned.date = "010400";
    poster.postReturnedCheck(returned);
  }
};

// The golden files were read once by eye against the postings above.
// UPDATE_EXPORT_GOLDEN=1 writes them anew.
TEST_F(SmallBooks, JournalCsvAndBalanceAreTheGoldenFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"journal", "small.journal"}, {"csv", "small.csv"}, {"balance", "small.balance"}};
  for (const auto& [format, golden] : cases) {
    const Outcome o = exportBooks(books(), {"--format", format});
    EXPECT_EQ(o.status, kExported) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string path = kGoldenDir + "/" + golden;
    if (std::getenv("UPDATE_EXPORT_GOLDEN") != nullptr)
      std::ofstream(path, std::ios::binary) << o.out;
    EXPECT_EQ(o.out, suitetest::readFile(path)) << format;
  }
}

// Transactions that suite archive moved out of the way are exported with
// the others: the same journal (which names both files it read), CSV and
// balance as before.
TEST_F(SmallBooks, ArchivedTransactionsAreExportedWithTheLiveOnes) {
  std::ostringstream out, err;
  ASSERT_EQ(runArchive({books(), "--before", "010300"}, out, err), kArchived) << err.str();
  ASSERT_NE(out.str().find(" transactions dated before 01/03/00 moved to "), std::string::npos)
      << out.str();
  bool archived = false;
  for (const fle::Entry& e : suitetest::readEntries(file("transa-archive.fle"))) {
    archived = archived || e.index == 1;
  }
  ASSERT_TRUE(archived) << "the archive holds transactions";
  const std::pair<const char*, const char*> cases[] = {
      {"journal", "small.journal"}, {"csv", "small.csv"}, {"balance", "small.balance"}};
  for (const auto& [format, golden] : cases) {
    const Outcome o = exportBooks(books(), {"--format", format});
    EXPECT_EQ(o.status, kExported) << o.err;
    std::string text = o.out;
    const std::string both = "from transa-archive.fle, transa.fle and";
    const std::size_t named = text.find(both);
    if (std::string(format) == "journal") {
      ASSERT_NE(named, std::string::npos) << text.substr(0, 200);
      text.replace(named, both.size(), "from transa.fle and");
    }
    EXPECT_EQ(text, suitetest::readFile(kGoldenDir + "/" + golden)) << format;
  }
}

TEST_F(SmallBooks, HledgerAndLedgerReadTheJournal) {
  REQUIRE_PROGRAM("hledger");
  const std::string journal = journalFile({}, "small.journal");
  const Outcome check = shell("hledger -f " + quoted(journal) + " check accounts commodities");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(hledgerBalances(journal, "")["total"], 0);
  // The payee with a comma and quotes is read back whole, and so is the
  // description made safe from its ";".
  const Outcome descriptions = shell("hledger -f " + quoted(journal) + " descriptions");
  EXPECT_NE(descriptions.out.find(std::string(kPlumber) + "\n"), std::string::npos)
      << descriptions.out;
  EXPECT_NE(descriptions.out.find("CAF\xC3\xA9 ROYALE | VENDING, DEC\n"), std::string::npos)
      << descriptions.out;
  // The returned check and its receipt are two transactions of one code.
  const Outcome returned = shell("hledger -f " + quoted(journal) + " reg -O csv code:310 cash");
  EXPECT_EQ(exporttest::readCsv(crlf(returned.out)).size(), 3u) << returned.out;

  REQUIRE_PROGRAM("ledger");
  const Outcome ledger = shell("ledger -f " + quoted(journal) + " --pedantic bal");
  EXPECT_EQ(ledger.status, 0) << ledger.out;
  EXPECT_EQ(ledger.out.substr(ledger.out.rfind('\n', ledger.out.size() - 2) + 1),
            "                   0\n");
  const Outcome payees = shell("ledger -f " + quoted(journal) + " payees");
  EXPECT_NE(payees.out.find(std::string(kPlumber) + "\n"), std::string::npos) << payees.out;
}

// Each CSV row is one transaction record, field for field.
TEST_F(SmallBooks, CsvReadsBackAsTheTransactionRecords) {
  const Outcome o = exportBooks(books(), {"--format", "csv"});
  ASSERT_EQ(o.status, kExported) << o.err;
  const auto rows = exporttest::readCsv(o.out);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"date", "source", "document", "account", "account name",
                                      "property", "debit", "credit", "description", "memo"}));
  const std::map<std::string, std::string> names = {
      {"1010", "CASH IN BANK"}, {"2010", "ACCOUNTS PAYABLE"}, {"2050", "LAST MONTHS RENT"},
      {"4010", "RENT INCOME"},  {"4030", "LATE FEES"},        {"4090", "MISC INCOME"},
      {"5020", "REPAIRS"},      {"5030", "ELECTRICITY"}};
  std::vector<std::vector<std::string>> expected = {rows[0]};
  for (const fle::Entry& e : suitetest::readEntries(file("transa.fle"))) {
    if (e.index != 1) continue;
    std::vector<std::string> f = suitetest::fieldsOf(e.data);
    ASSERT_EQ(f.size(), 10u);
    const std::string date = (f[5].substr(4) >= "50" ? "19" : "20") + f[5].substr(4) + "-" +
                             f[5].substr(0, 2) + "-" + f[5].substr(2, 2);
    const bool debit = f[3] == "D";
    for (std::string* text : {&f[2], &f[4]}) {
      const std::size_t pc = text->find('\x82');
      if (pc != std::string::npos) text->replace(pc, 1, "\xC3\xA9");
    }
    expected.push_back({date, f[1], f[7], f[0], names.at(f[0]), f[6], debit ? f[8] : "",
                        debit ? "" : f[8], f[2], f[4]});
  }
  EXPECT_EQ(expected.size(), 19u);  // the header and 18 records
  EXPECT_EQ(rows, expected);
  EXPECT_NE(o.out.find("\"O'HARA \"\"QUICK\"\" PLUMBING, INC\""), std::string::npos);
}

// A range over the turn of the century: the days in calendar order, the
// opening balances at its first day, the balances at its last.
TEST_F(SmallBooks, RangeAcrossTheCentury) {
  const Outcome o = exportBooks(books(), {"--from", "1999-12-31", "--to", "010300"});
  ASSERT_EQ(o.status, kExported) << o.err;
  std::vector<std::string> heads;
  std::istringstream lines(o.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') heads.push_back(line);
  }
  EXPECT_EQ(heads, (std::vector<std::string>{
                       "1999-12-31 opening balances", "1999-12-31 opening balances",
                       "1999-12-31 (4417) SMITH, JOHN", "2000-01-03 (1002) CITY ELECTRIC | ELEC",
                       "2000-01-03 (88) CAF\xC3\xA9 ROYALE | VENDING, DEC",
                       "2000-01-03 (310) BROWN, ALICE"}));

  // CEDAR's cash: 3000.00 opening, the check of 12/30/99 (80.00) before
  // the range, the receipts of 01/03/00 (35.25, 700.00) in it, the
  // returned check of 01/04/00 after it.
  const Outcome balance =
      exportBooks(books(), {"--format", "balance", "--from", "123199", "--to", "2000-01-03"});
  ASSERT_EQ(balance.status, kExported) << balance.err;
  EXPECT_NE(balance.out.find("Trial balance of group a, RIVERSIDE APARTMENTS, from 1999-12-31 "
                             "to 2000-01-03\n"),
            std::string::npos);
  EXPECT_NE(balance.out.find("CEDAR       1010           3655.25                   CASH IN BANK\n"),
            std::string::npos)
      << balance.out;

  REQUIRE_PROGRAM("hledger");
  const std::string journal = journalFile({"--from", "123199", "--to", "010300"}, "range.journal");
  auto cedar = hledgerBalances(journal, "tag:property='^CEDAR$'");
  EXPECT_EQ(cedar["1010"], 365525);
  EXPECT_EQ(cedar["total"], 0);
  // Up to the end the journal comes to the ledger again.
  const std::string rest = journalFile({"--from", "123199"}, "rest.journal");
  const auto ledger = ledgerBalances(file("ledgera.fle"));
  EXPECT_EQ(hledgerBalances(rest, "tag:property='^CEDAR$'")["1010"], ledger.at("CEDAR").at("1010"));
  EXPECT_EQ(ledger.at("CEDAR").at("1010"), 295525);
}

TEST_F(SmallBooks, PropertyFilter) {
  const Outcome o = exportBooks(books(), {"--property", "CEDAR"});
  ASSERT_EQ(o.status, kExported) << o.err;
  std::istringstream lines(o.out);
  int postings = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("  ; property: ") == std::string::npos) continue;
    ++postings;
    EXPECT_TRUE(line.ends_with("  ; property: CEDAR")) << line;
  }
  EXPECT_EQ(postings, 11);  // 3 opening, 2 of check 1001, 2 + 2 + 2 of the receipts
  EXPECT_NE(o.out.find("    expenses:5020 REPAIRS  "), std::string::npos);
  EXPECT_EQ(o.out.find("FIX LEAK"), std::string::npos);

  const Outcome balance = exportBooks(books(), {"--format", "balance", "--property", "CEDAR"});
  EXPECT_EQ(balance.out.find("MAPLE"), std::string::npos) << balance.out;
  EXPECT_NE(balance.out.find(", all dates, property CEDAR (CEDAR COURT)\n"), std::string::npos);

  const Outcome unknown = exportBooks(books(), {"--property", "ELM"});
  EXPECT_EQ(unknown.status, kNotExported);
  EXPECT_EQ(unknown.err,
            "suite export: property ELM is not in group a\nsuite export: nothing was exported\n");
  EXPECT_EQ(unknown.out, "");
}

// A transaction record with nothing against it: the export says so, and
// what it writes still balances, the difference in the suspense account.
TEST_F(SmallBooks, UnbalancedRecordIsReported) {
  {
    Poster poster(books());
    poster.postOneRecord(
        {"5020", "CD", "HANDYMAN", "D", "GUTTERS", "010400", "MAPLE", "1003", "15.00", "15.00"});
  }
  const std::string warning =
      "unbalanced document CD 1003 of 2000-01-04 (HANDYMAN), property MAPLE: debits 15.00, "
      "credits 0.00; the difference is posted to the suspense account";
  for (const char* format : {"journal", "csv", "balance"}) {
    const Outcome o = exportBooks(books(), {"--format", format});
    EXPECT_EQ(o.status, kExportedWithProblems) << format;
    EXPECT_EQ(o.err, "suite export: warning: " + warning + "\n") << format;
  }
  const Outcome journal = exportBooks(books());
  EXPECT_NE(journal.out.find("; Warning. " + warning + "\n"), std::string::npos);
  EXPECT_NE(journal.out.find("2000-01-04 (1003) HANDYMAN | GUTTERS\n"
                             "    ; source: CD\n"
                             "    ; Does not balance in the transaction file, property MAPLE, "
                             "debits 15.00 and credits 0.00; the difference is posted to the "
                             "suspense account.\n"),
            std::string::npos)
      << journal.out;
  const Outcome balance = exportBooks(books(), {"--format", "balance"});
  EXPECT_NE(balance.out.find("MAPLE                                         15.00  suspense\n"),
            std::string::npos)
      << balance.out;

  REQUIRE_PROGRAM("hledger");
  const std::string path = journalFile({}, "unbalanced.journal");
  EXPECT_EQ(shell("hledger -f " + quoted(path) + " check").status, 0);
  auto mapleBalances = hledgerBalances(path, "tag:property='^MAPLE$'");
  EXPECT_EQ(mapleBalances["equity:suspense"], 1500);
  EXPECT_EQ(mapleBalances["total"], 0);
}

// A transaction record whose amount is more than an amount holds, as
// another program may have written it: named as a warning and left out of
// every format, never written as a figure guessed from its digits.
TEST_F(SmallBooks, AnAmountPastTheLargestIsReportedNotGuessed) {
  std::int32_t id = 0;
  {
    kf::KeyedFile trans;
    ASSERT_EQ(trans.open(file("transa.fle")), kf::kOk);
    ASSERT_FALSE(tryAddTransaction(trans, {"5020", "CD", "HANDYMAN", "D", "GUTTERS", "010400",
                                           "MAPLE", "1003", "99999999999999999999.00", "15.00"}));
    id = trans.newId();
  }
  const std::string warning =
      "transaction record " + std::to_string(id) + " of " + file("transa.fle") +
      ": 99999999999999999999... is more than an amount holds; it is left out";
  for (const char* format : {"journal", "csv", "balance"}) {
    const Outcome o = exportBooks(books(), {"--format", format});
    EXPECT_EQ(o.status, kExportedWithProblems) << format;
    EXPECT_EQ(o.err, "suite export: warning: " + warning + "\n") << format;
    EXPECT_EQ(o.out.find("HANDYMAN"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("GUTTERS"), std::string::npos) << o.out;
  }
}

// The demo company after a month's postings: hledger checks the journal,
// it totals zero, and per property every account comes to the ledger's
// account record; so does the trial balance.
TEST_F(ExportTest, PostedDemoBooksAgreeWithTheLedger) {
  makeBooks("");
  {
    Poster poster(books());
    poster.postCheck(
        {"061025",
         "1001",
         "NORTHSIDE HARDWARE",
         "HARDW",
         {{"5020", "212.40", "HINGES", "ELMWOOD"}, {"5020", "87.60", "PAINT", "BIRCH"}}},
        Poster::Mode::kCash);
    const Check gas{
        "061225", "", "LAKESHORE GAS COMPANY", "GAS", {{"5060", "1204.11", "JUNE", "CEDAR"}}};
    poster.postCheck(gas, Poster::Mode::kPayables);
    Check paid = gas;
    paid.date = "062025";
    paid.number = "1002";
    poster.postCheck(paid, Poster::Mode::kCashAfterPayables);
    poster.postReceipt({"061525",
                        "ELMWOOD",
                        "ANDERSON, KAREN",
                        "2231",
                        "1425.00",
                        {{"4010", "1350.00", "", ""}, {"4040", "75.00", "", ""}},
                        1});
    poster.postReceipt({"061525",
                        "BIRCH",
                        "FOSTER, GRACE",
                        "87",
                        "990.00",
                        {{"4010", "950.00", "", ""}, {"4030", "40.00", "", ""}},
                        4});
    poster.postMiscReceipt("061725", "CEDAR", "LAUNDRY CO", "MACHINES", "5521", "4020", "118.35");
  }
  const std::string journal = journalFile({}, "demo.journal");
  const auto ledger = ledgerBalances(file("ledgera.fle"));

  const Outcome balance = exportBooks(books(), {"--format", "balance"});
  ASSERT_EQ(balance.status, kExported) << balance.err;
  // Every line of an account: property, account, debit or credit.
  std::map<std::string, std::map<std::string, std::int64_t>> trial;
  std::istringstream lines(balance.out);
  std::size_t debitEnd = 0;
  std::size_t creditEnd = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("property ")) {
      debitEnd = line.find("debit") + 5;
      creditEnd = line.find("credit") + 6;
    }
    std::istringstream words(line);
    std::string property, account;
    words >> property >> account;
    if (account.size() != 4 || account.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    // The amount stands under "debit" or under "credit".
    const std::size_t amountEnd = line.find_first_of(' ', line.find('.'));
    const bool debit = amountEnd == debitEnd;
    EXPECT_TRUE(debit || amountEnd == creditEnd) << line;
    const std::size_t start = line.rfind(' ', amountEnd - 1) + 1;
    trial[property][account] =
        (debit ? 1 : -1) * textToCents(line.substr(start, amountEnd - start));
  }

  const bool haveHledger = installed("hledger");
  for (const auto& [property, accounts] : ledger) {
    SCOPED_TRACE(property);
    std::map<std::string, std::int64_t> fromHledger;
    if (haveHledger) {
      fromHledger = hledgerBalances(journal, "tag:property='^" + property + "$'");
      EXPECT_EQ(fromHledger["total"], 0);
    }
    for (const auto& [account, cents] : accounts) {
      const int sign = account[0] == '1' || account[0] >= '5' ? 1 : -1;
      EXPECT_EQ(trial[property][account], sign * cents) << account;
      if (haveHledger) {
        EXPECT_EQ(fromHledger[account], cents) << account;
      }
    }
  }
  EXPECT_EQ(trial.size(), 3u);

  REQUIRE_PROGRAM("hledger");
  const Outcome check = shell("hledger -f " + quoted(journal) + " check accounts commodities");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(hledgerBalances(journal, "")["total"], 0);
}

// The group's files are where the system file's data drive puts them,
// from the data directory.
TEST_F(ExportTest, FindsTheGroupFilesOnTheDataDrive) {
  std::string description = suitetest::readFile(kGoldenDir + "/company.json");
  description.insert(description.find('{') + 1, "\"drive\": \"data\",");
  std::ofstream(dir_.file("company.json")) << description;
  makeBooks(dir_.file("company.json"));
  ASSERT_TRUE(std::ifstream(file("data/transa.fle")).good());
  {
    Poster poster(file("data"));
    poster.postMiscReceipt("010300", "MAPLE", "LAUNDRY CO", "MACHINES", "7", "4090", "12.00");
  }
  const Outcome o = exportBooks(books(), {"--format", "csv"});
  EXPECT_EQ(o.status, kExported) << o.err;
  EXPECT_EQ(exporttest::readCsv(o.out).size(), 3u) << o.out;
}

// Every byte of every file of the data set stays as it was, and the only
// file made is the one asked for.
TEST_F(SmallBooks, ChangesNoFileOfTheDataSet) {
  std::map<std::string, std::string> before;
  for (const std::string& name : suitetest::listFiles(books()))
    before[name] = suitetest::readFile(file(name));

  for (const char* format : {"journal", "csv", "balance"}) {
    EXPECT_EQ(exportBooks(books(), {"--format", format}).status, kExported);
  }
  const Outcome toFile = exportBooks(books(), {"--format", "csv", "--output", file("june.csv")});
  EXPECT_EQ(toFile.status, kExported) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(suitetest::readFile(file("june.csv")), exportBooks(books(), {"--format", "csv"}).out);

  // A file that is read, and one that is not (the tenant file): each is
  // refused.
  for (const char* name : {"ledgera.fle", "tenanta.fle"}) {
    const Outcome ontoData = exportBooks(books(), {"--output", file(name)});
    EXPECT_EQ(ontoData.status, kNotExported);
    EXPECT_EQ(ontoData.err, "suite export: " + file(name) +
                                " is a file of the data set; it is never written\n"
                                "suite export: nothing was exported\n");
  }

  std::vector<std::string> after = suitetest::listFiles(books());
  std::erase(after, "june.csv");
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, bytes] : before) {
    EXPECT_TRUE(suitetest::readFile(file(name)) == bytes) << name << " changed";
  }
}

// An output that is there is written without being turned into something
// else: a file keeps its permissions, a symbolic link still points to the
// file it named, which gets the text, and a pipe stays a pipe and takes it.
TEST_F(SmallBooks, WritesThroughALinkAndIntoAPipe) {
  const std::string expected = exportBooks(books()).out;
  const std::string target = dir_.file("kept.journal");
  std::ofstream(target) << "last month\n";
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string link = dir_.file("link.journal");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const Outcome linked = exportBooks(books(), {"--output", link});
  EXPECT_EQ(linked.status, kExported) << linked.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(suitetest::readFile(target), expected);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const std::string pipe = dir_.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Outcome piped = exportBooks(books(), {"--output", pipe});
  EXPECT_EQ(piped.status, kExported) << piped.err;
  EXPECT_TRUE(fs::is_fifo(pipe));
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(reader);
  EXPECT_EQ(received, expected);
}

// While another program has a file of the group open, the export is
// refused and writes nothing.
TEST_F(SmallBooks, RefusesAFileInUse) {
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child keeps only its ends of the pipes, so that the parent's
    // close of the release end reaches it.
    ::close(ready[0]);
    ::close(release[1]);
    kf::KeyedFile held;
    const char opened = held.open(file("transa.fle")) == kf::kOk ? 'y' : 'n';
    (void)!::write(ready[1], &opened, 1);
    char done;
    (void)!::read(release[0], &done, 1);
    ::_exit(0);
  }
  char opened = 0;
  ASSERT_EQ(::read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 'y');

  const Outcome o = exportBooks(books(), {"--output", dir_.file("out.journal")});
  EXPECT_EQ(o.status, kNotExported);
  EXPECT_EQ(o.err, "suite export: " + file("transa.fle") +
                       " is in use by another program; try again when it has ended\n"
                       "suite export: nothing was exported\n");
  EXPECT_FALSE(std::ifstream(dir_.file("out.journal")).good());

  ::close(release[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(exportBooks(books()).status, kExported);
  for (int fd : {ready[0], ready[1], release[0]}) ::close(fd);
}

// Texts that the journal's syntax would read otherwise (a ":" making a
// sub-account, a ";" starting a comment, two blanks ending an account
// name, a "*" read as a status mark, a comma ending a tag) are written so
// that hledger reads every account, description and property whole.
TEST(JournalText, NamesStayWholeForHledger) {
  REQUIRE_PROGRAM("hledger");
  Books books;
  books.group = 'a';
  books.transactionFiles = {"transa.fle"};
  books.accounts = {{"1010", {"CASH  IN BANK", 'A'}}, {"5020", {"REPAIRS: ROOF; GUTTERS", 'E'}}};
  books.accountRecords = {{"OAK,PARK", "1010", "-10.00", ""}, {"OAK,PARK", "5020", "10.00", ""}};
  for (const char* account : {"1010", "5020"}) {
    TransactionRecord r;
    r.id = static_cast<std::int32_t>(books.transactions.size() + 1);
    r.account = account;
    r.source = "CD";
    r.name = "*STAR;CLEANING";
    r.side = account[0] == '1' ? "C" : "D";
    r.date = "010300";
    r.property = "OAK,PARK";
    r.amount = r.checkAmount = "10.00";
    books.transactions.push_back(r);
  }
  const Export exported = buildExport(books, {}, "010300");
  ASSERT_TRUE(exported.problems.empty());
  suitetest::TempDir dir;
  const std::string path = dir.file("text.journal");
  {
    std::ofstream out(path, std::ios::binary);
    writeJournal(out, books, {}, exported);
  }
  EXPECT_EQ(shell("hledger -f " + quoted(path) + " check accounts").status, 0);
  EXPECT_EQ(shell("hledger -f " + quoted(path) + " accounts").out,
            "assets:1010 CASH IN BANK\nexpenses:5020 REPAIRS- ROOF, GUTTERS\n");
  EXPECT_EQ(shell("hledger -f " + quoted(path) + " descriptions").out, "STAR,CLEANING\n");
  const Outcome tagged =
      shell("hledger -f " + quoted(path) + " bal -O csv tag:property='^OAK PARK$'");
  EXPECT_NE(tagged.out.find("\"expenses:5020 REPAIRS- ROOF, GUTTERS\",\"$10.00\""),
            std::string::npos)
      << tagged.out;
}

// The program itself: its command line, and the export through it.
TEST_F(SmallBooks, TheSuiteProgram) {
  const std::string suite = quoted(SUITE_PROGRAM);
  const Outcome exported = shell(suite + " export " + quoted(books()) + " --group a --format csv");
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out, exportBooks(books(), {"--format", "csv"}).out);

  const char* wrong[] = {"export",
                         "export DIR --format ods",
                         "export DIR --from 13/01/99",
                         "export DIR --from 2000-01-02 --to 1999-12-31",
                         "export DIR --group",
                         "export DIR --group ab",
                         "export DIR DIR2",
                         "export DIR --format csv --format csv"};
  for (std::string args : wrong) {
    if (args.find("DIR") != std::string::npos) args.replace(args.find("DIR"), 3, quoted(books()));
    const Outcome o = shell(suite + " " + args);
    EXPECT_EQ(o.status, kWrongCommand) << args;
    EXPECT_NE(o.out.find("usage: suite export DIR"), std::string::npos) << args << ": " << o.out;
  }
  const Outcome noGroup = shell(suite + " export " + quoted(books()) + " --group z");
  EXPECT_EQ(noGroup.status, kNotExported);
  EXPECT_EQ(noGroup.out, "suite export: group z is not in " + file("system.fle") +
                             "\nsuite export: nothing was exported\n");
  const Outcome noBooks = shell(suite + " export " + quoted(dir_.file("nowhere")));
  EXPECT_EQ(noBooks.status, kNotExported);
}

// A system file that cannot be read is no system file without a data
// drive or settings: each command that reads it says which file it cannot
// read, writes nothing and ends with a failed status.
TEST_F(ExportTest, ASystemFileThatCannotBeReadIsReportedByEveryCommand) {
  makeBooks(kGoldenDir + "/company.json");
  ASSERT_TRUE(damage::onDisk(file("system.fle"), damage::rootLevel));
  const std::string suite = quoted(SUITE_PROGRAM);
  const std::string cannotRead = "cannot read " + file("system.fle") + ": status -30 (damaged tree)";
  struct Case {
    std::string command;
    int status;
    std::string out;
  } cases[] = {
      {suite + " export " + quoted(books()), kNotExported,
       "suite export: " + cannotRead + "\nsuite export: nothing was exported\n"},
      {suite + " archive " + quoted(books()) + " --before 010100", kNotArchived,
       "suite archive: " + cannotRead + "\nsuite archive: nothing was archived\n"},
      {"cd " + quoted(books()) + " && " + suite + " positive-pay", 1,
       "suite positive-pay: cannot read system.fle (locating system setting PPACCOUNT): status -30 "
       "(damaged tree); nothing was written\n"},
  };
  const std::vector<std::string> before = suitetest::listFiles(books());
  for (const Case& c : cases) {
    const Outcome o = shell(c.command);
    EXPECT_EQ(o.status, c.status) << c.command;
    EXPECT_EQ(o.out, c.out) << c.command;
  }
  EXPECT_EQ(suitetest::listFiles(books()), before) << "no file made";
}

}  // namespace
