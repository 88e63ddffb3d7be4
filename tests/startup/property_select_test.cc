// "Set Current Property" and "Set Current Date": the paged property list,
// unknown ids, the new values in the header and in the hand-over.
#include <string>

#include "tests/harness/program_test.h"

namespace startuptest {
namespace {

constexpr int kListTitleRow = 4;
constexpr int kFirstListRow = 8;
constexpr int kListRows = 12;
constexpr const char* kAskCurrent = "Enter Property to be Current or <Return> for no change:";
constexpr const char* kAskAgain =
    "Enter Property to be Current or <Return> for no change (? for list):";

std::string listLine(int n) {
  const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
  return "P" + number + "               PROPERTY " + number + "                   1" + number +
         " MAIN ST";
}

class PropertySelect : public ProgramTest {
 protected:
  // paydesk at its menu, then choice K.
  void openSelection() {
    startProgram(PAYDESK_PROGRAM, std::string(kPaydeskMenuPrompt), kPromptRow);
    sendAndWait("K", kAskCurrent, kPromptRow);
    expectRow(kMessageRow, "Press ? for List of Properties");
    EXPECT_EQ(session_.screen().reversedText(0), " SET CURRENT PROPERTY ");
  }

  // The list rows show properties first..last, the rest of the page empty.
  void expectPage(int first, int last) {
    EXPECT_TRUE(session_.waitUntil([&](const screentest::Screen& s) {
      if (s.trimmedRow(kListTitleRow) != "                               List of Properties") {
        return false;
      }
      for (int i = 0; i < kListRows; ++i) {
        const int n = first + i;
        if (s.trimmedRow(kFirstListRow + i) != (n <= last ? listLine(n) : "")) return false;
      }
      return true;
    })) << "expected properties "
        << first << " to " << last << "\n"
        << session_.screen().text();
  }

  // The prompt takes "?" as an ordinary character: it is echoed.
  void expectQuestionMarkTyped(const std::string& prompt) {
    session_.send("?");
    expectRow(kPromptRow, prompt + " ?_________");
  }
};

TEST_F(PropertySelect, ThirteenPropertiesTakeTwoPages) {
  makeData("two_groups.json");
  openSelection();
  session_.send("?");
  expectPage(1, 12);
  expectRow(kMessageRow, "Press ? for more Properties");
  EXPECT_EQ(session_.screen().reversedText(kListTitleRow), " List of Properties ");
  EXPECT_EQ(session_.screen().trimmedRow(6),
            "Property ID                 Name                          Address");
  session_.send("?");
  expectPage(13, 13);
  expectRow(kMessageRow, "");
  expectQuestionMarkTyped(kAskCurrent);
  session_.send(screentest::keys::kReturn);
  expectRow(kMessageRow, "Property name ? is not in current group. Please re-enter.");
  expectRow(kPromptRow, std::string(kAskAgain) + " __________");
  // After an unknown id the list starts again from the first property.
  session_.send("?");
  expectPage(1, 12);
  sendAndWait("P13\r", std::string(kPaydeskMenuPrompt), kPromptRow);
  EXPECT_EQ(session_.screen().reversedText(2), " a  P13 ");
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
  EXPECT_EQ(data().handOver("CURPROP"), "P13");
}

TEST_F(PropertySelect, TwelvePropertiesFitOnePage) {
  makeData("two_groups.json");
  ASSERT_TRUE(data().removeEntry("proprtya.fle", 1, "P13"));
  openSelection();
  session_.send("?");
  expectPage(1, 12);
  expectRow(kMessageRow, "");
  expectQuestionMarkTyped(kAskCurrent);
}

TEST_F(PropertySelect, UnknownIdThenEmptyAnswerKeepsTheProperty) {
  makeData("two_groups.json");
  openSelection();
  session_.send("NOWHERE\r");
  expectRow(kMessageRow, "Property name NOWHERE is not in current group. Please re-enter.");
  sendAndWait("\r", std::string(kPaydeskMenuPrompt), kPromptRow);
  EXPECT_EQ(session_.screen().reversedText(2), " a  P03 ");
  session_.send(screentest::keys::kReturn);
  expectEnd(kPaydeskStatus);
  EXPECT_EQ(data().handOver("CURPROP"), "P03");
}

// Both programs hand a changed property and date on at a normal end.
class ChangedValues : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ChangedValues, ShowInTheHeaderAndReachTheHandOver) {
  const ProgramCase& p = GetParam();
  makeData("two_groups.json");
  startProgram(p.path, p.menuPrompt, kPromptRow);
  sendAndWait(std::string(1, p.propertyChoice), kAskCurrent, kPromptRow);
  sendAndWait("P07\r", p.menuPrompt, kPromptRow);
  sendAndWait(std::string(1, p.dateChoice),
              "Enter new date or <Return> for no change:", kPromptRow);
  session_.send("023027\r");  // February 30th
  expectRow(kMessageRow, ">> Invalid Date. Please re-enter");
  session_.send("010127\r");
  // The new date is shorter than the old one: the rest of its field is blank.
  EXPECT_TRUE(session_.waitUntil([&p](const screentest::Screen& s) {
    return s.rows[0].substr(0, 25) == "Friday Jan 1 2027        " &&
           s.trimmedRow(kPromptRow) == p.menuPrompt;
  })) << session_.screen().text();
  expectRow(kMessageRow, "");
  EXPECT_EQ(session_.screen().reversedText(2), " a  P07 ");
  session_.send(screentest::keys::kReturn);
  expectEnd(p.status);
  EXPECT_EQ(data().handOver("GROUP"), "a");
  EXPECT_EQ(data().handOver("CURPROP"), "P07");
  EXPECT_EQ(data().handOver("DATE"), "010127");
}

INSTANTIATE_TEST_SUITE_P(Programs, ChangedValues, ::testing::Values(kPaydesk, kCashdesk),
                         programName);

}  // namespace
}  // namespace startuptest
