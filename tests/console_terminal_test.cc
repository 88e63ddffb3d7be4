// Terminal control and the screen lines at the byte level: what goes to the
// terminal for each operation, recorded by a sink in place of the terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/report.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "keyedfile/keyed_file.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "tests/harness/temp_dir.h"

namespace {

// Records what is sent, with a definition chosen by the test.
class TerminalBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gTerminal;
    gTerminal = TerminalDefinition{};
    platform::setOutputSink(&sink_);
    platform::setUtf8Mode(false);
    twoColumnLayout = false;
    dottedBodyLines = false;
    gotoXY(0, 0);  // an empty definition sends nothing for it
  }
  void TearDown() override {
    platform::setOutputSink(nullptr);
    platform::setUtf8Mode(false);
    gTerminal = saved_;
    twoColumnLayout = false;
    dottedBodyLines = false;
  }

  // What was sent since the last call.
  std::string sent() {
    platform::flushOutput();
    std::string bytes = sink_.bytes();
    sink_.clear();
    return bytes;
  }

  // What has reached the terminal so far, without flushing.
  const std::string& delivered() const { return sink_.bytes(); }

  // A definition whose strings read well in expectations: "@row,col;"
  // positions, {K} clears to the end of the line, {R} and {N} switch video.
  void useReadableDefinition() {
    std::strcpy(gTerminal.leadin, "@");
    std::strcpy(gTerminal.cel, "{K}");
    std::strcpy(gTerminal.reverse, "{R}");
    std::strcpy(gTerminal.normal, "{N}");
    std::strcpy(gTerminal.clear, "{C}");
    gTerminal.tertype = 3;
    gTerminal.curint = ',';
    gTerminal.curend = ';';
  }

  void useAnsiDefinition() {
    std::strcpy(gTerminal.leadin, "\x1b[");
    std::strcpy(gTerminal.reverse, "\x1b[7m");
    std::strcpy(gTerminal.normal, "\x1b[0m");
    gTerminal.tertype = 3;
    gTerminal.curint = 59;
    gTerminal.curend = 72;
  }

 private:
  TerminalDefinition saved_;
  platform::RecordingSink sink_;
};

TEST_F(TerminalBytes, GotoXYSendsTheAddressingOfEachMethod) {
  struct Case {
    std::int16_t method;
    std::int16_t offset;
    int column, row;
    std::string expected;
  };
  const Case cases[] = {
      {1, 32, 5, 3, std::string("\x1b=") + char(5 + 32) + char(3 + 32)},
      {2, 32, 5, 3, std::string("\x1b=") + char(3 + 32) + char(5 + 32)},
      // Without offsets the addressing bytes are control bytes; they still go out raw.
      {1, 0, 5, 3, std::string("\x1b=\x05\x03")},
      {3, 0, 0, 0, "\x1b=1;1H"},
      {3, 0, 79, 24, "\x1b=25;80H"},
      {3, 0, 9, 9, "\x1b=10;10H"},
      {0, 0, 40, 12, "\x1b="},
      {7, 0, 40, 12, "\x1b="},
  };
  for (const Case& c : cases) {
    std::strcpy(gTerminal.leadin, "\x1b=");
    gTerminal.tertype = c.method;
    gTerminal.offcol = c.offset;
    gTerminal.offrow = c.offset;
    gTerminal.curint = ';';
    gTerminal.curend = 'H';
    gotoXY(c.column, c.row);
    EXPECT_EQ(sent(), c.expected) << "method " << c.method << " at " << c.column << "," << c.row;
    EXPECT_EQ(cursorColumn(), c.column) << "method " << c.method;
    EXPECT_EQ(cursorRow(), c.row) << "method " << c.method;
  }
}

