// Report output: template lines, centring, the page header and the pause
// between the lines of a screen listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/report.h"
#include "console/terminal.h"
#include "keyedfile/keyed_file.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "records/run_state.h"
#include "tests/harness/temp_dir.h"

namespace {

// n must not be negative: the cast would turn it into a huge length and the string constructor
// would throw.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The text placed at column `at` of a 79-column line of blanks.
std::string lineWith(int at, const std::string& text) {
  // Text running past the end makes the string grow, since replace inserts all of it, so the final
  // substr cuts it back to 79. Column `at` must not exceed 79, or replace throws.
  std::string line = blanks(79);
  line.replace(static_cast<size_t>(at), text.size(), text);
  return line.substr(0, 79);
}

// Each result is compared whole, trailing blanks included, because a formatted line is 79 columns
// whatever the template's length.
TEST(FormatTemplateLine, FieldsAndTheirColumns) {
  struct Case {
    const char* what;
    std::string templ;
    // Fields are used up in order, one per marker. '$' and 'N' also carry a width and a number of
    // decimals: 1234.5 in width 12 with 2 decimals gives three blanks and $1,234.50. From column
    // 70 only 9 columns remain, so -1234.5 loses its $ to fit, and -12345.5 becomes nine
    // asterisks.
    std::vector<FieldSpec> fields;
    std::string expected;
  };
  const Case cases[] = {
      {"money", "Amount: @", {{'$', "1234.5", 12, 2}}, lineWith(0, "Amount:    $1,234.50")},
      {"number", "@", {{'N', "1234567.891", 14, 2}}, lineWith(0, "  1,234,567.89")},
      {"number cut at the end of the line", blanks(70) + "@", {{'$', "-1234.5", 13, 2}},
       lineWith(70, "-1,234.50")},
      {"figure too wide for the rest of the line", blanks(70) + "@", {{'$', "-12345.5", 13, 2}},
       lineWith(70, std::string(9, '*'))},
      {"figure too wide for its field", "Total @       end", {{'N', "1234567", 7, 0}},
       lineWith(0, "Total ******* end")},
      {"text keeps one blank before the next text", "@     Next", {{'A', "ABCDEFGH"}},
       lineWith(0, "ABCDE Next")},
      {"text padded", "@     Next", {{'A', "AB"}}, lineWith(0, "AB    Next")},
      {"last text field ends at column 77", "Name @", {{'A', std::string(100, 'x')}},
       "Name " + std::string(73, 'x') + " "},
      {"text right before other text", "@x", {{'A', "abc"}}, lineWith(0, "@x")},
      {"date", "Due @", {{'D', "061595"}}, lineWith(0, "Due 06/15/95")},
      {"date that is not six characters", "Due @", {{'D', "61595"}}, lineWith(0, "Due")},
      {"date at column 73 stays inside the line", blanks(73) + "@", {{'D', "061595"}},
       lineWith(73, "06/15/")},
      {"date beyond column 73 ends the walk", blanks(74) + "@ @", {{'D', "061595"}, {'A', "z"}},
       lineWith(74, "@ @")},
      {"telephone", "Tel @", {{'P', "2125551234"}}, lineWith(0, "Tel (212) 555-1234")},
      {"telephone cut at the end of the line", blanks(70) + "@", {{'P', "212555123499"}},
       lineWith(70, "(212) 555")},
      {"unknown kind stays and uses its field", "@ @", {{'X', "q"}, {'A', "hi"}},
       lineWith(0, "@ hi")},
      {"markers without fields stay", "@ @", {{'A', "a"}}, lineWith(0, "a @")},
      {"long template cut to 79", std::string(100, '-'), {}, std::string(79, '-')},
      {"page header", "@" + blanks(68) + "page @", {{'D', "061595"}, {'A', "12"}},
       lineWith(0, "06/15/95") .replace(69, 10, "page 12   ")},
  };
  for (const Case& c : cases) {
    // Starting from leftover text shows that the old content is replaced, not appended to.
    std::string line = "old content";
    formatTemplateLine(c.templ, line, c.fields);
    EXPECT_EQ(line.size(), 79u) << c.what;
    EXPECT_EQ(line, c.expected) << c.what;
  }
}

// The offsets agree with (80 - length) / 2 rounded down: 3 characters give 38 and none gives 40.
// Eighty characters still print, cut to 79, but 81 leave the line blank.
TEST(CenterLine, OffsetsAndLongTexts) {
  std::string line;
  EXPECT_EQ(centerLine("ABC", line), 38);
  EXPECT_EQ(line, lineWith(38, "ABC"));
  EXPECT_EQ(centerLine("", line), 40);
  EXPECT_EQ(line, blanks(79));
  const std::string eighty(80, 'e');
  EXPECT_EQ(centerLine(eighty, line), 0);
  EXPECT_EQ(line, std::string(79, 'e'));
  EXPECT_EQ(centerLine(std::string(81, 'x'), line), 0);
  EXPECT_EQ(line, blanks(79));
}

// Keys come from a pipe, output goes to a recording sink.
class ConsoleSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(keys_), 0);
    platform::setInputFd(keys_[0]);
    platform::setOutputSink(&sink_);
    saved_ = gTerminal;
    // With an empty definition no control strings mix with the output, so the tests can compare
    // plain text. The old definition has to be saved before this.
    gTerminal = TerminalDefinition{};
  }
  void TearDown() override {
    // The sink is a member of the fixture, so it is detached here, before it is destroyed. Input
    // likewise goes back to standard input before the pipe is closed.
    platform::setOutputSink(nullptr);
    platform::setInputFd(STDIN_FILENO);
    ::close(keys_[0]);
    ::close(keys_[1]);
    gTerminal = saved_;
  }
  // Keys must be written before the call that reads them: the write end stays open in this same
  // process, so a blocking read on an empty pipe would wait forever instead of seeing end of file.
  void type(std::string_view bytes) {
    ASSERT_EQ(::write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Flushing first brings in output still buffered, and clearing afterwards makes each call return
  // just what was sent since the last one.
  std::string sent() {
    platform::flushOutput();
    std::string bytes = sink_.bytes();
    sink_.clear();
    return bytes;
  }

 private:
  int keys_[2] = {-1, -1};
  platform::RecordingSink sink_;
  TerminalDefinition saved_;
};

TEST_F(ConsoleSession, ReportPause) {
  const std::string pause = "\r\nPress <Space Bar> to continue or <Return> to end: ";
  EXPECT_EQ(checkReportPause(), 0);  // no key waiting
  type("x");
  EXPECT_EQ(checkReportPause(), 0);
  EXPECT_EQ(keyWaiting(), 0);  // the x was dropped
  type("\x1b[3~");             // Delete comes as 0, 83 ("S"): dropped whole
  // Were only the leading 0 taken, the 83 would remain and pass for a typed S, starting a pause on
  // the next call.
  EXPECT_EQ(checkReportPause(), 0);
  EXPECT_EQ(keyWaiting(), 0);
  EXPECT_EQ(sent(), "");
  // The s starts the pause and Return answers it with 1, to end the listing. Below, a space
  // answers with 0 and a line break follows the prompt.
  type("s\r");
  EXPECT_EQ(checkReportPause(), 1);
  EXPECT_EQ(sent(), pause);
  type("S ");
  EXPECT_EQ(checkReportPause(), 0);
  EXPECT_EQ(sent(), pause + "\r\n");
}

TEST_F(ConsoleSession, ReportDevice) {
  // Neither x nor 1 is an offered choice, so both are passed over without an echo; p is accepted,
  // echoed and returned as a capital.
  type("x1p");
  EXPECT_EQ(askReportDevice(), 'P');
  EXPECT_EQ(sent(), "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end: P");
  type("\x1b[B\r");
  EXPECT_EQ(askReportDevice(), kNoReport);
}

// The page header, read through the screen or the printer, with the
// current property taken from a small property file.
class ReportHeader : public ConsoleSession {
 protected:
  void SetUp() override {
    ConsoleSession::SetUp();
    ASSERT_EQ(gPropertyFile.create(dir_.file("proprtya.fle")), 0);
    addProperty("ASH", "Ash Court");
    addProperty("MAPLE", "Maple Gardens");
    addProperty("OAK", "Oak Terrace");
    gChain.currentDate = "061595";
    gChain.currentProperty = "MAPLE";
  }
  // The property file is closed here, before dir_ is destroyed, and the global chain state is
  // reset so that no later test sees this date or property.
  void TearDown() override {
    gPropertyFile.close();
    gChain = ChainState{};
    ConsoleSession::TearDown();
  }
  // A record is its fields in order, each ended by a zero byte, so its size is passed explicitly.
  // The header shows the second and third fields and joins the last two with a blank; the id and
  // the "x" don't appear.
  void addProperty(const std::string& id, const std::string& name) {
    const std::string fields[] = {id, name, "12 " + name + " Road", "x", "Springfield", "IL 62701"};
    std::string record;
    for (const std::string& f : fields) record += f + '\0';
    ASSERT_EQ(gPropertyFile.add(1, id, 0, record.data(), static_cast<int>(record.size())), 0);
  }
  static std::string centered(const std::string& text) {
    std::string line;
    centerLine(text, line);
    return line;
  }
  static std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(bytes.substr(start, end - start));
    }
    // Text after the last CR LF would not be in the returned lines, so it is caught here: "a\r\nb"
    // leaves start at 3 with a size of 4.
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
    return lines;
  }

  screentest::TempDir dir_;
};

