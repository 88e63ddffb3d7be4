// The platform services under the console: key decoding, the printer
// device and the screen size check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/report.h"
#include "console/terminal.h"
#include "platform/console_output.h"
#include "platform/key_decoder.h"
#include "platform/output_sink.h"
#include "platform/printer.h"
#include "platform/terminal_session.h"
#include "tests/harness/temp_dir.h"

namespace {

// Bytes that are all there at once; then nothing more comes (a short wait
// times out, an endless one sees the end of the input).
class ScriptedBytes : public platform::ByteSource {
 public:
  explicit ScriptedBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  int readByte(int timeoutMs) override {
    if (next_ < bytes_.size()) return static_cast<unsigned char>(bytes_[next_++]);
    return timeoutMs >= 0 ? kTimeout : platform::kEndOfInput;
  }
  bool byteReady() override { return next_ < bytes_.size(); }

 private:
  std::string bytes_;
  size_t next_ = 0;
};

std::vector<int> decode(const std::string& bytes) {
  ScriptedBytes source(bytes);
  platform::KeyDecoder decoder(source);
  std::vector<int> keys;
  for (int k = decoder.nextKey(); k != platform::kEndOfInput; k = decoder.nextKey()) {
    keys.push_back(k);
  }
  return keys;
}

TEST(KeyDecoder, TerminalSequencesBecomeThePcKeyCodes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"up", "\x1b[A", {0, 72}},
      {"down, right, left", "\x1b[B\x1b[C\x1b[D", {0, 80, 0, 77, 0, 75}},
      {"application keypad up", "\x1bOA", {0, 72}},
      {"home and end", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {0, 71, 0, 79, 0, 71, 0, 79}},
      {"delete", "\x1b[3~", {0, 83}},
      {"F1 and F4", "\x1bOP\x1bOS", {0, 59, 0, 62}},
      {"F5 and F10", "\x1b[15~\x1b[21~", {0, 63, 0, 68}},
      {"console F1", "\x1b[[A", {0, 59}},
      {"ctrl-right", "\x1b[1;5C", {0, 77}},
      {"a sequence cut short", "\x1b[", {0, 0}},
      {"lone escape", "\x1b", {27}},
      {"escape then a letter", "\x1bx", {27, 'x'}},
      {"two escapes", "\x1b\x1b", {27, 27}},
      {"backspace as 127", "\x7f", {8}},
      {"backspace as 8", "\x08", {8}},
      {"return", "\r", {13}},
      {"lone line feed", "\n", {13}},
      {"CR LF is one return", "\r\n", {13}},
      {"two line feeds", "\n\n", {13, 13}},
      {"ctrl-c is a key", "\x03", {3}},
      // Ctrl-@ sends a zero byte; a lone 0 would take the next key with it.
      {"ctrl-@ is an extended key", std::string("\0a", 2), {0, 3, 'a'}},
      {"text", "a1?", {'a', '1', '?'}},
      {"upper half byte", "\xC4", {0xC4}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, KeyReadyConsumesNothing) {
  ScriptedBytes source("\x1b[Ax");
  platform::KeyDecoder decoder(source);
  EXPECT_TRUE(decoder.keyReady());
  EXPECT_TRUE(decoder.keyReady());
  EXPECT_EQ(decoder.nextKey(), 0);
  EXPECT_TRUE(decoder.keyReady());  // the second half is waiting
  EXPECT_EQ(decoder.nextKey(), 72);
  EXPECT_EQ(decoder.nextKey(), 'x');
  EXPECT_FALSE(decoder.keyReady());
}

TEST(ScreenSize, SmallTerminalsAreNamedWithWhatTheyHave) {
  EXPECT_EQ(platform::screenSizeProblem(70, 20),
            "This program needs a terminal of at least 80 columns and 25 rows; "
            "this one has 70 columns and 20 rows.");
  EXPECT_EQ(platform::screenSizeProblem(80, 24),
            "This program needs a terminal of at least 80 columns and 25 rows; "
            "this one has 80 columns and 24 rows.");
  EXPECT_EQ(platform::screenSizeProblem(80, 25), "");
  EXPECT_EQ(platform::screenSizeProblem(132, 50), "");
}

// Sets PRN for one test and puts the old value back.
class PrinterJob : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("PRN");
    hadPrn_ = old != nullptr;
    if (hadPrn_) oldPrn_ = old;
  }
  void TearDown() override {
    if (printerHandle.isOpen()) closePrinter();
    if (hadPrn_) setenv("PRN", oldPrn_.c_str(), 1);
    else unsetenv("PRN");
  }
  void setPrn(const std::string& value) { setenv("PRN", value.c_str(), 1); }

  // One job of two lines and a form feed, as the reports write it.
  bool printJob(ReportDevice device) {
    if (!openPrinter()) return false;
    writeReportLine(device, "LINE ONE \xC4");
    printerFormFeed();
    writeReportLine(device, "LINE TWO");
    return closePrinter();
  }

  screentest::TempDir dir_;

 private:
  bool hadPrn_ = false;
  std::string oldPrn_;
};

