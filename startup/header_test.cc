// The header's areas drawn into a terminal emulator: the record-screen
// dates of row 2 and their blanking, the property area, the date field.
#include "startup/header.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstring>
#include <string>

#include "console/terminal.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "records/run_state.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

class HeaderTest : public ::testing::Test {
 protected:
  HeaderTest() {
    std::strcpy(gTerminal.cel, "\x1b[K");
    std::strcpy(gTerminal.leadin, "\x1b[");
    std::strcpy(gTerminal.normal, "\x1b[0m");
    std::strcpy(gTerminal.reverse, "\x1b[7m");
    gTerminal.tertype = 3;
    gTerminal.curint = ';';
    gTerminal.curend = 'H';
    platform::setOutputSink(&sink_);
    vt_ = vterm_new(kRows, kColumns);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~HeaderTest() override {
    platform::setOutputSink(nullptr);
    gTerminal = TerminalDefinition();
    vterm_free(vt_);
  }

  // Feeds what was written to the emulator; returns the row's text and,
  // in *reversed, its reverse-video cells (a reversed blank as "_", every
  // other cell as a blank).
  std::string row(int r, std::string* reversed) {
    platform::flushOutput();
    vterm_input_write(vt_, sink_.bytes().data(), sink_.bytes().size());
    sink_.clear();
    std::string text;
    reversed->clear();
    for (int c = 0; c < kColumns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      const char ch = cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
      text.push_back(ch);
      reversed->push_back(cell.attrs.reverse ? (ch == ' ' ? '_' : ch) : ' ');
    }
    text.erase(text.find_last_not_of(' ') + 1);
    reversed->erase(reversed->find_last_not_of(' ') + 1);
    return text;
  }

  platform::RecordingSink sink_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

TEST_F(HeaderTest, RecordScreenDatesAndTheirBlanking) {
  std::string reversed;
  showLastUpdateDate("061595");
  showEnteredDate("010203");
  EXPECT_EQ(row(2, &reversed), "Last Update  06/15/95   Entered  01/02/03");
  EXPECT_EQ(reversed, "            _06/15/95_          _01/02/03_");
  blankLastUpdateDate();
  EXPECT_EQ(row(2, &reversed), "                        Entered  01/02/03");
  blankEnteredDate();
  EXPECT_EQ(row(2, &reversed), "");
  // A date that is not six characters shows as blanks between the blanks.
  showEnteredDate("");
  EXPECT_EQ(row(2, &reversed), "                        Entered");
  EXPECT_EQ(reversed, std::string(32, ' ') + std::string(10, '_'));
}

TEST_F(HeaderTest, PropertyAreaIsRedrawnAndCleared) {
  std::string reversed;
  showCurrentProperty("ABCDEFGHIJ");
  EXPECT_EQ(row(2, &reversed), std::string(58, ' ') + "Property  ABCDEFGHIJ");
  EXPECT_EQ(reversed, std::string(67, ' ') + "_ABCDEFGHIJ_") << "the id should end in column 78";
  showCurrentProperty("");
  EXPECT_EQ(row(2, &reversed), "");
}

TEST_F(HeaderTest, DateFieldIsAlwaysTwentyOneColumns) {
  std::string reversed;
  putAt("XXXXXXXXXXXXXXXXXXXXXXXXX", 0, 0);
  showDate("090526");
  EXPECT_EQ(row(0, &reversed), "Saturday Sep 5 2026  XXXX");
  showDate("093026");
  EXPECT_EQ(row(0, &reversed), "Wednesday Sep 30 2026XXXX");
  showDate("023026");  // not a date: the field stays empty
  EXPECT_EQ(row(0, &reversed), std::string(21, ' ') + "XXXX");
}

}  // namespace