TEST_F(TerminalBytes, ControlStringsAdvanceTheRememberedColumn) {
  useAnsiDefinition();
  gotoXY(10, 5);
  setReverse();  // four bytes: the remembered column is now 14
  sent();
  cursorRight();
  EXPECT_EQ(sent(), "\x1b[6;16H");
  EXPECT_EQ(cursorColumn(), 15);
  clearScreen();  // an empty string: nothing sent, nothing moved
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(cursorColumn(), 15);
  cursorLeft();
  EXPECT_EQ(sent(), "\x1b[6;15H");
}

TEST_F(TerminalBytes, ControlBytesOfTextAreShownAsSubstitutes) {
  putText("A\x1b[2J\x7f" "B");
  EXPECT_EQ(sent(), "A.[2J.B");
  EXPECT_EQ(cursorColumn(), 7);
  platform::setUtf8Mode(true);
  putText("\x07x\x1b");
  EXPECT_EQ(sent(), "\xC2\xB7x\xC2\xB7");
  EXPECT_EQ(cursorColumn(), 10);
  putText(std::string_view("ab\0cd", 5));  // text ends at its terminator
  EXPECT_EQ(sent(), "ab");
}

TEST_F(TerminalBytes, UpperHalfOfThePcCharacterSet) {
  putChar('\xC4');
  EXPECT_EQ(sent(), "\xC4");  // not a UTF-8 terminal: as it is
  putText("\x7f\x80\x9b\x9f\xA0\xFF");  // ...but never as an 8-bit control code
  EXPECT_EQ(sent(), "....\xA0\xFF");
  platform::setUtf8Mode(true);
  const int before = cursorColumn();
  putText("\xC4\xB3\x81\xE1");
  EXPECT_EQ(sent(), "\u2500\u2502\u00FC\u00DF");
  EXPECT_EQ(cursorColumn(), before + 4);
}

TEST_F(TerminalBytes, ColourModeAndItsNormalString) {
  std::strcpy(gTerminal.normal, "\x1b[0m");
  setColorMode();
  EXPECT_EQ(sent(), "\x1b[=3h\x1b[37;44m");
  setNormal();
  EXPECT_EQ(sent(), "\x1b[37;44m");
}