const std::string kJob = "LINE ONE \xC4\r\n\f\r\nLINE TWO\r\n";

TEST_F(PrinterJob, WithoutPrnTheFileIsNamedPrn) {
  unsetenv("PRN");
  EXPECT_EQ(platform::printerDestination(), "PRN");
  setPrn("");
  EXPECT_EQ(platform::printerDestination(), "PRN");
  setPrn("/some/where");
  EXPECT_EQ(platform::printerDestination(), "/some/where");
}

TEST_F(PrinterJob, JobsAreAppendedToAFile) {
  setPrn(dir_.file("printer.txt"));
  ASSERT_TRUE(printJob(kPrinterDevice));
  ASSERT_TRUE(printJob(kContinuousDevice));  // "C" writes exactly as "P"
  EXPECT_EQ(dir_.read("printer.txt"), kJob + kJob);
}

TEST_F(PrinterJob, ACommandReceivesTheJob) {
  setPrn("|cat > '" + dir_.file("piped.txt") + "'");
  ASSERT_TRUE(printJob(kPrinterDevice));
  EXPECT_EQ(dir_.read("piped.txt"), kJob);  // waited for: complete when close returns
}

TEST_F(PrinterJob, FailuresAreReportedWithTheirCause) {
  setPrn(dir_.path());  // a directory cannot be opened for writing
  EXPECT_FALSE(openPrinter());
  EXPECT_FALSE(printerHandle.isOpen());
  EXPECT_EQ(printerHandle.failure(), dir_.path() + " cannot be opened: is a directory");

  struct Case {
    const char* printer;
    const char* failure;
  } cases[] = {
      {"|exit 3", "the printer command ended with status 3"},
      {"|false", "the printer command ended with status 1"},
      {"|cat >/dev/full", "the printer command ended with status 1"},  // cannot write
      {"|kill -9 $$", "the printer command was ended by signal 9"},
      {"/dev/full", "writing to /dev/full failed: no space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    setPrn(c.printer);
    EXPECT_FALSE(printJob(kPrinterDevice));
    EXPECT_EQ(printerHandle.failure(), c.failure);
  }

  // A command that reads nothing and ends well: the writes fail, the
  // program goes on.
  setPrn("|true");
  ASSERT_TRUE(openPrinter());
  const std::string line(1000, 'x');
  for (int i = 0; i < 200; ++i) writeReportLine(kPrinterDevice, line);
  EXPECT_FALSE(closePrinter());
  EXPECT_EQ(printerHandle.failure(), "the printer command stopped reading the job");

  // A job that reaches the printer leaves no failure behind.
  setPrn(dir_.file("printer.txt"));
  EXPECT_TRUE(printJob(kPrinterDevice));
  EXPECT_EQ(printerHandle.failure(), "");
}

TEST_F(PrinterJob, ScreenLinesAndOtherDevices) {
  platform::RecordingSink sink;
  platform::setOutputSink(&sink);
  writeReportLine(kScreenDevice, "On screen \x1b");
  writeReportLine('X', "nowhere");
  platform::setOutputSink(nullptr);
  EXPECT_EQ(sink.bytes(), "On screen .\r\n");
}

}  // namespace
