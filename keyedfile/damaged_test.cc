// Damaged files: every operation gives a status, nothing crashes or hangs,
// and the structure check names the damage and the node it is in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/node.h"
#include "keyedfile/tree_test_support.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

using testing::nodeBytes;
using testing::readBytes;
using testing::ScratchDir;
using testing::twoLevelKey;
using testing::writeBytes;

// Record count of the sound file that each case then damages. It must be enough for a root at
// level 1 with at least three leaves, and it sets the bound of 4 * 16 = 64 steps past which a walk
// counts as endless.
constexpr int kRecords = 16;

// Node numbers taken from the sound file, so that a case can aim at a node and later name the node
// a problem must be reported in, even when the damage has cut the path to it.
struct Layout {
  int root;
  std::vector<int> leaves;  // in key order
};

// Reads the root's number from the header and takes its children as the leaves, which holds only
// while the root is at level 1. Call it before the damage is done. The checks are EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
Layout layoutOf(std::vector<std::uint8_t>& bytes) {
  Layout layout{readNodeNumber(&bytes[kHdrRoot]), {}};
  NodeView root;
  EXPECT_EQ(root.parse(*reinterpret_cast<const Block*>(nodeBytes(bytes, layout.root))), kOk);
  EXPECT_EQ(root.level(), 1);
  // Child -1 is the leftmost child, which belongs to no entry, so a root with 3 entries gives the
  // four leaves -1, 0, 1 and 2.
  for (int i = -1; i < root.count(); ++i) layout.leaves.push_back(root.child(i));
  return layout;
}

// Walks index 1 both ways and finds every key, bounded: returns the worst
// status met (0 when everything read).
[[nodiscard]] Status exercise(KeyedFile& file) {
  char buffer[512];
  Status worst = 0;
  // Statuses of -1 and above are passed over as ordinary answers. The first one below -1 is kept,
  // and later ones do not replace it.
  auto note = [&worst](Status s) {
    if (s < -1 && worst == 0) worst = s;
  };
  int steps = 0;
  Status s = file.first(1, buffer, sizeof buffer);
  // A sound file ends this walk after at most 16 records, so reaching 64 steps means that the leaf
  // links lead round in a circle.
  for (; s == 0 && steps < 4 * kRecords; ++steps) s = file.next(1, buffer, sizeof buffer);
  EXPECT_LT(steps, 4 * kRecords) << "forward walk does not end";
  note(s);
  // The byte 0xff sorts above any key that begins with a lower byte, so this find aims past the
  // last record and the backward walk can start from the end.
  s = file.find(1, "\xff", 0, buffer, sizeof buffer);
  note(s);
  steps = 0;
  for (s = file.previous(1, buffer, sizeof buffer); s == 0 && steps < 4 * kRecords; ++steps) {
    s = file.previous(1, buffer, sizeof buffer);
  }
  EXPECT_LT(steps, 4 * kRecords) << "backward walk does not end";
  note(s);
  // Each key is looked up on its own, so records beyond the place where a walk stopped are still
  // tried.
  for (int i = 0; i < kRecords; ++i) note(file.find(1, twoLevelKey(i), 0, buffer, sizeof buffer));
  // The changes come last, so that the walks and finds above meet the bytes as the case left them.
  note(file.add(1, "K05a", 0, "x", 1));
  note(file.deleteEntry(1, twoLevelKey(9), 0));
  return worst;
}

// One way to damage the file and what must come of it. `useStatus` is looked at only when
// `openStatus` is kOk, so cases refused at open put 0 there. `problemNode` is a function because
// node numbers are known only once the file has been built.
struct DamageCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&, const Layout&)> damage;
  Status openStatus;
  Status useStatus;           // the worst status the operations meet
  const char* problem;        // a text the structure check reports
  std::function<int(const Layout&)> problemNode;
};

