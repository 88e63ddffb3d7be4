// Check journal maintenance (menu choice J) in the real program: next
// month's permanent checks set up for all or selected templates, a month
// asked again until it is one to twelve, a month set up twice, the range
// erases and the erase of the whole journal; then what the checks file
// holds after the run.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/paydesk/journal_screen_test.h"

namespace disbursetest {
namespace {

constexpr std::string_view kMenuPrompt = "Enter Desired Choice or <Return> to End:";
constexpr std::string_view kMonthPrompt = "Enter month to set checks up for (1 to 12):";
constexpr std::string_view kYearPrompt = "Enter year to set checks up for:";
constexpr std::string_view kSelectQuestion = "Select Checks (Y/N) ?";
constexpr std::string_view kCheckQuestion = "Set up this check (Y/N) ?";
constexpr std::string_view kEraseQuestion = "Erase Checks (Y/N) ?";
constexpr std::string_view kFirstDate = "Enter beginning date or <Return> for today:";
constexpr std::string_view kLastDate = "Enter ending date or <Return> for today:";
constexpr char kToday[] = "122226";

// Three permanent checks (one set up for January 2027 already) and one-time
// checks of December 2026 that differ from an erasable one in one field
// each, and one entered in November.
std::vector<CheckSpec> maintenanceJournal() {
  auto oneTime = [](std::string entered, std::string post, std::string cleared) {
    return CheckSpec{.number = "13" + entered.substr(2, 2),
                     .entered = entered,
                     .due = entered,
                     .print = entered,
                     .post = std::move(post),
                     .vendor = "B200",
                     .cleared = std::move(cleared),
                     .lines = {line("5040", "10.00", "WORK " + entered, "P01")}};
  };
  return {
      {.number = "1400",
       .type = "P",
       .entered = "112026",
       .due = "123126",
       .print = "121026",
       .post = "121226",
       .vendor = "V100",
       .cleared = "Y",
       .lines = {line("5010", "500.00", "MONTHLY SERVICE", "P01"),
                 line("5020", "25.00", "FEE", "P02")}},
      {.number = "1401",
       .type = "P",
       .entered = "111526",
       .due = "121526",
       .print = "N",
       .post = "121526",
       .payee = "HARBOR INSURANCE",
       .address = "5 DOCK ST",
       .city = "SPRINGFIELD, IL",
       .zip = "62701",
       .lines = {line("5030", "120.00", "POLICY 77", "P01")}},
      {.type = "P",
       .entered = "122026",
       .due = "011027",
       .vendor = "B200",
       .lines = {line("5040", "80.00", "GROUNDS", "P01")}},
      oneTime("120126", "121026", "Y"),   // posted and cleared
      oneTime("120326", "121026", ""),    // posted, not cleared
      oneTime("120526", "Y", "Y"),        // still to post
      oneTime("120726", "A120826", "Y"),  // posted to accounts payable only
      oneTime("121026", "N", ""),         // not to post
      oneTime("113026", "121026", "Y"),   // before the range
  };
}

using Fields = std::vector<std::string>;

class Maintenance : public JournalScreenTest {
 protected:
  void SetUp() override { makeData(maintenanceJournal()); }

  // paydesk started on the data set, at the maintenance menu. The checks
  // file can be read only while paydesk does not hold it.
  void begin() {
    start(PAYDESK_PROGRAM, {}, kMainPrompt);
    step("J", kMenuPrompt);
    EXPECT_EQ(session_->screen().reversedText(0), " CREATE NEW CHECK JOURNAL ");
  }

  // Choice A up to the confirmation of the month, from the month answers.
  void askSetUp(const std::vector<std::string>& months, std::string_view year,
                std::string_view period) {
    step("A", kMonthPrompt);
    EXPECT_EQ(session_->screen().reversedText(0), " SET UP CHECKS ");
    for (std::size_t i = 0; i + 1 < months.size(); ++i) step(months[i] + "\r", kMonthPrompt);
    const std::string confirm = "Set up checks for " + std::string(period) + " (Y/N) ?";
    if (year.empty()) {
      step(months.back() + "\r", confirm);
    } else {
      step(months.back() + "\r", kYearPrompt);
      step(std::string(year) + "\r", confirm);
    }
  }

  // The message at the end of a set-up, then back at the menu.
  void expectSetUpEnd(std::string_view period, int setUp, int passedOver) {
    const std::string message = ">> Checks set up for " + std::string(period) + ": " +
                                std::to_string(setUp) + ". Already set up, passed over: " +
                                std::to_string(passedOver) + ".";
    EXPECT_EQ(session_->screen().trimmedRow(kMessageRow), message);
    step(kReturn, kMenuPrompt);
  }

  // Return at the maintenance menu and at the main menu.
  void leaveMaintenance() {
    step(kReturn, kMainPrompt);
    leave();
  }

