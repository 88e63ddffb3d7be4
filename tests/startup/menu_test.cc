// The two menus: their entries, the keys they refuse, the wording of a
// condominium group, and every way a run can end.
#include <csignal>
#include <string>
#include <string_view>

#include "tests/harness/program_test.h"

namespace startuptest {
namespace {

constexpr int kMenuColumn = 22;

class Menus : public ProgramTest {
 protected:
  void expectItems(const std::vector<std::string>& items) {
    const screentest::Screen s = session_.screen();
    for (size_t n = 0; n < items.size(); ++n) {
      const std::string expected =
          std::string(kMenuColumn, ' ') + "<" + static_cast<char>('A' + n) + ">  " + items[n];
      EXPECT_EQ(s.trimmedRow(static_cast<int>(n) + 3), expected) << s.text();
    }
    EXPECT_EQ(s.trimmedRow(static_cast<int>(items.size()) + 3), "");
  }

  // Keys that choose nothing leave the menu as it is; a choice not built
  // yet comes straight back to it. A menu drawn again shows as one more
  // copy of its first entry in the output.
  void expectRefusedThenChoiceBack(std::string_view refused, std::string_view unbuilt,
                                   std::string_view firstEntry, std::string_view dateChoice,
                                   const std::string& prompt) {
    ASSERT_TRUE(session_.waitForKeyWait()) << session_.screen().text();
    const int before = session_.timesWritten(firstEntry);
    session_.send(refused);
    if (!unbuilt.empty()) session_.send(unbuilt);
    sendAndWait(dateChoice, "Enter new date or <Return> for no change:", kPromptRow);
    EXPECT_EQ(session_.timesWritten(firstEntry), before + (unbuilt.empty() ? 0 : 1))
        << "refused keys must not redraw the menu; a choice not built yet must";
    sendAndWait(screentest::keys::kEscape, prompt, kPromptRow);
  }
};

TEST_F(Menus, PaydeskOffersTwelveChoices) {
  makeData("two_groups.json");
  startProgram(PAYDESK_PROGRAM, std::string(kPaydeskMenuPrompt), kPromptRow);
  expectItems({"Enter Disbursements", "Change/Delete Disbursements", "Change/Delete Permanent",
               "Disbursement Reports", "Post Accounts Payable", "Print Checks", "Post Checks",
               "Special Checks", "Reconcile Bank Statement", "Check Journal Maintenance",
               "Set Current Property", "Set Current Date"});
  // Every choice of paydesk is built: none comes straight back.
  expectRefusedThenChoiceBack(std::string("Mz1") + std::string(screentest::keys::kF1), "",
                              "<A>  Enter Disbursements", "L", std::string(kPaydeskMenuPrompt));
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
}

TEST_F(Menus, CashdeskOffersSixChoicesInTenantWords) {
  makeData("two_groups.json");
  startProgram(CASHDESK_PROGRAM, std::string(kCashdeskMenuPrompt), kPromptRow);
  EXPECT_EQ(session_.screen().reversedText(0), " CASH RECEIPTS ");
  expectItems({"Enter Tenant Receipts", "Enter Tenant NSF", "Enter Miscellaneous Receipts",
               "NSF Checks - Miscellaneous Receipts", "Set Current Property", "Set Current Date"});
  expectRefusedThenChoiceBack("GL", "C", "<A>  Enter Tenant Receipts", "F",
                              std::string(kCashdeskMenuPrompt));
  session_.send(screentest::keys::kReturn);
  expectEnd(kCashdeskStatus);
}

TEST_F(Menus, CondominiumGroupSpeaksOfMembers) {
  makeData("two_groups.json");
  ASSERT_TRUE(data().storeText("chain.fle", 1, "GROUP", "b"));
  ASSERT_TRUE(data().storeText("chain.fle", 1, "CURPROP", "HARBOR"));
  startProgram(CASHDESK_PROGRAM, std::string(kCashdeskMenuPrompt), kPromptRow);
  expectItems({"Enter Member Receipts", "Enter Member NSF", "Enter Miscellaneous Receipts",
               "NSF Checks - Miscellaneous Receipts", "Set Current Property", "Set Current Date"});
  EXPECT_EQ(session_.screen().trimmedRow(0).substr(68), "Condominium");
  EXPECT_EQ(session_.screen().reversedText(2), " b  HARBOR ");
  session_.send(screentest::keys::kReturn);
  expectEnd(kCashdeskStatus);
  EXPECT_EQ(data().handOver("GROUP"), "b");
}

// A run that ends without Return at the menu still hands its values on.
class OtherEndings : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  // The program at its menu with the date changed to 01/01/27.
  void startAndChangeDate() {
    const ProgramCase& e = GetParam();
    makeData("two_groups.json");
    startProgram(e.path, e.menuPrompt, kPromptRow);
    sendAndWait(std::string(1, e.dateChoice), "Enter new date", kPromptRow);
    sendAndWait("010127\r", "Friday Jan 1 2027", 0);
    ASSERT_TRUE(session_.waitForText(e.menuPrompt, kPromptRow));
  }

  void expectHandedOn() {
    EXPECT_EQ(data().handOver("GROUP"), "a");
    EXPECT_EQ(data().handOver("CURPROP"), "P03");
    EXPECT_EQ(data().handOver("DATE"), "010127");
  }
};

TEST_P(OtherEndings, TerminationSignal) {
  startAndChangeDate();
  session_.signal(SIGTERM);
  expectEnd(GetParam().status);
  expectHandedOn();
}

TEST_P(OtherEndings, TerminalGoesAway) {
  startAndChangeDate();
  session_.hangUp();
  expectEnd(GetParam().status, false);  // no terminal left to restore
  expectHandedOn();
}

TEST_P(OtherEndings, KeysRunOutWithoutATerminal) {
  const ProgramCase& e = GetParam();
  makeData("two_groups.json");
  EXPECT_EQ(data().runWithoutTerminal(e.path, std::string(1, e.dateChoice) + "010127\r"), e.status);
  expectHandedOn();
}

INSTANTIATE_TEST_SUITE_P(Programs, OtherEndings, ::testing::Values(kPaydesk, kCashdesk),
                         programName);

}  // namespace
}  // namespace startuptest
