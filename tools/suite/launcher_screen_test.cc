// The main menu on a terminal: what it shows of a data set, the group and
// date it stores, and the hand-over of the terminal to a module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/harness/screen_session.h"
#include "tools/suite/company_plan.h"
#include "tools/suite/data_set_files.h"
#include "tools/suite/demo_description.h"
#include "tools/suite/test_support.h"

namespace fs = std::filesystem;
using screentest::ScreenSession;
namespace keys = screentest::keys;

namespace {

// The demo company on 06/15/95 in dir.
void makeDemo(const std::string& dir) {
  // The date is replaced before planning, because the tests expect fixed texts: 06/15/95 must show
  // as Thursday Jun 15 1995.
  Json description;
  std::string problem;
  ASSERT_TRUE(parseDescription(kDemoDescription, description, problem)) << problem;
  description["date"] = "06/15/95";
  DataSetPlan plan;
  ASSERT_TRUE(planDataSet(description, "010101", plan, problem)) << problem;
  ASSERT_TRUE(writeDataSet(dir, plan, problem)) << problem;
}

// The hand-over entries as GROUP, CURPROP and DATE texts.
std::vector<std::string> handOver(const std::string& dir) {
  // Read from the file itself and not from the screen, so a test can tell what was stored from
  // what is merely shown. A missing entry becomes "(none)" and fails the comparison with a
  // readable text.
  std::vector<fle::Entry> entries = suitetest::readEntries(dir + "/chain.fle");
  std::vector<std::string> texts;
  for (const char* key : {"GROUP", "CURPROP", "DATE"}) {
    const fle::Entry* entry = suitetest::findEntry(entries, 1, key);
    texts.push_back(entry == nullptr ? "(none)" : suitetest::fieldsOf(entry->data).at(0));
  }
  return texts;
}

// Gives each test its own directory with the demo data set and one terminal session. A test calls
// start, sends keys, waits for the text that answers them, and finishes with endWithReturn.
class Launcher : public ::testing::Test {
 protected:
  // A failed ASSERT in makeDemo makes GoogleTest skip the test body, so no test runs on half a
  // data set.
  void SetUp() override { makeDemo(dir_.path()); }

  void start(const std::string& program = SUITE_PROGRAM) {
    ASSERT_TRUE(session_.start({.program = program, .workingDirectory = dir_.path()}))
        << session_.error();
    // Waiting for the prompt keeps the test from sending keys before the menu is ready for them.
    // Rows count from 0: prompts stand in row 21, messages in row 23.
    ASSERT_TRUE(session_.waitForText("Enter Desired Choice or <Return> to End:", 21))
        << session_.screen().text();
  }

  // Works only from the menu's own prompt, where a bare Return ends the program. Besides status 0
  // it checks that the terminal got its earlier state back.
  void endWithReturn() {
    session_.send(keys::kReturn);
    auto status = session_.waitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    std::string why;
    EXPECT_TRUE(session_.terminalRestored(&why)) << why;
  }