  // Key and fields 1 to 15 of every check, in primary-key order.
  std::vector<Fields> checks() const {
    std::vector<Fields> all;
    for (const Entry& e : readIndex(data().file("checksa.fle"), 1)) {
      Fields f{e.key};
      for (int n = 1; n <= kCheckFieldCount; ++n) f.emplace_back(fieldAt(e.data, n));
      all.push_back(f);
    }
    return all;
  }
  std::vector<std::string> keys(int index) const {
    std::vector<std::string> all;
    for (const Entry& e : readIndex(data().file("checksa.fle"), index)) all.push_back(e.key);
    return all;
  }
};

// Fields of the checks of the journal as written: key, then fields 1 to 15.
const Fields kService = {"V100      261120", "1400", "P", "525.00", "112026", "112026",
                         "121026", "121226", "V100", "", "", "", "", "123126", "", "Y"};
const Fields kHarbor = {" HARBOR IN261115", "1401",      "P",
                        "120.00",           "111526",    "111526",
                        "N",                "121526",    "",
                        "HARBOR INSURANCE", "5 DOCK ST", "SPRINGFIELD, IL",
                        "62701",            "121526",    "",
                        ""};
const Fields kGrounds = {"B200      261220", "", "P", "80.00", "122026", "122026", "Y", "Y", "B200",
                         "", "", "", "", "011027", "", ""};

// The template as one-time check, and its copy for the month.
Fields oneTimeNow(Fields f) {
  f[2] = "O";
  return f;
}
Fields copyFor(Fields f, const std::string& due) {
  f[0] = f[0].substr(0, 10) + "261222";
  f[1] = "";
  f[4] = f[5] = kToday;
  f[6] = f[7] = "Y";
  f[13] = due;
  f[15] = "";
  return f;
}

TEST_F(Maintenance, SettingUpJanuaryForEveryTemplateAndThenAgain) {
  begin();
  askSetUp({"13", "0", "1"}, "27", "01/27");
  step("Y", kSelectQuestion);
  step("N", kPressReturn);
  expectSetUpEnd("01/27", 2, 1);
  leaveMaintenance();

  const std::vector<Fields> once = checks();
  auto has = [&](const Fields& f) {
    return std::find(once.begin(), once.end(), f) != once.end();
  };
  EXPECT_TRUE(has(oneTimeNow(kService)));
  EXPECT_TRUE(has(copyFor(kService, "013127")));
  EXPECT_TRUE(has(oneTimeNow(kHarbor)));
  EXPECT_TRUE(has(copyFor(kHarbor, "011527")));
  EXPECT_TRUE(has(kGrounds)) << "set up for January already, so left alone";
  EXPECT_EQ(once.size(), 3u + 2u + 6u);
  EXPECT_EQ(keys(3).size(), once.size());
  EXPECT_EQ(keys(4).size(), 8u) << "the copies have no number yet";

  // January again: every template is due in it now, none is copied twice.
  begin();
  askSetUp({"1"}, "27", "01/27");
  step("Y", kSelectQuestion);
  step("N", kPressReturn);
  expectSetUpEnd("01/27", 0, 3);
  leaveMaintenance();
  EXPECT_EQ(checks(), once);
}

TEST_F(Maintenance, SettingUpSelectedChecksShowsEachTemplate) {
  begin();
  askSetUp({"2"}, "", "02/26");
  step("Y", kSelectQuestion);
  // Index-1 order: the insurance, the grounds, then the service.
  step("Y", kCheckQuestion);
  EXPECT_EQ(session_->screen().trimmedRow(4).substr(0, 24), "Payee:  HARBOR INSURANCE");
  EXPECT_NE(session_->screen().trimmedRow(3).find("Permanent"), std::string::npos);
  step("N", kCheckQuestion);
  EXPECT_EQ(session_->screen().trimmedRow(4).substr(0, 21), "Payee:  BOLT ELECTRIC");
  step("N", kCheckQuestion);
  EXPECT_EQ(session_->screen().trimmedRow(4).substr(0, 22), "Payee:  ACME SUPPLY CO");
  step("Y", kPressReturn);
  EXPECT_EQ(session_->screen().trimmedRow(4), "Payee:                                  YTD Payments:")
      << "the check display is blanked";
  expectSetUpEnd("02/26", 1, 0);
  leaveMaintenance();

  const std::vector<Fields> after = checks();
  EXPECT_EQ(std::count(after.begin(), after.end(), kHarbor), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), kGrounds), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), oneTimeNow(kService)), 1);
  // Due on the 31st: the copy falls on the last day of February.
  EXPECT_EQ(std::count(after.begin(), after.end(), copyFor(kService, "022826")), 1);
  EXPECT_EQ(after.size(), 10u);
}