TEST_F(ReportHeader, LinesForEachDevice) {
  const std::string rule(79, '=');
  const std::string title = "C A S H   R E C E I P T S";
  const std::vector<std::string> property = {centered("Maple Gardens"),
                                             centered("12 Maple Gardens Road"),
                                             centered("Springfield IL 62701")};
  struct Case {
    ReportDevice device;
    std::string currentProperty;
    std::string subtitle;
    // Ten lines: rule, date, empty, title, empty, three property lines, empty, rule. A subtitle
    // makes eleven. An unknown property still takes its three lines, as blanks.
    int expectedCount;
    // Only the printer case expects a page number, at column 69; screen and continuous output show
    // the date alone.
    std::string dateLine;
    bool found;
  };
  const Case cases[] = {
      {kScreenDevice, "MAPLE", "", 10, lineWith(0, "06/15/95"), true},
      {kScreenDevice, "MAPLE", "Batch 3", 11, lineWith(0, "06/15/95"), true},
      {kScreenDevice, "ELM", "", 10, lineWith(0, "06/15/95"), false},
      {kPrinterDevice, "MAPLE", "Batch 3", 11, lineWith(0, "06/15/95").replace(69, 10, "page 2    "),
       true},
      {kContinuousDevice, "MAPLE", "", 10, lineWith(0, "06/15/95"), true},
  };
  for (const Case& c : cases) {
    gChain.currentProperty = c.currentProperty;
    std::string output;
    if (c.device == kScreenDevice) {
      EXPECT_EQ(printReportHeader(title, c.subtitle, 2, c.device), c.expectedCount);
      output = sent();
    } else {
      const std::string printed = dir_.file("printed.txt");
      // Removing the previous case's file ensures that what is read back comes from this case.
      std::remove(printed.c_str());
      ASSERT_TRUE(printerHandle.open(printed));
      EXPECT_EQ(printReportHeader(title, c.subtitle, 2, c.device), c.expectedCount);
      // The printer is closed before its file is read, so the output is complete by then.
      ASSERT_TRUE(closePrinter());
      EXPECT_EQ(sent(), "") << "nothing on the screen for a printed report";
      output = dir_.read("printed.txt");
    }
    std::vector<std::string> expected = {rule, c.dateLine, "", centered(title), ""};
    // ELM would sort between ASH and MAPLE, so this also shows that a failed lookup does not fall
    // through to the next property in key order.
    for (const std::string& line : property) expected.push_back(c.found ? line : blanks(79));
    expected.push_back("");
    // Unlike the title, the subtitle is printed as given, neither centred nor padded.
    if (!c.subtitle.empty()) expected.push_back(c.subtitle);
    expected.push_back(rule);
    EXPECT_EQ(linesOf(output), expected) << c.device << " " << c.currentProperty;
  }
}

// Printing the header looks up MAPLE in the same open file while a walk stands at ASH. If that
// lookup moved the walk's position, the next entry would be OAK and MAPLE would be skipped.
TEST_F(ReportHeader, AWalkOverThePropertyFileGoesOn) {
  char record[256];
  ASSERT_EQ(gPropertyFile.first(1, record, sizeof record), 0);
  ASSERT_EQ(gPropertyFile.currentKey(), "ASH");
  printReportHeader("T", "", 1, kScreenDevice);
  ASSERT_EQ(gPropertyFile.next(1, record, sizeof record), 0);
  EXPECT_EQ(gPropertyFile.currentKey(), "MAPLE");
  ASSERT_EQ(gPropertyFile.next(1, record, sizeof record), 0);
  EXPECT_EQ(gPropertyFile.currentKey(), "OAK");
}

}  // namespace