  // Declared before session_ and therefore destroyed after it, so the working directory outlasts
  // the session that uses it.
  suitetest::TempDir dir_;
  ScreenSession session_;
};

TEST_F(Launcher, ShowsTheGroupPropertyAndDateOfTheDataSet) {
  start();
  screentest::Screen screen = session_.screen();
  // rfind with position 0 can match only at the start of the row, so this is a "starts with" test.
  EXPECT_EQ(screen.trimmedRow(0).rfind("Thursday Jun 15 1995", 0), 0u) << screen.text();
  EXPECT_NE(screen.rows[0].find("MAIN MENU"), std::string::npos) << screen.text();
  // The type name begins in column 68; its 11 letters end in column 78.
  EXPECT_EQ(screen.trimmedRow(0).substr(68), "Residential") << screen.text();
  EXPECT_EQ(screen.trimmedRow(2),
            "NORTH SHORE APARTMENTS                        Group  a       Property  ELMWOOD")
      << screen.text();
  // The two reversed fields are joined without a separator: " a " and " ELMWOOD " give two blanks
  // between them.
  EXPECT_EQ(screen.reversedText(2), " a  ELMWOOD ");
  for (const char* item : {"<A>  Cash Disbursements", "<B>  Cash Receipts",
                           "<C>  Set Current Group", "<D>  Set Current Date"}) {
    EXPECT_TRUE(screen.contains(item)) << item << "\n" << screen.text();
  }
  endWithReturn();
}

TEST_F(Launcher, StoresTheChosenDateAndGroupInTheHandOverFile) {
  start();
  session_.send("D");
  ASSERT_TRUE(session_.waitForText("Enter new date or <Return> for no change:", 21))
      << session_.screen().text();
  session_.send("023095");  // 30 February
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText(">> Invalid Date. Please re-enter", 23))
      << session_.screen().text();
  // The prompt stays open after the refusal, so the new date is typed without another D.
  session_.send("010296");
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText("Tuesday Jan 2 1996", 0)) << session_.screen().text();
  // Read while the menu is still running: the date is stored when it is chosen, not at the end,
  // and group and property stay as they were.
  EXPECT_EQ(handOver(dir_.path()), (std::vector<std::string>{"a", "ELMWOOD", "010296"}));

  session_.send("C");
  ASSERT_TRUE(session_.waitForText("Enter Group to be Current or <Return> for no change:", 21))
      << session_.screen().text();
  EXPECT_TRUE(session_.screen().contains("b     PARKVIEW CONDOMINIUMS")) << session_.screen().text();
  session_.send("x");
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText(">> Group x is not in the system file. Please re-enter.", 23))
      << session_.screen().text();
  session_.send("B");  // taken for b
  session_.send(keys::kReturn);
  // The group's first property becomes current with it.
  ASSERT_TRUE(session_.waitForText("Property  LAKEVIEW", 2)) << session_.screen().text();
  screentest::Screen screen = session_.screen();
  EXPECT_TRUE(screen.contains("PARKVIEW CONDOMINIUMS")) << screen.text();
  EXPECT_EQ(screen.trimmedRow(0).substr(68), "Condominium") << screen.text();
  EXPECT_EQ(screen.reversedText(2), " b  LAKEVIEW ");
  EXPECT_EQ(handOver(dir_.path()), (std::vector<std::string>{"b", "LAKEVIEW", "010296"}));
  endWithReturn();
  // Leaving the menu must not change the entries again.
  EXPECT_EQ(handOver(dir_.path()), (std::vector<std::string>{"b", "LAKEVIEW", "010296"}));
}

TEST_F(Launcher, HandsTheTerminalToAModuleAndReadsWhatItHandsBack) {
  // A stand-in for paydesk beside a copy of the menu program: it notes the
  // terminal mode it was given and hands over another property and date.
  fs::path bin = dir_.file("bin");
  fs::create_directory(bin);
  // Modules are looked for beside the running program, so a copy in its own directory finds the
  // script below instead of the real paydesk.
  fs::copy_file(SUITE_PROGRAM, bin / "suite");
  {
    // The inner block closes the script, and so writes it out completely, before it is made
    // executable and run.
    std::ofstream script(bin / "paydesk");
    // The script runs in the data directory. It builds a complete new file under another name and
    // moves it over chain.fle only if the load succeeded, so a failed load leaves the old
    // hand-over and the waits below time out.
    script << "#!/bin/sh\n"
              "stty -a > module-terminal.txt\n"
              "cat > next-chain.json <<'END'\n"
              "[{\"index\": 1, \"key\": \"CURPROP\", \"id\": 0, \"fields\": [\"BIRCH\"]},\n"
              " {\"index\": 1, \"key\": \"DATE\", \"id\": 0, \"fields\": [\"070495\"]},\n"
              " {\"index\": 1, \"key\": \"GROUP\", \"id\": 0, \"fields\": [\"a\"]}]\n"
              "END\n"
              "'" FLE_PROGRAM "' load next-chain.fle next-chain.json >/dev/null &&\n"
              "  mv next-chain.fle chain.fle\n";
  }
  fs::permissions(bin / "paydesk", fs::perms::owner_all);
  start((bin / "suite").string());

  session_.send("A");
  // 070495 comes from the script, so this text shows that the menu read chain.fle again after the
  // module ended.
  ASSERT_TRUE(session_.waitForText("Tuesday Jul 4 1995", 0)) << session_.screen().text();
  ASSERT_TRUE(session_.waitForText("Property  BIRCH", 2)) << session_.screen().text();
  // The module had the terminal in its normal mode, echo and line editing on.
  std::string mode = suitetest::readFile(dir_.file("module-terminal.txt"));
  // stty writes "-icanon" for a mode that is off, so the leading blank matters. For echo the blank
  // behind it also rules out longer names such as "echoe".
  EXPECT_NE(mode.find(" icanon"), std::string::npos) << mode;
  EXPECT_NE(mode.find(" echo "), std::string::npos) << mode;
  // And the menu has its own mode back: one key, no Return, opens the date.
  session_.send("D");
  ASSERT_TRUE(session_.waitForText("Enter new date or <Return> for no change:", 21))
      << session_.screen().text();
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText("Enter Desired Choice or <Return> to End:", 21));

  // A module that is not there is a message, and the menu goes on.
  session_.send("B");
  // Only paydesk was put into bin, so B finds no program, and the message names the directory
  // searched.
  ASSERT_TRUE(session_.waitForText(">> cashdesk not found in " + bin.string(), 23))
      << session_.screen().text();
  // This Return dismisses the message; the one in endWithReturn ends the menu.
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText("Enter Desired Choice or <Return> to End:", 21));
  endWithReturn();
}

