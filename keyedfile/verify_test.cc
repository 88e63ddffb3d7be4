// The structure check on files that still read but break a rule of the
// layout: each rule is named with the node it is broken in.
#include "keyedfile/verify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/node.h"
#include "keyedfile/tree_test_support.h"

namespace kf {
namespace {

using testing::nodeBytes;
using testing::readBytes;
using testing::ScratchDir;

// Node n of the image, parsed.
NodeView parsed(std::vector<std::uint8_t>& bytes, int n) {
  NodeView v;
  EXPECT_EQ(v.parse(*reinterpret_cast<const Block*>(nodeBytes(bytes, n))), kOk);
  return v;
}

// The leaves of the two-level file, left to right.
std::vector<int> leavesOf(std::vector<std::uint8_t>& bytes) {
  const NodeView root = parsed(bytes, readNodeNumber(&bytes[kHdrRoot]));
  std::vector<int> leaves;
  for (int i = -1; i < root.count(); ++i) leaves.push_back(root.child(i));
  return leaves;
}

// Byte offset in the image of entry i of node n.
std::size_t entryAt(std::vector<std::uint8_t>& bytes, int n, int i) {
  const NodeView v = parsed(bytes, n);
  return static_cast<std::size_t>(nodeBytes(bytes, n) - bytes.data()) + kNodeEntries + v.entryOffset(i);
}

struct RuleCase {
  const char* name;
  // Breaks the rule in the image; returns the node the check must name.
  std::function<int(std::vector<std::uint8_t>&)> breakRule;
  const char* problem;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Offset of the chunk byte of an entry with a 3-byte key.
constexpr std::size_t kChunkByteOfKey3 = 1 + 1 + 3 + 1 + 4;

const RuleCase kRuleCases[] = {
    {"FreeBytes",
     [](std::vector<std::uint8_t>& b) {
       const int leaf = leavesOf(b)[1];
       put16(nodeBytes(b, leaf) + kNodeFreeBytes, 5);
       return leaf;
     },
     "free bytes 5"},
    {"OrderInsideANode",
     [](std::vector<std::uint8_t>& b) {
       const int leaf = leavesOf(b)[1];
       b[entryAt(b, leaf, 2) + 2] = 'A';  // "K.." becomes "A..", before its neighbours
       return leaf;
     },
     "is not after the one before it"},
    {"SeparatorAgainstChild",
     [](std::vector<std::uint8_t>& b) {
       // Raise the separator of the third leaf above that leaf's first key.
       const int root = readNodeNumber(&b[kHdrRoot]);
       b[entryAt(b, root, 1) + 4] = '9';
       return leavesOf(b)[2];
     },
     "sorts before the separator"},
    {"ChunkWithoutLastBit",
     [](std::vector<std::uint8_t>& b) {
       const int leaf = leavesOf(b)[1];
       b[entryAt(b, leaf, 1) + kChunkByteOfKey3] = 0x00;
       return leaf;
     },
     "has no last chunk"},
    {"ChunkNumbersNotConsecutive",
     [](std::vector<std::uint8_t>& b) {
       // Turn the second record into chunk 2 of the first one.
       const int leaf = leavesOf(b)[1];
       const std::size_t first = entryAt(b, leaf, 0);
       const std::size_t second = entryAt(b, leaf, 1);
       std::memcpy(&b[second + 2], &b[first + 2], 3);
       b[first + kChunkByteOfKey3] = 0x00;
       b[second + kChunkByteOfKey3] = 0x82;
       return leaf;
     },
     "chunk 2 follows chunk 0"},
    {"ChunkTooLarge",
     [](std::vector<std::uint8_t>& b) {
       // A 3-byte key allows 244 bytes a chunk: give the last entry 245.
       const int leaf = leavesOf(b)[3];
       const NodeView v = parsed(b, leaf);
       const std::size_t at = entryAt(b, leaf, v.count() - 1);
       b[at] = static_cast<std::uint8_t>(3 + 7 + 245);
       put16(nodeBytes(b, leaf) + kNodeFreeBytes, static_cast<std::uint16_t>(v.freeBytes() - 45));
       return leaf;
     },
     "a chunk of 245 data bytes (at most 244)"},
    {"IndexNumberOutsideTheRange",
     [](std::vector<std::uint8_t>& b) {
       const std::vector<int> leaves = leavesOf(b);
       const NodeView v = parsed(b, leaves.back());
       b[entryAt(b, leaves.back(), v.count() - 1) + 1] = 21;
       return leaves.back();
     },
     "index number 21"},
    {"LevelAgainstHeight",
     [](std::vector<std::uint8_t>& b) {
       const int leaf = leavesOf(b)[2];
       put16(nodeBytes(b, leaf) + kNodeLevel, 1);
       return leaf;
     },
     "an inner entry without exactly a child number"},
    {"PreviousLink",
     [](std::vector<std::uint8_t>& b) {
       const int leaf = leavesOf(b)[2];
       writeNodeNumber(nodeBytes(b, leaf) + kNodePrevLeaf, kNoNode);
       return leaf;
     },
     "previous-leaf link -1"},
    {"LeafWithALeftmostChild",
     [](std::vector<std::uint8_t>& b) {
       const int leaf = leavesOf(b)[1];
       writeNodeNumber(nodeBytes(b, leaf) + kNodeLeftChild, 2);
       return leaf;
     },
     "a leaf with leftmost child 2"},
    {"NextNodePastTheCount",
     [](std::vector<std::uint8_t>& b) {
       put16(&b[kHdrNextNode], get16(&b[kHdrNodeCount]) + 1);
       return -1;
     },
     "next node"},
};

class VerifyRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(VerifyRuleTest, NamesTheBrokenRuleAndItsNode) {
  ScratchDir dir;
  const std::string path = dir.file("rule.fle");
  ASSERT_NO_FATAL_FAILURE(testing::makeTwoLevelFile(path));
  std::vector<std::uint8_t> bytes = readBytes(path);
  ASSERT_TRUE(verifyBytes(bytes.data(), bytes.size()).sound());
  const int node = GetParam().breakRule(bytes);
  const VerifyReport report = verifyBytes(bytes.data(), bytes.size());
  EXPECT_TRUE(report.readable);
  std::string all;
  bool named = false;
  for (const Problem& p : report.problems) {
    all += "node " + std::to_string(p.node) + ": " + p.text + "\n";
    if (p.node == node && p.text.find(GetParam().problem) != std::string::npos) named = true;
  }
  EXPECT_TRUE(named) << "expected \"" << GetParam().problem << "\" at node " << node << ", got:\n"
                     << all;
}

INSTANTIATE_TEST_SUITE_P(Rules, VerifyRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

TEST(Verify, StrayBytesInASpareNodeAreAWarningOfASoundFile) {
  ScratchDir dir;
  const std::string path = dir.file("spare.fle");
  ASSERT_NO_FATAL_FAILURE(testing::makeTwoLevelFile(path));
  std::vector<std::uint8_t> bytes = readBytes(path);
  const int spare = get16(&bytes[kHdrNodeCount]) - 1;
  ASSERT_LT(get16(&bytes[kHdrNextNode]), spare + 1) << "the file has no spare node";
  nodeBytes(bytes, spare)[kBlockSize - 1] = 1;
  testing::writeBytes(path, bytes);
  const VerifyReport report = verifyFile(path);
  EXPECT_TRUE(report.sound());
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0].node, spare);
  EXPECT_NE(report.warnings[0].text.find("spare node"), std::string::npos);

