// The start-up warning of a file past 90% of the node limit, in both
// programs: named on the message line, a key, then the menu.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keyedfile/format.h"
#include "tests/harness/program_test.h"

namespace startuptest {
namespace {

// Makes the file one of `nodes` nodes, every one taken into use: the nodes
// after its tree are zero blocks no entry leads to, as nodes that
// deletions emptied take room that only a compaction gives back.
void growTo(const std::string& path, int nodes) {
  std::vector<char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto* header = reinterpret_cast<std::uint8_t*>(bytes.data());
  kf::put16(header + kf::kHdrNodeCount, static_cast<std::uint16_t>(nodes));
  kf::put16(header + kf::kHdrNextNode, static_cast<std::uint16_t>(nodes));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kf::kBlockSize) * (nodes + 1));
}

class NodeLimitWarning : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(NodeLimitWarning, NamesTheFileAndGoesOnToTheMenu) {
  makeData("two_groups.json");
  growTo(data().file("transa.fle"), 30500);
  startProgram(GetParam().path, "Press <Return> to continue:", kPromptRow);
  expectRow(kMessageRow, ">> transa.fle is 93% full: run fle compact on it");
  sendAndWait(screentest::keys::kReturn, GetParam().menuPrompt, kPromptRow);
  EXPECT_EQ(session_.screen().trimmedRow(kMessageRow), "");
  session_.send(screentest::keys::kReturn);
  expectEnd(GetParam().status);
}

TEST_P(NodeLimitWarning, NoneAtNinetyPercentAndOneJustPast) {
  // 29,490 nodes are 89.99% of 32,767; 29,491 are 90.002%.
  makeData("two_groups.json");
  growTo(data().file("proprtya.fle"), 29490);
  growTo(data().file("ledgera.fle"), 29491);
  startProgram(GetParam().path, "Press <Return> to continue:", kPromptRow);
  expectRow(kMessageRow, ">> ledgera.fle is 90% full: run fle compact on it");
  sendAndWait(screentest::keys::kReturn, GetParam().menuPrompt, kPromptRow);
  EXPECT_FALSE(session_.screen().contains("proprtya.fle"));
  session_.send(screentest::keys::kReturn);
  expectEnd(GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, NodeLimitWarning, ::testing::Values(kPaydesk, kCashdesk),
                         programName);

}  // namespace
}  // namespace startuptest