TEST_F(Launcher, RunsTheModulesAndShowsWhatTheyHandBack) {
  start();
  // paydesk takes over the screen with the demo's group and property, and
  // a date set there comes back to the menu.
  session_.send("A");
  // The title has to be awaited first, because paydesk and the menu use the same prompt text in
  // row 21 and the prompt alone would not tell them apart.
  ASSERT_TRUE(session_.waitForText("CASH DISBURSEMENTS", 0)) << session_.screen().text();
  ASSERT_TRUE(session_.waitForText("Enter Desired Choice or <Return> to End:", 21));
  EXPECT_EQ(session_.screen().reversedText(2), " a  ELMWOOD ")
      << session_.screen().text();
  session_.send("L");
  ASSERT_TRUE(session_.waitForText("Enter new date or <Return> for no change:", 21))
      << session_.screen().text();
  session_.send("070495");
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText("Enter Desired Choice or <Return> to End:", 21));
  // Ends paydesk, not the menu, which then draws its own title again.
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText("MAIN MENU", 0)) << session_.screen().text();
  ASSERT_TRUE(session_.waitForText("Tuesday Jul 4 1995", 0)) << session_.screen().text();
  EXPECT_EQ(handOver(dir_.path()), (std::vector<std::string>{"a", "ELMWOOD", "070495"}));

  // cashdesk likewise, on the group chosen here.
  session_.send("C");
  ASSERT_TRUE(session_.waitForText("Enter Group to be Current or <Return> for no change:", 21));
  session_.send("b");
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText("Property  LAKEVIEW", 2)) << session_.screen().text();
  session_.send("B");
  ASSERT_TRUE(session_.waitForText("CASH RECEIPTS", 0)) << session_.screen().text();
  ASSERT_TRUE(session_.waitForText("Enter Desired Selection or <Return> to end:", 21))
      << session_.screen().text();
  EXPECT_TRUE(session_.screen().contains("Condominium")) << session_.screen().text();
  session_.send(keys::kReturn);
  ASSERT_TRUE(session_.waitForText("MAIN MENU", 0)) << session_.screen().text();
  ASSERT_TRUE(session_.waitForText("Enter Desired Choice or <Return> to End:", 21));
  // The entries now come from two programs: group and property from the choice in the menu, the
  // date from paydesk. cashdesk left them unchanged.
  EXPECT_EQ(handOver(dir_.path()), (std::vector<std::string>{"b", "LAKEVIEW", "070495"}));
  endWithReturn();
}

// Does without the fixture, since the directory must be empty and the prompt that start waits for
// never appears.
TEST(LauncherOutsideADataSet, SaysWhatIsMissing) {
  suitetest::TempDir dir;
  ScreenSession session;
  ASSERT_TRUE(session.start({.program = SUITE_PROGRAM, .workingDirectory = dir.path()}))
      << session.error();
  auto status = session.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 1);
  // The reason goes to the standard error, which is the session's terminal too, so it can be read
  // off the screen.
  EXPECT_TRUE(session.screen().contains("suite: run it in a data directory; suite init DIR makes one"))
      << session.screen().text();
}

}  // namespace
