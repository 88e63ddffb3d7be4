// Journal maintenance and reconciliation below the screen: the month and
// year answers, the copy's due date, the rules that erase a check, the
// bank balance; setting up a template and erasing a check on a real
// journal, also across the turn of the century; and what a failure or a
// power cut at every I/O of a set-up, an erase and the renewal of the
// whole journal leaves, with the fault environment under paydesk's own
// checks file handle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disburse/check_record.h"
#include "disburse/erase_checks.h"
#include "disburse/issue_register.h"
#include "disburse/module_files.h"
#include "disburse/permanent_checks.h"
#include "disburse/reconciliation.h"
#include "disburse/run_state.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/index_entries_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "records/records.h"
#include "records/run_state.h"

namespace {

using kf::kOk;
using Entry = kf::testing::IndexEntry;

// ---------------------------------------------------------------------------
// The answers and the dates of a set-up.

TEST(SetUpAnswers, MonthIsAskedAgainUntilOneToTwelve) {
  const std::map<std::string, std::string> cases = {
      {"0", ""},   {"13", ""},   {"7", "07"}, {"07", "07"}, {"1", "01"},
      {"12", "12"}, {"", ""},    {"ab", ""},  {"-3", ""},   {" 9", "09"},
  };
  for (const auto& [answer, month] : cases) EXPECT_EQ(setUpMonth(answer), month) << answer;
}

TEST(SetUpAnswers, YearIsOneOrTwoDigits) {
  const std::map<std::string, std::string> cases = {
      {"85", "85"}, {"5", "05"}, {"00", "00"}, {"", ""}, {"8a", ""}, {" 5", ""}};
  for (const auto& [answer, year] : cases) EXPECT_EQ(setUpYear(answer), year) << answer;
}

TEST(SetUpDates, TheCopyKeepsTheDayTheMonthHas) {
  struct Case {
    const char* due;
    const char* month;
    const char* year;
    const char* copy;
  } cases[] = {
      {"021585", "03", "85", "031585"},  // month 3 on 02/20/85
      {"122885", "01", "86", "012886"},  // month 1 with its year
      {"123199", "01", "00", "013100"},  // December 1999 into January 2000
      {"013185", "04", "85", "043085"},  // 31 in April
      {"013185", "02", "85", "022885"},  // 29 to 31 in February of a common year
      {"012985", "02", "85", "022885"},
      {"013100", "02", "00", "022900"},  // 2000 is a leap year
      {"013184", "02", "84", "022984"},
      {"013185", "03", "85", "033185"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copyDueDate(c.due, c.month, c.year), c.copy) << c.due << " " << c.month;
  }
}

TEST(SetUpDates, ATemplateDueInTheMonthIsSetUpAlready) {
  EXPECT_TRUE(alreadySetUp("031585", "03", "85"));
  EXPECT_FALSE(alreadySetUp("021585", "03", "85"));
  EXPECT_FALSE(alreadySetUp("031584", "03", "85"));
  EXPECT_FALSE(alreadySetUp("", "03", "85"));
}

// ---------------------------------------------------------------------------
// Which checks an erase takes.

// A check differing from an erasable one-time check in the fields given.
std::string packedCheck(std::map<int, std::string> changes) {
  std::map<int, std::string> f = {{kCheckType, "O"},
                                  {kCheckEntryDate, "031085"},
                                  {kCheckPostStatus, "031585"},
                                  {kCheckCleared, "Y"}};
  for (auto& [n, text] : changes) f[n] = text;
  std::string packed;
  for (int n = 1; n <= kCheckFieldCount; ++n) packed += f[n] + '\0';
  return packed + '\0';  // no lines
}

TEST(EraseRules, EachFieldDecides) {
  struct Case {
    const char* name;
    std::map<int, std::string> changes;
    bool cleared;  // erased by "Erase cleared checks"
    bool oneTime;  // erased by "Erase only one time checks"
  } cases[] = {
      {"posted and cleared", {}, true, true},
      {"permanent", {{kCheckType, "P"}}, false, false},
      {"to post", {{kCheckPostStatus, "Y"}}, false, false},
      {"posted to accounts payable", {{kCheckPostStatus, "A031285"}}, false, false},
      {"not to post", {{kCheckPostStatus, "N"}}, true, true},
      {"posted, not cleared", {{kCheckCleared, ""}}, false, true},
      {"cleared mark other than Y", {{kCheckCleared, "N"}}, false, true},
      {"entered on the first day", {{kCheckEntryDate, "030185"}}, true, true},
      {"entered on the last day", {{kCheckEntryDate, "033185"}}, true, true},
      {"entered the day before", {{kCheckEntryDate, "022885"}}, false, false},
      {"entered the day after", {{kCheckEntryDate, "040185"}}, false, false},
  };
  for (const Case& c : cases) {
    const std::string packed = packedCheck(c.changes);
    EXPECT_EQ(isErasable(packed, kEraseCleared, "030185", "033185"), c.cleared) << c.name;
    EXPECT_EQ(isErasable(packed, kEraseOneTime, "030185", "033185"), c.oneTime) << c.name;
  }
}

TEST(EraseRules, ARangeAcrossTheCenturyGoesByCalendar) {
  struct Case {
    const char* entered;
    bool erased;
  } cases[] = {{"121599", true}, {"123199", true}, {"010100", true},
               {"011500", true}, {"120199", false}, {"020100", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(isErasable(packedCheck({{kCheckEntryDate, c.entered}}), kEraseOneTime, "121099",
                         "013100"),
              c.erased)
        << c.entered;
  }
}

TEST(BankBalance, TheWorkedCases) {
  EXPECT_EQ(bankBalance({.cashOnBooks = 500000,
                         .notCleared = 120000,
                         .charges = 1500,
                         .interest = 350,
                         .deposits = 40000}),
            578850);
  // Return at the three amount questions: cash on books plus checks out.
  EXPECT_EQ(bankBalance({.cashOnBooks = 500000, .notCleared = 120000}), 620000);
}

// ---------------------------------------------------------------------------
// Set-up and erase on a journal.

constexpr char kPath[] = "/data/checksa.fle";
constexpr char kLedgerPath[] = "/ledger/ledgera.fle";  // not beside the journal

// The checks file, and the ledger whose chart a check's lines are looked
// up in (empty: every account name is empty).
void createJournalFiles() {
  ASSERT_EQ(gChecksFile.create(kPath), kf::kOk);
  ASSERT_EQ(gLedgerFile.create(kLedgerPath), kf::kOk);
}
void closeJournalFiles() {
  (void)gChecksFile.close();
  (void)gLedgerFile.close();
}

struct Check {
  std::map<int, std::string> field;
  std::vector<DistributionLine> lines;
};

DistributionLine line(std::string account, std::string amount) {
  return {std::move(account), "", std::move(amount), "RENT", "P01"};
}

// A permanent check: monthly rent to a payee outside the vendor file, due
// on the day given, printed, posted and cleared last month.
Check rentTemplate(std::string_view payee, std::string_view entered, std::string_view due) {
  return {{{kCheckNumber, "1204"},
           {kCheckType, "P"},
           {kCheckAmount, "950.00"},
           {kCheckEntryDate, std::string(entered)},
           {kCheckLastUpdate, std::string(entered)},
           {kCheckPrintStatus, std::string(entered)},
           {kCheckPostStatus, std::string(entered)},
           {kCheckPayeeName, std::string(payee)},
           {kCheckPayeeAddress, "9 HILL RD"},
           {kCheckDueDate, std::string(due)},
           {kCheckCleared, "Y"}},
          {line("5010", "900.00"), line("5020", "50.00")}};
}

void add(kf::KeyedFile& file, const Check& c) {
  gFields.clear();
  for (const auto& [n, text] : c.field) gFields.set(n, text);
  gLines = LineTable{};
  for (std::size_t i = 0; i < c.lines.size(); ++i) gLines.line[i + 1] = c.lines[i];
  gLines.count = static_cast<int>(c.lines.size());
  ASSERT_FALSE(tryAddCheckRecord(file, gLines.count));
}

std::vector<Entry> entries(kf::KeyedFile& file) {
  return kf::testing::indexEntries(file, {1, 2, 3, 4, 10});
}

// Puts index 1 on the check with this primary key and loads it into the
// working copy, as the set-up run does; returns the stored record.
std::string reach(kf::KeyedFile& file, std::string_view key) {
  char record[kMaxPackedCheck];
  EXPECT_EQ(kf::findAtOrAfter(file, kCheckPrimaryIndex, key, 0, record, sizeof record), kOk);
  std::string stored(record, static_cast<std::size_t>(file.bytesRead()));
  unpackCheckRecord(stored);
  return stored;
}

// Fields 1 to 15 of every check, in index-1 order.
std::vector<std::vector<std::string>> checkFields(kf::KeyedFile& file) {
  std::vector<std::vector<std::string>> checks;
  for (const Entry& e : kf::testing::indexEntries(file, {1})) {
    std::vector<std::string> f;
    for (int n = 1; n <= kCheckFieldCount; ++n) f.emplace_back(fieldAt(e.data, n));
    checks.push_back(f);
  }
  return checks;
}

// paydesk's checks file handle on a simulated disk.
class JournalTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = "022085";
    scoped_ = std::make_unique<kf::ScopedDefaultEnv>(env_.get());
    createJournalFiles();
  }
  void TearDown() override {
    closeJournalFiles();
    kf::closeAllFiles();
    scoped_.reset();
  }

