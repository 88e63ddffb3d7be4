// "Special Checks" in the real program on a data set of eleven properties
// (fixtures/computed_checks_company.json): a management fee check over all of them
// in checks of nine lines, one whose fee is nothing, owner withdrawal
// checks with the owner browse, and a property whose cash is below its
// reserve; then what the checks file holds after the run.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/paydesk/entry_session.h"

namespace entrytest {
namespace {

constexpr std::string_view kSpecialTitle = " SPECIAL CHECKS ";
constexpr std::string_view kMultipleQuestion = "Do you want a multiple property check (Y/N)?";
constexpr std::string_view kAllQuestion = "Do you want all properties (Y/N)?";
constexpr std::string_view kDuePrompt = "Enter due date or <Return> for today:";
constexpr std::string_view kLinePrompt = "Enter Number to change or <Return> if done:";
constexpr std::string_view kAddQuestion = "Enter 'Y' to add record or 'N' to quit:";
constexpr std::string_view kDevicePrompt =
    "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end:";
constexpr std::string_view kPostQuestion = "Do you want to post Accounts Payable now (Y/N) ?";
constexpr std::string_view kContinue = "Press <Return> to continue:";
constexpr std::string_view kOwnerPrompt = "Enter Owner or <Return> to end:";
constexpr std::string_view kBrowsePrompt = "Enter <S>elect, <N>ext, <P>rev or <Return> to quit:";
constexpr std::string_view kPropertyPrompt =
    "Enter Property to be Current or <Return> for no change:";
// Row 4 of the check screen without a payee.
constexpr std::string_view kEmptyPayeeRow = "Payee:                                  YTD Payments:";

class SpecialChecksTest : public EntrySessionTest {
 protected:
  void SetUp() override {
    data_ = std::make_unique<startuptest::DataSet>(SPECIAL_DESCRIPTION);
    ASSERT_TRUE(data_->ok()) << data_->why();
  }

  // From the main menu to the special checks menu.
  void openSpecialChecks() { step("H", kSpecialTitle, 0); }

  // "Set Current Property" of the special checks menu.
  void makeCurrent(std::string_view property) {
    step("C", kPropertyPrompt);
    step(std::string(property) + std::string(kReturn), kSpecialTitle, 0);
  }

  // Today's entries on the screen, then the accounts payable question
  // answered.
  void listTodayAndAnswer(std::string_view post) {
    step("S", "*** TOTALS ***", -1);
    ASSERT_TRUE(session_.waitForText(kDevicePrompt, kPromptRow)) << session_.screen().text();
    step(kReturn, kPostQuestion);
    step(post, kContinue);
  }

  // Return at the special checks menu, then at the main menu.
  void leaveSpecialChecks() {
    step(kReturn, kMenuPrompt);
    leave();
  }

  std::string messageRow() { return session_.screen().trimmedRow(kMessageRow); }

  // The checks file holds the counter alone, as the data set was made.
  void expectNoCheck() { EXPECT_EQ(checkEntries(), std::vector<Entry>{counterEntry()}); }
  static Entry counterEntry() { return {10, "NEXT", 0, packTexts({"2000"})}; }

  // The checks file holds one check entered today, due today, under its key
  // and the record id it was given.
  void expectOneCheck(const std::string& key, const std::string& stored) {
    const std::vector<Entry> got = checkEntries();
    ASSERT_EQ(got.size(), 4u) << testing::PrintToString(got);
    const std::int32_t id = got[0].id;
    EXPECT_EQ(got, (std::vector<Entry>{{1, key, id, stored},
                                       {2, "260315", id, key + '\0'},
                                       {3, "260315", id, key + '\0'},
                                       counterEntry()}));
  }

