// A posting run on a transaction file at the node limit: the run ends with
// the fatal report of the refused add (status -32), and nothing of the
// check it was posting is left in any file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "tests/paydesk/journal_screen_test.h"

namespace disbursetest {
namespace {

constexpr std::string_view kPostingNow = "Posting. Do Not Interrupt!!";

// Fills the transaction file's single leaf with entries of an index the
// programs do not write until another transaction record no longer fits,
// and makes every one of its 32,767 nodes taken into use, so a split finds
// no node.
void fillToTheLimit(const std::string& path) {
  {
    kf::KeyedFile file;
    ASSERT_EQ(file.open(path), kf::kOk);
    const std::string filler(90, 'f');
    for (int i = 0; i < 9; ++i) {  // 945 of the leaf's 1012 bytes
      ASSERT_EQ(file.add(2, "FILLER" + std::to_string(i), i, filler.data(), 90), kf::kOk);
    }
    ASSERT_EQ(file.close(), kf::kOk);
  }
  std::string bytes = readFile(path);
  auto* header = reinterpret_cast<std::uint8_t*>(bytes.data());
  ASSERT_EQ(kf::get16(header + kf::kHdrHeight), 1) << "the file should be one leaf";
  kf::put16(header + kf::kHdrNodeCount, kf::kNodeLimit);
  kf::put16(header + kf::kHdrNextNode, kf::kNodeLimit);
  {
    std::FILE* out = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, kf::kHeaderSize, out), static_cast<std::size_t>(kf::kHeaderSize));
    std::fclose(out);
  }
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kf::kBlockSize) * (kf::kNodeLimit + 1));
}

class FullFile : public JournalScreenTest {};

TEST_F(FullFile, APostingRunEndsOnTheRefusedAddAndLeavesNothingOfTheCheck) {
  makeData({{.entered = "122026",
             .due = "122226",
             .vendor = "V100",
             .lines = {line("5010", "100.00", "INV 11", "P01"), line("5020", "200.00", "INV 12", "P01")}}});
  const std::string trans = data().file("transa.fle");
  ASSERT_NO_FATAL_FAILURE(fillToTheLimit(trans));
  std::vector<std::string> before;
  for (const char* name : {"transa.fle", "checksa.fle", "ledgera.fle", "vchecksa.fle", "vendora.fle"}) {
    before.push_back(readFile(data().file(name)));
  }

  // The start-up warning names the file first.
  start(PAYDESK_PROGRAM, {}, kPressReturn);
  EXPECT_EQ(session_->screen().trimmedRow(kMessageRow),
            ">> transa.fle is 100% full: run fle compact on it");
  step(kReturn, kMainPrompt);
  const int posting = session_->timesWritten(kPostingNow);
  session_->send("E");
  waitWritten(kPostingNow, posting, kOutputOnly);
  waitWritten("Error = -32", 0, kMessageRow);
  const std::string report = session_->screen().trimmedRow(kMessageRow);
  EXPECT_EQ(report.rfind("Error in adding transaction", 0), 0u) << report;
  EXPECT_EQ(session_->screen().trimmedRow(kMessageRow + 1), ">> transa.fle is full: run fle compact on it")
      << session_->screen().text();
  session_->send(kReturn);
  auto status = session_->waitForExit();
  ASSERT_TRUE(status.has_value()) << session_->screen().text();
  EXPECT_TRUE(status->exited);

  // The files as they were: no transaction, no balance, no status of the
  // check changed.
  int i = 0;
  for (const char* name : {"transa.fle", "checksa.fle", "ledgera.fle", "vchecksa.fle", "vendora.fle"}) {
    EXPECT_TRUE(readFile(data().file(name)) == before[static_cast<std::size_t>(i++)]) << name;
  }
  EXPECT_EQ(readIndex(trans, 1).size(), 0u);
}

}  // namespace
}  // namespace disbursetest