  std::unique_ptr<kf::FaultEnv> env_ = std::make_unique<kf::FaultEnv>();
  std::unique_ptr<kf::ScopedDefaultEnv> scoped_;
};

TEST_F(JournalTest, SettingUpMarchOnFebruaryTwentieth) {
  add(gChecksFile, rentTemplate("LANDLORD", "012085", "021585"));
  const std::string stored = reach(gChecksFile, " LANDLORD 850120");
  ASSERT_FALSE(trySetUpCheck(gChecksFile, stored, "03", "85"));

  using Fields = std::vector<std::string>;
  EXPECT_EQ(checkFields(gChecksFile),
            (std::vector<Fields>{
                // The old template, one time now, with its history as it was.
                {"1204", "O", "950.00", "012085", "012085", "012085", "012085", "", "LANDLORD",
                 "9 HILL RD", "", "", "021585", "", "Y"},
                // The copy for March: no number, not cleared, to print and post.
                {"", "P", "950.00", "022085", "022085", "Y", "Y", "", "LANDLORD", "9 HILL RD", "",
                 "", "031585", "", ""},
            }));
  // The copy is due in March and has no number entry; its lines came along.
  const std::vector<Entry> due = kf::testing::indexEntries(gChecksFile, {3});
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[1].key, "850315");
  EXPECT_EQ(kf::testing::indexEntries(gChecksFile, {4}).size(), 1u);
  reach(gChecksFile, " LANDLORD 850220");
  EXPECT_EQ(gLines.count, 2);
  EXPECT_EQ(gLines.line[2].amount, "50.00");
}