TEST_F(TerminalBytes, ScreenLines) {
  useReadableDefinition();
  struct Case {
    const char* what;
    void (*draw)();
    std::string expected;
    // A message often announces work that takes a while ("Please wait...",
    // "Posting. Do Not Interrupt!!"): it is on the screen before that work
    // starts, not only when the program next waits for a key.
    bool atOnce = false;
  };
  const Case cases[] = {
      {"title", [] { showScreenTitle("MENU"); },
       "@1,26;" + std::string(12, ' ') + "{R} MENU {N}" + std::string(14, ' ')},
      {"message", [] { showMessage("Done"); }, "@24,1;{K}Done", true},
      {"error", [] { showError("Bad"); }, "@24,1;{K}{R} Bad {N}", true},
      {"please wait", [] { showPleaseWait(); }, "@22,1;{K}@24,1;{K}Please wait...", true},
      {"body line", [] { showBodyLine("Rent", 5); }, "@8,1;{K}Rent"},
      {"dotted body line",
       [] {
         dottedBodyLines = true;
         showBodyLine("Rent", 5);
       },
       "@8,1;{K}Rent" + std::string(21, '.')},
      {"amount reversed", [] { showAmountAt("1234.5", 2, 40, 6, true); },
       "@7,41;{R} $1,234.50 {N}"},
      {"empty amount", [] { showAmountAt("", 2, 40, 6, false); }, "@7,41;$0.00"},
      // A figure ends at the screen's edge at the latest (column 79).
      {"amount just fitting the edge", [] { showAmountAt("-21474836.47", 2, 65, 7, false); },
       "@8,66;-$21,474,836.47"},
      {"amount fitting the edge without its $",
       [] { showAmountAt("-163242594.83", 2, 65, 7, false); }, "@8,66;-163,242,594.83"},
      {"amount too wide for the edge", [] { showAmountAt("-1163242594.83", 2, 65, 7, false); },
       "@8,66;" + std::string(15, '*')},
      {"reversed amount at the edge", [] { showAmountAt("1234.5", 2, 70, 6, true); },
       "@7,71;{R} 1,234.50 {N}"},
      {"amount too wide for 29 columns",
       [] { showAmountAt("123456789012345678901234567", 2, 0, 6, false); },
       "@7,1;" + std::string(29, '*')},
      {"date", [] { showDateAt("061595", 3, 2); }, "@3,4;06/15/95"},
      {"value", [] { showValue("x", 5); }, "@8,27;{K}x"},
      {"value in the right half",
       [] {
         twoColumnLayout = true;
         showValue("x", 18);
       },
       "@11,67;" + std::string(14, ' ') + "@11,67;x"},
      {"a row shared with the right half keeps it",
       [] {
         twoColumnLayout = true;
         showValue("x", 8);
       },
       "@11,27;" + std::string(14, ' ') + "@11,27;x"},
      {"line 17 stays left",
       [] {
         twoColumnLayout = true;
         showValue("x", 17);
       },
       "@20,27;{K}x"},
      {"empty reversed value",
       [] {
         twoColumnLayout = true;
         showValueReversed("", 18);
       },
       "@11,66;" + std::string(15, ' ') + "@11,66;"},
      {"reversed value", [] { showValueReversed("42", 3); }, "@6,26;{K}{R} 42 {N}"},
      {"money value", [] { showMoneyValue("-5", 3); }, "@6,27;{K}-$5.00"},
      {"money value filling the right half",
       [] {
         twoColumnLayout = true;
         showMoneyValue("-1234567.5", 18);
       },
       "@11,67;" + std::string(14, ' ') + "@11,67;-$1,234,567.50"},
      {"money value too wide for the right half",
       [] {
         twoColumnLayout = true;
         showMoneyValue("-123456789", 18);
       },
       "@11,67;" + std::string(14, ' ') + "@11,67;" + std::string(14, '*')},
      {"telephone value", [] { showTemplateValue("5551234", "   -", 3); }, "@6,27;{K}555-1234"},
      {"title line", [] { showTitleLine("LIST"); }, "{K}" + std::string(37, ' ') + "{R} LIST {N}"},
      {"centred text", [] { showCentered("AB"); },
       std::string(39, ' ') + "AB" + std::string(38, ' ')},
  };
  for (const Case& c : cases) {
    twoColumnLayout = false;
    dottedBodyLines = false;
    c.draw();
    if (c.atOnce) {
      EXPECT_EQ(delivered(), c.expected) << c.what << ", before any flush";
    }
    EXPECT_EQ(sent(), c.expected) << c.what;
  }
}

TEST_F(TerminalBytes, ClearWorkAreaClearsPromptMessageGroupAndBody) {
  useReadableDefinition();
  clearWorkArea();
  std::string expected = "@22,1;{K}@24,1;{K}@3,32;" + std::string(10, ' ');
  for (int line = 1; line <= 17; ++line) expected += "@" + std::to_string(line + 3) + ",1;{K}";
  EXPECT_EQ(sent(), expected);
}

// Loading the definition from a system file.
class DefinitionFile : public TerminalBytes {
 protected:
  // A system file holding the given entries of index 2 (key, record id,
  // data) and, when screenType is given, an index-3 "SCRTYPE" entry.
  std::string makeSystemFile(
      std::initializer_list<std::tuple<const char*, std::int32_t, std::string>> entries,
      const char* screenType = nullptr) {
    const std::string path = dir_.file("system.fle");
    kf::KeyedFile file;
    EXPECT_EQ(file.create(path), 0);
    for (const auto& [key, id, data] : entries) {
      EXPECT_EQ(file.add(2, key, id, data.data(), static_cast<int>(data.size())), 0) << key;
    }
    if (screenType != nullptr) {
      std::string data(screenType, std::strlen(screenType) + 1);
      EXPECT_EQ(file.add(3, "SCRTYPE", 0, data.data(), static_cast<int>(data.size())), 0);
    }
    EXPECT_EQ(file.close(), 0);
    return path;
  }