TEST_F(Maintenance, ErasingClearedThenOneTimeChecks) {
  const std::vector<Fields> before = checks();
  begin();
  step("B", kEraseQuestion);
  step("N", kMenuPrompt);
  leaveMaintenance();
  EXPECT_EQ(checks(), before) << "nothing erased without a Y";

  begin();
  step("B", kEraseQuestion);
  step("Y", kFirstDate);
  step("120126\r", kLastDate);
  step("123126\r", kMenuPrompt);
  leaveMaintenance();
  EXPECT_EQ(keys(1), (std::vector<std::string>{" HARBOR IN261115", "B200      261130",
                                               "B200      261203", "B200      261205",
                                               "B200      261207", "B200      261210",
                                               "B200      261220", "V100      261120"}));

  begin();
  step("C", kEraseQuestion);
  step("Y", kFirstDate);
  step("120126\r", kLastDate);
  step("123126\r", kMenuPrompt);
  leaveMaintenance();

  // Left: the permanent checks, the one still to post, the one posted to
  // accounts payable only, and the one entered before the range.
  const std::vector<std::string> left = {" HARBOR IN261115", "B200      261130",
                                         "B200      261205", "B200      261207",
                                         "B200      261220", "V100      261120"};
  EXPECT_EQ(keys(1), left);
  EXPECT_EQ(keys(2), (std::vector<std::string>{"261115", "261120", "261130", "261205", "261207",
                                               "261220"}));
  EXPECT_EQ(keys(3).size(), left.size());
  EXPECT_EQ(keys(4), (std::vector<std::string>{"0000001305", "0000001307", "0000001330",
                                               "0000001400", "0000001401"}));
}

TEST_F(Maintenance, ErasingAllKeepsTheCheckNumberCounter) {
  ASSERT_EQ(readIndex(data().file("checksa.fle"), 10).size(), 1u);
  begin();
  step("D", kEraseQuestion);
  step("Y", kMenuPrompt);
  EXPECT_EQ(session_->timesWritten("Creating new check journal"), 1);

  // The journal is open again: a set-up finds nothing to do.
  askSetUp({"1"}, "27", "01/27");
  step("Y", kSelectQuestion);
  step("N", kPressReturn);
  expectSetUpEnd("01/27", 0, 0);
  leaveMaintenance();

  using namespace std::string_literals;
  const std::vector<Entry> all = readIndex(data().file("checksa.fle"), 10);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].key, "NEXT");
  EXPECT_EQ(all[0].data, "1001\0"s);
  for (int index : {1, 2, 3, 4}) EXPECT_EQ(keys(index), std::vector<std::string>{}) << index;
  for (const auto& f : std::filesystem::directory_iterator(data().path())) {
    EXPECT_EQ(f.path().filename().string().find(".new"), std::string::npos) << f.path();
  }
}

// Checks entered around the turn of the century and a template due on the
// last day of 1999, worked on 12/20/99.
std::vector<CheckSpec> centuryJournal() {
  auto posted = [](std::string entered) {
    return CheckSpec{.number = "7" + entered.substr(2, 2) + entered.substr(4, 2),
                     .entered = entered,
                     .due = entered,
                     .print = entered,
                     .post = entered,
                     .vendor = "B200",
                     .lines = {line("5040", "10.00", "WORK " + entered, "P01")}};
  };
  return {
      posted("120199"), posted("121599"), posted("123199"), posted("010100"),
      posted("011500"), posted("020100"),
      {.number = "1400",
       .type = "P",
       .entered = "112099",
       .due = "123199",
       .print = "120199",
       .post = "120299",
       .vendor = "V100",
       .lines = {line("5010", "500.00", "MONTHLY SERVICE", "P01")}},
  };
}

class Century : public Maintenance {
 protected:
  void SetUp() override { makeData(centuryJournal()); }
};

TEST_F(Century, ErasingAcrossTheTurnAndSettingUpJanuary2000) {
  start(PAYDESK_PROGRAM, {}, kMainPrompt);
  step("L", "Enter new date or <Return> for no change:");
  step("122099\r", kMainPrompt);
  step("J", kMenuPrompt);
  step("C", kEraseQuestion);
  step("Y", kFirstDate);
  step("121099\r", kLastDate);
  step("013100\r", kMenuPrompt);
  askSetUp({"1"}, "00", "01/00");
  step("Y", kSelectQuestion);
  step("N", kPressReturn);
  expectSetUpEnd("01/00", 1, 0);
  leaveMaintenance();

  // The checks of 12/15/99 to 01/15/00 are gone; those of 12/01/99 and
  // 02/01/00 lie outside the range.
  EXPECT_EQ(keys(2), (std::vector<std::string>{"000201", "991120", "991201", "991220"}));
  const std::vector<Fields> after = checks();
  EXPECT_EQ(std::count(after.begin(), after.end(),
                       Fields{"V100      991220", "", "P", "500.00", "122099", "122099", "Y", "Y",
                              "V100", "", "", "", "", "013100", "", ""}),
            1);
}

}  // namespace
}  // namespace disbursetest