TEST_F(JournalTest, SettingUpJanuary2000InDecember1999) {
  gChain.currentDate = "122099";
  add(gChecksFile, rentTemplate("LANDLORD", "112099", "123199"));
  const std::string stored = reach(gChecksFile, " LANDLORD 991120");
  ASSERT_FALSE(trySetUpCheck(gChecksFile, stored, "01", "00"));
  std::vector<CheckPlace> templates;
  ASSERT_FALSE(findTemplates(gChecksFile, &templates));
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0].key, " LANDLORD 991220");
  reach(gChecksFile, templates[0].key);
  EXPECT_EQ(gFields.text(kCheckDueDate), "013100");
  EXPECT_EQ(gFields.text(kCheckEntryDate), "122099");
  EXPECT_TRUE(alreadySetUp(gFields.text(kCheckDueDate), "01", "00"));
}

TEST_F(JournalTest, EraseGoesOnWithTheCheckAfter) {
  Check a = rentTemplate("ALPHA", "031085", "031585");
  a.field[kCheckType] = "O";
  Check b = a;
  b.field[kCheckPayeeName] = "BETA";
  Check c = a;
  c.field[kCheckPayeeName] = "GAMMA";
  for (const Check& check : {a, b, c}) add(gChecksFile, check);
  ASSERT_EQ(kf::findAtOrAfter(gChecksFile, kCheckPrimaryIndex, " BETA", 0, nullptr, 0), kOk);
  ASSERT_FALSE(tryEraseCheck(gChecksFile));
  ASSERT_EQ(gChecksFile.next(kCheckPrimaryIndex, nullptr, 0), kOk);
  EXPECT_EQ(gChecksFile.currentKey(), " GAMMA    850310");
  const std::vector<Entry> left = entries(gChecksFile);
  EXPECT_EQ(left.size(), 8u) << "two checks of four entries each";
  for (const Entry& e : left) EXPECT_EQ(e.data.find("BETA"), std::string::npos) << e.key;
}