  // And the engine takes the node into use as if it were zero.
  KeyedFile file;
  ASSERT_EQ(file.open(path), kOk);
  const std::string data(200, 'n');
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(file.add(2, "N" + std::to_string(100 + i), 0, data.data(), 200), kOk);
  }
  ASSERT_EQ(file.close(), kOk);
  const VerifyReport after = verifyFile(path);
  EXPECT_TRUE(after.sound());
  for (const Problem& p : after.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
}

TEST(Verify, StopsAfterTooManyProblems) {
  // Every leaf entry out of the index range: one problem each, and more.
  ScratchDir dir;
  const std::string path = dir.file("many.fle");
  ASSERT_NO_FATAL_FAILURE(testing::makeTwoLevelFile(path, 400));
  std::vector<std::uint8_t> bytes = readBytes(path);
  for (int leaf : leavesOf(bytes)) {
    const NodeView v = parsed(bytes, leaf);
    for (int i = 0; i < v.count(); ++i) bytes[entryAt(bytes, leaf, i) + 1] = 0;
  }
  const VerifyReport report = verifyBytes(bytes.data(), bytes.size());
  ASSERT_EQ(report.problems.size(), kMaxProblems);
  EXPECT_NE(report.problems.back().text.find("stopped"), std::string::npos);
}

}  // namespace
}  // namespace kf
