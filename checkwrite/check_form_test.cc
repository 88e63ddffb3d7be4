// The check forms: every form type printed with a one-line and a nine-line
// check and held against its golden file, the amount in words never cut on
// any body, and the form type of each setting.
#include "checkwrite/check_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checkwrite/amount_words.h"
#include "checkwrite/check_output.h"
#include "console/report.h"
#include "disburse/run_state.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "tests/harness/golden.h"

namespace {

DistributionLine line(std::string account, std::string name, std::string amount,
                      std::string description, std::string property) {
  return {std::move(account), std::move(name), std::move(amount), std::move(description),
          std::move(property)};
}

// The working copy of a check as check printing has it: numbered, the
// payee unpacked, the lines with their account names.
void load(std::string_view number, std::string_view payee, std::string_view address,
          std::string_view city, std::string_view zip, const std::vector<DistributionLine>& lines) {
  gFields.clear();
  gLines = LineTable{};
  for (std::size_t i = 0; i < lines.size(); ++i) gLines.line[i + 1] = lines[i];
  gLines.count = static_cast<int>(lines.size());
  gFields.set(kCheckNumber, number);
  gFields.set(kCheckAmount, lineTotal(gLines.count));
  gFields.set(kCheckPayeeName, payee);
  gFields.set(kCheckPayeeAddress, address);
  gFields.set(kCheckCityState, city);
  gFields.set(kCheckZip, zip);
}

// 777777.77 on one line: 83 characters of words.
void loadOneLineCheck() {
  load("2000", "RIVERSIDE ROOFING & GUTTER CO.", "1200 NORTH INDUSTRIAL PARKWAY", "SPRINGFIELD, IL",
       "62702-4410", {line("5010", "REPAIRS", "777777.77", "ROOF, BLDG 2", "P01")});
}

// Nine lines adding up to 21373373.73, the longest amount in words, with
// names and descriptions as long as the fields take.
void loadNineLineCheck() {
  std::vector<DistributionLine> lines;
  for (int i = 1; i <= 8; ++i) {
    lines.push_back(line("50" + std::to_string(10 * i), "REPAIRS AND MAINTENANCE, OUTDOOR",
                         "2374819.30", "INVOICE 2026-" + std::to_string(100 + i),
                         "PROP" + std::to_string(i)));
  }
  lines.push_back(line("5090", "MISC", "2374819.33", "BALANCE", "LAKESIDE"));
  load("2001", "NORTHERN ILLINOIS GAS COMPANY", "PO BOX 190", "AURORA, IL", "60507-0190", lines);
}

class CheckFormTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = "122226";
    path_ = (std::filesystem::temp_directory_path() /
             ("check-form-" + std::to_string(::getpid()) + ".txt"))
                .string();
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // What the printer ("PRN") receives for the two checks on the form.
  std::string printBoth(CheckFormType form) {
    std::filesystem::remove(path_);  // a printer file takes each job appended
    setenv("PRN", path_.c_str(), 1);
    PrinterCheckOutput printer;
    EXPECT_TRUE(printer.open());
    loadOneLineCheck();
    EXPECT_TRUE(printer.put(checkSections(form, faceOfWorkingCopy())));
    loadNineLineCheck();
    EXPECT_TRUE(printer.put(checkSections(form, faceOfWorkingCopy())));
    EXPECT_TRUE(printer.close());
    return golden::readFile(path_);
  }

  std::string path_;
};