TEST_F(JournalTest, RenewingKeepsTheCounterAndTheIssueRegisterAndNothingElse) {
  add(gChecksFile, rentTemplate("LANDLORD", "012085", "021585"));
  ASSERT_EQ(gChecksFile.store(kCheckControlIndex, "NEXT", 0, "1207", 5), kOk);
  // A void the bank has not been told of yet, and an issue it has.
  const std::string pendingVoid =
      packTexts({"V", "1204", "012085", "950.00", "LANDLORD", "021085", ""});
  const std::string reported = packTexts({"I", "1205", "012085", "75.00", "ACME", "", "013085"});
  ASSERT_EQ(gChecksFile.add(kIssueRegisterIndex, issueRegisterKey("1204", 'V'), 7,
                            pendingVoid.data(), static_cast<int>(pendingVoid.size())),
            kOk);
  ASSERT_EQ(gChecksFile.add(kIssueRegisterIndex, issueRegisterKey("1205", 'I'), 8, reported.data(),
                            static_cast<int>(reported.size())),
            kOk);
  const std::vector<Entry> register5 = kf::testing::indexEntries(gChecksFile, {5});
  ASSERT_EQ(renewJournal(gChecksFile, kPath), Renewal::kDone);
  ASSERT_TRUE(gChecksFile.isOpen());
  EXPECT_EQ(entries(gChecksFile), (std::vector<Entry>{{10, "NEXT", 0, std::string("1207\0", 5)}}));
  EXPECT_EQ(kf::testing::indexEntries(gChecksFile, {5}), register5);
  EXPECT_TRUE(findIssueRecord(gChecksFile, "1204", 'V', 7).has_value());
  std::vector<std::string> names;
  ASSERT_EQ(env_->listDir("/data", &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"checksa.fle"}) << "nothing is left beside it";

  // A journal without a counter renews to an empty one.
  ASSERT_EQ(renewJournal(gChecksFile, kPath), Renewal::kDone);
  ASSERT_EQ(gChecksFile.deleteEntry(kCheckControlIndex, "NEXT", 0), kOk);
  ASSERT_EQ(renewJournal(gChecksFile, kPath), Renewal::kDone);
  EXPECT_EQ(entries(gChecksFile), std::vector<Entry>{});
}

TEST_F(JournalTest, ALeftoverOfACutOffRenewalIsReplaced) {
  env_->setContents(std::string(kPath) + ".new", "left by an erase the power cut off");
  ASSERT_EQ(gChecksFile.store(kCheckControlIndex, "NEXT", 0, "88", 3), kOk);
  ASSERT_EQ(renewJournal(gChecksFile, kPath), Renewal::kDone);
  EXPECT_EQ(entries(gChecksFile), (std::vector<Entry>{{10, "NEXT", 0, std::string("88\0", 3)}}));
}

// ---------------------------------------------------------------------------
// A failure or a power cut at every I/O.

// One operation on the journal, made ready by `prepare`.
struct Operation {
  const char* name;
  std::function<void()> prepare;
  std::function<bool()> run;  // true when it reports success
  // Whether a refused I/O may leave the change made all the same: the
  // renewal reports a journal that did not open again, whichever it is.
  bool refusalMayLeaveAfter;
};