// gtest finds this overload by argument lookup and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, GivesAStatusAndIsReported) {
  const DamageCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.file("damaged.fle");
  ASSERT_NO_FATAL_FAILURE(testing::makeTwoLevelFile(path, kRecords));
  std::vector<std::uint8_t> bytes = readBytes(path);
  const Layout layout = layoutOf(bytes);
  // The cases index leaves[1] and leaves[2] without checking, so three leaves are a precondition
  // for all that follows.
  ASSERT_GE(layout.leaves.size(), 3u);
  c.damage(bytes, layout);
  writeBytes(path, bytes);

  KeyedFile file;
  ASSERT_EQ(file.open(path), c.openStatus);
  if (c.openStatus == kOk) {
    EXPECT_EQ(exercise(file), c.useStatus);
  }
  // Closing must give kOk even after a refused open or after operations that met damage.
  ASSERT_EQ(file.close(), kOk);

  const VerifyReport report = verifyFile(path);
  EXPECT_TRUE(report.readable);
  // One damaged field can lead to several reported problems, so others may stand beside the
  // expected one. The text and the node must match in the same problem, and `all` keeps the whole
  // list for the failure message.
  bool named = false;
  std::string all;
  for (const Problem& p : report.problems) {
    all += "node " + std::to_string(p.node) + ": " + p.text + "\n";
    if (p.text.find(c.problem) != std::string::npos && p.node == c.problemNode(layout)) named = true;
  }
  EXPECT_TRUE(named) << "expected \"" << c.problem << "\" at node " << c.problemNode(layout)
                     << ", got:\n" << all;
}

// Problems of the header or of the file as a whole are reported under node -1, which is no node's
// number.
int header(const Layout&) { return -1; }
int rootNode(const Layout& l) { return l.root; }
int secondLeaf(const Layout& l) { return l.leaves[1]; }
int thirdLeaf(const Layout& l) { return l.leaves[2]; }