TEST_F(CheckFormTest, EveryFormTypeAsGolden) {
  struct Case {
    const char* setting;
    const char* golden;
  } cases[] = {{"9025", "form_9025.txt"},
               {"9022", "form_9022.txt"},
               {"9020", "form_9020.txt"},
               {"9029", "form_9029.txt"},
               {"3000", "form_other.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::string printed = printBoth(checkFormType(c.setting));
    golden::expectGolden(printed, std::string(GOLDEN_DIR "/") + c.golden);
  }
  // The two forms of type T print alike.
  EXPECT_EQ(golden::readFile(GOLDEN_DIR "/form_9025.txt"),
            golden::readFile(GOLDEN_DIR "/form_9022.txt"));
}

// Each check takes 42 lines; the sections of every form type are 21 lines.
TEST_F(CheckFormTest, EveryCheckIsFortyTwoLines) {
  for (CheckFormType form :
       {CheckFormType::kT, CheckFormType::kC, CheckFormType::kX, CheckFormType::kB}) {
    loadNineLineCheck();
    const CheckSections s = checkSections(form, faceOfWorkingCopy());
    EXPECT_EQ(s.section[0].size(), static_cast<std::size_t>(kSectionLines));
    EXPECT_EQ(s.section[1].size(), static_cast<std::size_t>(kSectionLines));
    EXPECT_EQ(checkFormLines(form, faceOfWorkingCopy()).size(),
              static_cast<std::size_t>(kCheckFormLines));
  }
}

// The amount in words on every body, read back from the lines of the form
// where it stands: the whole text, at its column, on the words line and the
// empty line below it, and nothing past column 77.
TEST_F(CheckFormTest, TheAmountInWordsIsNeverCut) {
  struct Body {
    CheckFormType form;
    int section;  // the body's section
    int line;     // the words line, from 1
    int column;
  } bodies[] = {{CheckFormType::kC, 1, 7, 11},
                {CheckFormType::kX, 1, 9, 11},
                {CheckFormType::kT, 0, 4, 6},
                {CheckFormType::kB, 1, 4, 6}};
  for (const char* amount :
       {"0.01", "1000.00", "777777.77", "21373373.73", "21474836.47", "17777777.77"}) {
    for (const Body& b : bodies) {
      SCOPED_TRACE(std::string(amount) + " on form " + static_cast<char>(b.form));
      load("2000", "PAYEE", "ADDRESS", "CITY", "ZIP", {line("5010", "R", amount, "D", "P")});
      const CheckSections s = checkSections(b.form, faceOfWorkingCopy());
      const std::vector<std::string>& body = s.section[b.section];
      std::string read;
      for (int n : {b.line, b.line + 1}) {
        const std::string& text = body[static_cast<std::size_t>(n - 1)];
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        EXPECT_EQ(text.find_first_not_of(' '), static_cast<std::size_t>(b.column)) << text;
        EXPECT_EQ(text.size(), static_cast<std::size_t>(kReportWidth));
        EXPECT_EQ(text.back(), ' ') << "column 78 stays blank";
        std::string part = text.substr(static_cast<std::size_t>(b.column));
        part.erase(part.find_last_not_of(' ') + 1);
        read += (read.empty() ? "" : " ") + part;
      }
      EXPECT_EQ(read, amountInWords(textToAmount(amount)));
    }
  }
}

TEST(WordLines, BreaksAtTheLastBlankThatFits) {
  EXPECT_EQ(wordLines("ONE TWO THREE", 13), (std::vector<std::string>{"ONE TWO THREE"}));
  EXPECT_EQ(wordLines("ONE TWO THREE", 12), (std::vector<std::string>{"ONE TWO", "THREE"}));
  EXPECT_EQ(wordLines("ONE TWO THREE", 7), (std::vector<std::string>{"ONE TWO", "THREE"}));
  EXPECT_EQ(wordLines("ONE TWO THREE", 6), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
  EXPECT_EQ(wordLines("FORTY-FOUR", 5), (std::vector<std::string>{"FORTY", "-FOUR"}));
}

TEST(CheckFormType, FromTheSetting) {
  EXPECT_EQ(checkFormType("9025"), CheckFormType::kT);
  EXPECT_EQ(checkFormType("9022"), CheckFormType::kT);
  EXPECT_EQ(checkFormType("9020"), CheckFormType::kC);
  EXPECT_EQ(checkFormType("9029"), CheckFormType::kX);
  for (const char* other : {"", "9021", "902", "90200", "ABC"}) {
    EXPECT_EQ(checkFormType(other), CheckFormType::kB) << other;
  }
}

}  // namespace