  // The check record as stored, from the fields 1 to 15 and the lines.
  static std::string record(std::vector<std::string> fields,
                            const std::vector<DistributionLine>& lines) {
    std::string packed;
    for (const std::string& f : fields) packed += packTexts({f});
    packed.push_back(static_cast<char>(lines.size()));
    for (const DistributionLine& l : lines) {
      packed += packTexts({l.account, l.amount, l.description, l.property});
    }
    return packed;
  }
};

// Line n of the check screen: the account ending in column 11, its name
// at 14, the amount in the 11 columns from 35, the description at 48, the
// property at 70.
std::string screenLine(int n, std::string_view account, std::string_view name,
                       std::string_view amount, std::string_view description,
                       std::string_view property) {
  std::string text(80, ' ');
  auto put = [&](int column, std::string_view part) {
    text.replace(static_cast<std::size_t>(column), part.size(), part);
  };
  put(0, std::to_string(n) + " -");
  put(12 - static_cast<int>(account.size()), account);
  put(14, name);
  put(46 - static_cast<int>(amount.size()), amount);
  put(48, description);
  put(70, property);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string feeScreenLine(int n, std::string_view amount, std::string_view property) {
  return screenLine(n, "6010", "MANAGEMENT FEES", amount, "Management Fee", property);
}

// A management fee line as stored.
DistributionLine feeLine(std::string amount, std::string property) {
  return line("6010", std::move(amount), "Management Fee", std::move(property));
}

TEST_F(SpecialChecksTest, ManagementFeeOverAllPropertiesInChecksOfNineLines) {
  start();
  openSpecialChecks();
  EXPECT_EQ(session_.screen().trimmedRow(3), "                      <A>  Owner Check");
  EXPECT_EQ(session_.screen().trimmedRow(4), "                      <B>  Management Check");
  EXPECT_EQ(session_.screen().trimmedRow(5), "                      <C>  Set Current Property");

  // A blank at the menu runs the management fee check.
  step(" ", kMultipleQuestion);
  EXPECT_NE(session_.screen().rows[0].find(" MANAGEMENT CHECK "), std::string::npos);
  expectAt(3, 38, "One time");
  expectAt(4, 8, "BRIGHTWATER MGMT");
  expectAt(5, 8, "400 CENTRAL AVE");
  expectAt(6, 8, "SPRINGDALE, IL 60601");
  expectAt(5, 54, "To Print");
  expectAt(6, 53, "To Post");
  expectAt(7, 65, "$10,000.00");
  step("Y", kAllQuestion);

  // The first nine properties in id order, each fee under its terms.
  step("Y", kDuePrompt);
  const std::vector<std::pair<const char*, const char*>> firstLines = {
      {"$60.00", "ASH"},    {"$85.00", "BIRCH"}, {"$100.00", "CEDAR"},
      {"$0.00", "DOGWOOD"}, {"$0.00", "ELM"},    {"$90.00", "FIR"},
      {"$90.00", "GUM"},    {"$10.00", "HAZEL"}, {"$50.00", "IVY"},
  };
  for (std::size_t i = 0; i < firstLines.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(session_.screen().trimmedRow(8 + n),
              feeScreenLine(n, firstLines[i].first, firstLines[i].second));
  }
  expectAt(19, 19, "Check Amount:       $485.00");
  answer("", kLinePrompt);
  step(kReturn, kAddQuestion);

  // The second check: the two properties left, the same payee.
  step("Y", kDuePrompt);
  expectAt(7, 65, "$9,515.00");
  expectAt(4, 8, "BRIGHTWATER MGMT");
  EXPECT_EQ(session_.screen().trimmedRow(9), feeScreenLine(1, "$100.00", "JUNIPER"));
  EXPECT_EQ(session_.screen().trimmedRow(10), feeScreenLine(2, "$90.00", "KAPOK"));
  expectAt(12, 19, "Check Amount:       $190.00");
  EXPECT_EQ(session_.screen().trimmedRow(13), "");
  answer("040126", kLinePrompt);
  step(kReturn, kAddQuestion);
  step("Y", kDevicePrompt);

  listTodayAndAnswer("N");
  EXPECT_EQ(messageRow(), " >> Accounts Payable not posted at this time!");
  step(kReturn, kSpecialTitle, 0);
  leaveSpecialChecks();

  // The property walked over is not handed on.
  EXPECT_EQ(data_->handOver("CURPROP"), "ASH");
  const std::vector<Entry> got = checkEntries();
  ASSERT_EQ(got.size(), 7u) << testing::PrintToString(got);
  const std::string key = " BRIGHTWAT260315";
  const std::int32_t first = got[0].id;
  const std::int32_t second = got[1].id;
  EXPECT_LT(first, second);
  auto header = [](std::string amount, std::string due) {
    return std::vector<std::string>{"",
                                    "O",
                                    std::move(amount),
                                    "031526",
                                    "031526",
                                    "Y",
                                    "Y",
                                    "",
                                    "BRIGHTWATER MGMT",
                                    "400 CENTRAL AVE",
                                    "SPRINGDALE, IL",
                                    "60601",
                                    std::move(due),
                                    "",
                                    ""};
  };
  const std::vector<Entry> want = {
      {1, key, first,
       record(header("485.00", "031526"),
              {feeLine("60.00", "ASH"), feeLine("85.00", "BIRCH"), feeLine("100.00", "CEDAR"),
               feeLine("0.00", "DOGWOOD"), feeLine("0.00", "ELM"), feeLine("90.00", "FIR"),
               feeLine("90.00", "GUM"), feeLine("10.00", "HAZEL"), feeLine("50.00", "IVY")})},
      {1, key, second,
       record(header("190.00", "040126"),
              {feeLine("100.00", "JUNIPER"), feeLine("90.00", "KAPOK")})},
      {2, "260315", first, key + '\0'},
      {2, "260315", second, key + '\0'},
      {3, "260315", first, key + '\0'},
      {3, "260401", second, key + '\0'},
      counterEntry(),
  };
  EXPECT_EQ(got, want);
}

TEST_F(SpecialChecksTest, AManagementFeeCheckOfNothingIsNotAdded) {
  start();
  openSpecialChecks();
  makeCurrent("DOGWOOD");
  EXPECT_EQ(session_.screen().trimmedRow(2).substr(61), "Property  DOGWOOD");
  step("B", kMultipleQuestion);
  step("N", kDuePrompt);
  EXPECT_EQ(session_.screen().trimmedRow(9), feeScreenLine(1, "$0.00", "DOGWOOD"));
  answer("", kLinePrompt);
  step(kReturn, kContinue);
  EXPECT_EQ(messageRow(), " >> Check amount is not above zero. Record not entered!!");
  step(kReturn, kSpecialTitle, 0);
  leaveSpecialChecks();

  EXPECT_EQ(data_->handOver("CURPROP"), "DOGWOOD");
  expectNoCheck();
}

TEST_F(SpecialChecksTest, AFaultAmongThePropertiesHandsTheUsersPropertyOn) {
  // CEDAR, the third property, has no record of the income account.
  ASSERT_TRUE(data_->removeEntry("ledgera.fle", 2, "CEDAR     4010"));
  start();
  openSpecialChecks();
  step("B", kMultipleQuestion);
  step("Y", kAllQuestion);
  step("Y", "Please copy error message and call Velmark immediately!!", -1);
  EXPECT_NE(messageRow().find("Error in locating account total. Account = 4010."),
            std::string::npos)
      << messageRow();
  session_.send(kReturn);
  auto status = session_.waitForExit();
  ASSERT_TRUE(status.has_value()) << session_.screen().text();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  std::string why;
  EXPECT_TRUE(session_.terminalRestored(&why)) << why;

  EXPECT_EQ(data_->handOver("CURPROP"), "ASH");
  expectNoCheck();
}

TEST_F(SpecialChecksTest, OwnerWithdrawalsWithTheOwnerBrowse) {
  start();
  openSpecialChecks();
  step("A", kOwnerPrompt);
  EXPECT_NE(session_.screen().rows[0].find(" OWNER CHECK "), std::string::npos);
  expectAt(7, 65, "$10,000.00");

  // The first owner at or after the name typed, then the others of ASH.
  answer("S", kBrowsePrompt);
  expectAt(4, 8, "JOHN SMITH ");
  expectAt(5, 8, "5 LAKE DR ");
  expectAt(6, 8, "OAK HOLLOW, IL 60239 ");
  step("P", kBrowsePrompt);
  expectAt(4, 8, "MARY JONES ");
  step("P", kBrowsePrompt);
  expectAt(4, 8, "AMY ADAMS ");
  step("P", kBrowsePrompt);
  EXPECT_EQ(messageRow(), ">> No more records.");
  EXPECT_EQ(session_.screen().trimmedRow(4), kEmptyPayeeRow);
  step("S", kBrowsePrompt);
  EXPECT_EQ(messageRow(), ">> No current record.");
  step("N", kBrowsePrompt);
  expectAt(4, 8, "AMY ADAMS ");
  EXPECT_EQ(messageRow(), "");
  step("N", kBrowsePrompt);
  step("N", kBrowsePrompt);
  expectAt(4, 8, "JOHN SMITH ");
  // BIRCH's owner comes next in the file but is not one of ASH's.
  step("N", kBrowsePrompt);
  EXPECT_EQ(messageRow(), ">> No more records.");
  step("P", kBrowsePrompt);
  expectAt(4, 8, "JOHN SMITH ");

  // (10000.00 - 2000.00) x 50 / 100 is offered; 0 keeps it.
  step("S", "Enter Amount for Owner Withdrawal [4000.00]: $");
  answer("0", kDuePrompt);
  EXPECT_EQ(session_.screen().trimmedRow(9),
            screenLine(1, "3010", "OWNER WITHDRAWALS", "$4,000.00", "Owner Withdrawal", "ASH"));
  answer("", kLinePrompt);
  step(kReturn, kAddQuestion);
  step("Y", kOwnerPrompt);
  expectAt(7, 65, "$6,000.00");
  EXPECT_EQ(session_.screen().trimmedRow(9), "");

  // The offer follows the cash left; an amount typed is taken instead,
  // here declined.
  answer("JONES", kBrowsePrompt);
  step("S", "Enter Amount for Owner Withdrawal [1000.00]: $");
  answer("1500", kDuePrompt);
  expectAt(9, 35, "  $1,500.00");
  answer("", kLinePrompt);
  step(kReturn, kAddQuestion);
  step("N", kOwnerPrompt);
  EXPECT_EQ(messageRow(), ">> Note! Record not entered!!");
  expectAt(7, 65, "$6,000.00");

  // Return at the owner question ends; today's entries, then accounts
  // payable posted.
  step(kReturn, kDevicePrompt);
  listTodayAndAnswer("Y");
  EXPECT_EQ(messageRow(), "Done Posting.");
  step(kReturn, kSpecialTitle, 0);
  leaveSpecialChecks();

  expectOneCheck(" JOHN SMIT260315",
                 record({"", "O", "4000.00", "031526", "031526", "Y", "A031526", "", "JOHN SMITH",
                         "5 LAKE DR", "OAK HOLLOW, IL", "60239", "031526", "", ""},
                        {line("3010", "4000.00", "Owner Withdrawal", "ASH")}));
}

TEST_F(SpecialChecksTest, NoCashAboveTheReserveOffersNoAmount) {
  start();
  openSpecialChecks();
  makeCurrent("BIRCH");
  step("A", kOwnerPrompt);
  expectAt(7, 65, "$1,500.00");
  answer("BROWN", kBrowsePrompt);
  expectAt(4, 8, "BOB BROWN ");

  // Cash 1500.00 below the reserve of 2000.00: Return takes no amount.
  step("S", "Enter Amount for Owner Withdrawal: $");
  EXPECT_EQ(messageRow(),
            ">> No cash above the reserve. Enter an amount or <Return> for no check.");
  answer("", kOwnerPrompt);
  EXPECT_EQ(session_.screen().trimmedRow(4), kEmptyPayeeRow);

  // An amount typed is still taken.
  answer("BROWN", kBrowsePrompt);
  step("S", "Enter Amount for Owner Withdrawal: $");
  answer("200", kDuePrompt);
  answer("", kLinePrompt);
  step(kReturn, kAddQuestion);
  step("Y", kOwnerPrompt);
  expectAt(7, 65, "$1,300.00");
  step(kReturn, kDevicePrompt);
  listTodayAndAnswer("N");
  step(kReturn, kSpecialTitle, 0);
  leaveSpecialChecks();

  expectOneCheck(" BOB BROWN260315",
                 record({"", "O", "200.00", "031526", "031526", "Y", "Y", "", "BOB BROWN",
                         "3 MILL LN", "ELM GROVE, IL", "60126", "031526", "", ""},
                        {line("3010", "200.00", "Owner Withdrawal", "BIRCH")}));
}

// A setting or the owner file missing: the message, a key, and nothing
// written.
struct MissingCase {
  const char* name;
  const char* choice;
  const char* setting;  // removed from the ledger's settings, or
  const char* file;     // removed from the data set
  const char* message;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class SpecialChecksMissingTest : public SpecialChecksTest,
                                 public testing::WithParamInterface<MissingCase> {};

TEST_P(SpecialChecksMissingTest, IsNamedAndNothingWritten) {
  const MissingCase& c = GetParam();
  if (c.setting != nullptr) {
    ASSERT_TRUE(data_->removeEntry("ledgera.fle", 11, c.setting));
  }
  if (c.file != nullptr) {
    ASSERT_TRUE(data_->removeFile(c.file));
  }
  start();
  openSpecialChecks();
  step(c.choice, kContinue);
  EXPECT_EQ(messageRow(), c.message);
  step(kReturn, kSpecialTitle, 0);
  leaveSpecialChecks();
  expectNoCheck();
}

INSTANTIATE_TEST_SUITE_P(
    Missing, SpecialChecksMissingTest,
    testing::Values(MissingCase{"OwnerWithdrawalAccount", "A", "OWNW", nullptr,
                                "Owner Withdrawal Account not set. Set Through Maintain System."},
                    MissingCase{"ManagementFeeAccount", "B", "MFEE", nullptr,
                                "Management Fee Account not set. Set Through Maintain System."},
                    MissingCase{"OwnerFile", "A", nullptr, "ownera.fle",
                                " >> Owner file not found. Cannot continue!"}),
    [](const testing::TestParamInfo<MissingCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace entrytest