  void load(const std::string& path) {
    kf::KeyedFile file;
    ASSERT_EQ(file.open(path), 0);
    loadTerminalDefinition(file);
    file.close();
  }

  static std::string text(const char* s) { return std::string(s, std::strlen(s) + 1); }

  screentest::TempDir dir_;
};

TEST_F(DefinitionFile, SampleSystemFileGivesAnAnsiDefinition) {
  ASSERT_TRUE(dir_.copyIn(SAMPLES_DIR "/suite/system.fle", "system.fle"));
  load(dir_.file("system.fle"));
  EXPECT_STREQ(gTerminal.clear, "\x1b[H\x1b[2J");
  EXPECT_STREQ(gTerminal.cel, "\x1b[K");
  EXPECT_STREQ(gTerminal.leadin, "\x1b[");
  EXPECT_STREQ(gTerminal.bell, "\x07");
  EXPECT_STREQ(gTerminal.normal, "\x1b[0m");
  EXPECT_STREQ(gTerminal.reverse, "\x1b[7m");
  EXPECT_STREQ(gTerminal.restore, "\x1b[u");
  EXPECT_EQ(gTerminal.tertype, 3);
  EXPECT_EQ(gTerminal.curint, 59);
  EXPECT_EQ(gTerminal.curend, 72);
  EXPECT_EQ(gTerminal.offcol, 0);
  EXPECT_EQ(gTerminal.offrow, 0);
  EXPECT_EQ(sent(), "");  // no "SCRTYPE": no colour mode
  gotoXY(79, 24);
  EXPECT_EQ(sent(), "\x1b[25;80H");
}

TEST_F(DefinitionFile, MissingItemsTakeTheNextEntryOrStayAsTheyWere) {
  const std::string path = makeSystemFile({
      {"brite", 0, text("\x1b[1m")},            // "bell" is missing: it lands here
      {"cel", 0, std::string("0123456789ABC")},  // no terminator within 10 bytes
      {"curfor", 0x10048, text("\x1b[C")},       // "curend" lands here; low 16 bits count
  });
  // Nothing lies at or after these names: they keep what they had.
  std::strcpy(gTerminal.reverse, "kept");
  gTerminal.curint = 9;
  gTerminal.tertype = 2;
  load(path);
  EXPECT_STREQ(gTerminal.bell, "\x1b[1m");
  EXPECT_STREQ(gTerminal.cel, "012345678");
  EXPECT_EQ(gTerminal.curend, 72);
  EXPECT_STREQ(gTerminal.curfor, "\x1b[C");
  EXPECT_STREQ(gTerminal.reverse, "kept");
  EXPECT_EQ(gTerminal.curint, 9);
  EXPECT_EQ(gTerminal.tertype, 2);
}

TEST_F(DefinitionFile, OnlyScreenTypeColorSelectsColourMode) {
  struct Case {
    const char* screenType;
    bool colour;
  };
  const Case cases[] = {{"COLOR", true}, {"COLOR ", false}, {"color", false}, {"MONO", false},
                        {nullptr, false}};
  for (const Case& c : cases) {
    const std::string path = makeSystemFile({{"normal", 0, text("\x1b[0m")}}, c.screenType);
    gTerminal = TerminalDefinition{};
    load(path);
    const std::string loading = sent();
    setNormal();
    const std::string what = c.screenType ? c.screenType : "(none)";
    if (c.colour) {
      EXPECT_EQ(loading, "\x1b[=3h\x1b[37;44m") << what;
      EXPECT_EQ(sent(), "\x1b[37;44m") << what;
    } else {
      EXPECT_EQ(loading, "") << what;
      EXPECT_EQ(sent(), "\x1b[0m") << what;
    }
    std::remove(path.c_str());
  }
}

}  // namespace