// The first three cases are refused at open. The others open normally and give kDamaged only when
// the operations reach the bad bytes.
const DamageCase kDamageCases[] = {
    {"BadSignature", [](std::vector<std::uint8_t>& b, const Layout&) { b[15] = 'X'; },
     kBadSignature, 0, "signature", header},
    {"Truncated",
     [](std::vector<std::uint8_t>& b, const Layout&) { b.erase(b.end() - 2 * kBlockSize, b.end()); },
     kShortRead, 0, "the file holds", header},
    {"RootBeyondTheFile",
     [](std::vector<std::uint8_t>& b, const Layout&) { put16(&b[kHdrRoot], 5000); },
     kShortRead, 0, "outside the file", header},
    {"InnerNodeClaims200Entries",
     [](std::vector<std::uint8_t>& b, const Layout& l) { put16(nodeBytes(b, l.root) + kNodeEntryCount, 200); },
     kOk, kDamaged, "more than 150 entries", rootNode},
    {"LeafClaims200Entries",
     [](std::vector<std::uint8_t>& b, const Layout& l) {
       put16(nodeBytes(b, l.leaves[1]) + kNodeEntryCount, 200);
     },
     kOk, kDamaged, "more than 150 entries", secondLeaf},
    {"EntryRunsPastTheNode",
     [](std::vector<std::uint8_t>& b, const Layout& l) {
       // The leaf is full with four records; a fifth entry counted after
       // them would end beyond the 1012 entry bytes.
       NodeView v;
       std::uint8_t* n = nodeBytes(b, l.leaves[1]);
       ASSERT_EQ(v.parse(*reinterpret_cast<const Block*>(n)), kOk);
       const int used = v.usedBytes();
       // One length byte and the 255 bytes it claims must not fit behind the used bytes. With 800
       // bytes used, 800 + 256 = 1056 exceeds 1012; with 700 the entry would fit and the case
       // would test nothing.
       ASSERT_GT(used + 1 + 255, kNodeEntrySpace);
       n[kNodeEntries + used] = 255;
       put16(n + kNodeEntryCount, v.count() + 1);
     },
     kOk, kDamaged, "runs past the node", secondLeaf},
    {"InnerNodeCountsAnEntryItLacks",
     [](std::vector<std::uint8_t>& b, const Layout& l) {
       std::uint8_t* n = nodeBytes(b, l.root);
       put16(n + kNodeEntryCount, get16(n + kNodeEntryCount) + 1);  // the zeros after the last entry
     },
     kOk, kDamaged, "too short", rootNode},
    {"ChildPointsAtItself",
     [](std::vector<std::uint8_t>& b, const Layout& l) {
       // A descent to the smallest keys would return to the root for ever if nothing checked it.
       writeNodeNumber(nodeBytes(b, l.root) + kNodeLeftChild, l.root);
     },
     kOk, kDamaged, "reached a second time", rootNode},
    {"ChildOutsideTheFile",
     [](std::vector<std::uint8_t>& b, const Layout& l) {
       NodeView v;
       std::uint8_t* n = nodeBytes(b, l.root);
       ASSERT_EQ(v.parse(*reinterpret_cast<const Block*>(n)), kOk);
       // An inner entry's payload holds its child's node number. The view points into `bytes`, so
       // writing through it changes the image that goes to disk.
       writeNodeNumber(const_cast<std::uint8_t*>(v.entry(0).payload), 4000);
     },
     kOk, kDamaged, "outside the file", rootNode},
    {"LeafChainLoop",
     [](std::vector<std::uint8_t>& b, const Layout& l) {
       // The third leaf leads back to the second.
       writeNodeNumber(nodeBytes(b, l.leaves[2]) + kNodeNextLeaf, l.leaves[1]);
     },
     kOk, kDamaged, "next-leaf link", thirdLeaf},
    {"EmptyLeavesInALoop",
     [](std::vector<std::uint8_t>& b, const Layout& l) {
       // Empty the second and third leaves and link them to each other.
       for (int i : {1, 2}) {
         std::uint8_t* n = nodeBytes(b, l.leaves[i]);
         put16(n + kNodeEntryCount, 0);
         // The free-byte count is set to match the empty node, which leaves the links as the
         // damage to be found.
         put16(n + kNodeFreeBytes, kNodeEntrySpace);
       }
       // No record lies on this circle, so a single next or previous call could go round for ever
       // inside the engine. The step bound in exercise cannot stop that; the call itself has to
       // notice.
       writeNodeNumber(nodeBytes(b, l.leaves[2]) + kNodeNextLeaf, l.leaves[1]);
       writeNodeNumber(nodeBytes(b, l.leaves[1]) + kNodePrevLeaf, l.leaves[2]);
     },
     kOk, kDamaged, "previous-leaf link", secondLeaf},
    {"HeightTooSmall",
     [](std::vector<std::uint8_t>& b, const Layout&) { put16(&b[kHdrHeight], 1); },
     kOk, kDamaged, "level 1 where the height gives 0", rootNode},
};

// The case names become part of the test names, so each must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFileTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// `readable` says only that the bytes could be read, not that they make a keyed file: 0 and 27
// zero bytes are readable and have problems, while a missing file is not readable.
TEST(DamagedFile, EmptyAndTinyFilesAreRefused) {
  ScratchDir dir;
  const struct {
    std::size_t size;
    bool readable;
  } cases[] = {{0, true}, {27, true}};
  for (const auto& c : cases) {
    const std::string path = dir.file("tiny" + std::to_string(c.size) + ".fle");
    writeBytes(path, std::vector<std::uint8_t>(c.size, 0));
    KeyedFile file;
    EXPECT_LT(file.open(path), -1) << c.size;
    const VerifyReport report = verifyFile(path);
    EXPECT_EQ(report.readable, c.readable);
    EXPECT_FALSE(report.problems.empty());
  }
  EXPECT_FALSE(verifyFile(dir.file("missing.fle")).readable);
}

}  // namespace
}  // namespace kf