void twoTemplates() {
  add(gChecksFile, rentTemplate("LANDLORD", "012085", "021585"));
  add(gChecksFile, rentTemplate("STORAGE", "012085", "021085"));
  ASSERT_EQ(gChecksFile.store(kCheckControlIndex, "NEXT", 0, "1207", 5), kOk);
}

const Operation kOperations[] = {
    {"setting up one check", twoTemplates,
     [] {
       const std::string stored = reach(gChecksFile, " LANDLORD");
       return !trySetUpCheck(gChecksFile, stored, "03", "85");
     },
     false},
    {"erasing one check", twoTemplates,
     [] {
       reach(gChecksFile, " STORAGE");
       return !tryEraseCheck(gChecksFile);
     },
     false},
    {"renewing the journal", twoTemplates,
     [] {
       const Renewal renewal = renewJournal(gChecksFile, kPath);
       // Told it could not be made, the user goes on with the old journal.
       if (renewal == Renewal::kNotCreated) {
         EXPECT_TRUE(gChecksFile.isOpen());
         EXPECT_EQ(gChecksFile.find(kCheckPrimaryIndex, " LANDLORD", 0, nullptr, 0), 2);
       }
       return renewal == Renewal::kDone;
     },
     true},
};

enum class Break { kFailOnce, kCutPower };

// Runs the operation on a fresh simulated disk with its n-th I/O broken;
// the journal as a new run would find it afterwards. *reached tells
// whether the operation got as far as its n-th I/O.
std::vector<Entry> journalAfter(const Operation& op, Break how, long n, bool* reached,
                                bool* succeeded) {
  auto env = std::make_unique<kf::FaultEnv>();
  std::vector<Entry> found;
  {
    kf::ScopedDefaultEnv scoped(env.get());
    createJournalFiles();
    op.prepare();
    const long start = env->ioCount();
    if (how == Break::kCutPower) {
      env->cutPowerAt(n);
    } else {
      env->failIoAt(n, n % 2 == 0 ? EIO : ENOSPC);
    }
    *succeeded = op.run();
    *reached = env->ioCount() - start >= n;
    env->failIoAt(0, 0);
    if (how == Break::kCutPower) {
      closeJournalFiles();
      kf::dropAllFiles(env.get());
      env = env->afterPowerLoss(kf::FaultEnv::PowerLoss::kTear, static_cast<std::uint32_t>(n));
    } else {
      closeJournalFiles();
      kf::closeAllFiles();
    }
  }
  kf::KeyedFile file(env.get());
  EXPECT_EQ(file.open(kPath), kOk);
  found = entries(file);
  EXPECT_EQ(file.close(), kOk);
  kf::closeAllFiles();
  return found;
}

TEST(JournalFaults, TheJournalHoldsTheCheckBeforeOrAfterWhole) {
  gChain.currentDate = "022085";
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    std::vector<Entry> before, after;
    {
      kf::FaultEnv env;
      kf::ScopedDefaultEnv scoped(&env);
      createJournalFiles();
      op.prepare();
      before = entries(gChecksFile);
      ASSERT_TRUE(op.run());
      after = entries(gChecksFile);
      ASSERT_NE(before, after);
      closeJournalFiles();
      kf::closeAllFiles();
    }
    for (Break how : {Break::kFailOnce, Break::kCutPower}) {
      int broken = 0;
      for (long n = 1;; ++n) {
        SCOPED_TRACE((how == Break::kCutPower ? "power cut at I/O " : "failing I/O ") +
                     std::to_string(n));
        bool reached = false;
        bool succeeded = false;
        const std::vector<Entry> found = journalAfter(op, how, n, &reached, &succeeded);
        if (!succeeded) ++broken;
        if (succeeded) {
          // Reported done: on disk already, whatever came after.
          EXPECT_EQ(found, after);
        } else if (how == Break::kFailOnce && !op.refusalMayLeaveAfter) {
          EXPECT_EQ(found, before);
        } else {
          EXPECT_TRUE(found == before || found == after) << testing::PrintToString(found);
        }
        if (!reached || HasFailure()) break;
      }
      EXPECT_GT(broken, 0);
    }
  }
}

}  // namespace
