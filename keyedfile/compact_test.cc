// Files built whole from their entries: a new file filled from nothing, and
// the compaction of one that deletions left part empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "keyedfile/bulk_build.h"
#include "keyedfile/compact.h"
#include "keyedfile/format.h"
#include "keyedfile/held_file_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/tree_test_support.h"
#include "keyedfile/unit_of_work.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// Every entry of every index, in order, as the programs read them.
std::vector<BulkRecord> recordsOf(const std::string& path) {
  KeyedFile file;
  EXPECT_EQ(file.open(path), kOk) << path;
  std::vector<BulkRecord> out;
  std::vector<char> buffer(kMaxDataLength);
  // Each index is walked on its own, and the buffer holds the longest data allowed, so records
  // come back whole. The entries arrive in the file's own order, which lets callers compare the
  // result with a sorted list.
  for (int index = 1; index <= kMaxIndex; ++index) {
    Status s = file.first(index, buffer.data(), kMaxDataLength);
    for (; s == kOk; s = file.next(index, buffer.data(), kMaxDataLength)) {
      out.push_back({index, file.currentKey(), file.currentRecordId(),
                     std::string(buffer.data(), static_cast<std::size_t>(file.bytesRead()))});
    }
    // The walk has to end with kNotFound, which an index without entries gives at the first call.
    // Any other status means that reading stopped early and the list is incomplete.
    EXPECT_EQ(s, kNotFound);
  }
  return out;
}

// Orders records as recordsOf returns them: by index, then key, then record id. Data takes no
// part, since no two entries of a file share all three.
void sortRecords(std::vector<BulkRecord>* records) {
  std::sort(records->begin(), records->end(), [](const BulkRecord& a, const BulkRecord& b) {
    return std::tie(a.index, a.key, a.recordId) < std::tie(b.index, b.key, b.recordId);
  });
}

void expectSound(const std::string& path) {
  const VerifyReport report = verifyFile(path);
  EXPECT_TRUE(report.readable);
  for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
}

// Records of several sizes under three indexes, in no order: some of many
// chunks, some without data, keys up to the longest.
std::vector<BulkRecord> mixedRecords(int count) {
  std::vector<BulkRecord> out;
  // The fixed seed gives the same records on every run, so a failure can be repeated.
  std::mt19937 random(3);
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "R%07u", static_cast<unsigned>(random() % 10000000));
    const int sizes[] = {0, 40, 120, 700, 2000};
    const int size = sizes[random() % 5];
    std::string k = key;
    // Every fiftieth key is padded from 8 characters to the longest length, so long and short
    // entries share leaves.
    if (i % 50 == 0) k.resize(kMaxKeyLength, 'z');
    // The index is 1, 6 or 11. The record id is the loop counter, so two records that draw the
    // same random key are still different entries.
    out.push_back({1 + static_cast<int>(random() % 3) * 5, k, static_cast<std::int32_t>(i),
                   std::string(static_cast<std::size_t>(size), static_cast<char>('a' + i % 26))});
  }
  return out;
}

// Node n of a file image, parsed (the view points into `bytes`).
NodeView nodeOf(std::vector<std::uint8_t>& bytes, int n) {
  NodeView view;
  EXPECT_EQ(view.parse(*reinterpret_cast<const Block*>(testing::nodeBytes(bytes, n))), kOk);
  return view;
}

// Every leaf but the last is as full as the format allows: it could not
// take the first entry of the leaf after it.
void expectEveryLeafFull(const std::string& path) {
  std::vector<std::uint8_t> bytes = readBytes(path);
  // Following the left child from the root ends at the first leaf in key order. From there the
  // nextLeaf chain reaches the others, and the last one is exempt because the loop stops when no
  // leaf follows.
  int n = readNodeNumber(&bytes[kHdrRoot]);
  for (NodeView view = nodeOf(bytes, n); !view.isLeaf(); view = nodeOf(bytes, n)) n = view.leftChild();
  int leaves = 1;
  for (NodeView leaf = nodeOf(bytes, n); leaf.nextLeaf() != kNoNode; ++leaves) {
    const NodeView next = nodeOf(bytes, leaf.nextLeaf());
    // This has to be an ASSERT: it leaves the function before entry(0) is read from a node without
    // entries.
    ASSERT_GT(next.count(), 0) << "an empty leaf, node " << leaf.nextLeaf();
    // A leaf is full in one of two ways: it has the highest entry count, or its used bytes plus
    // the raw length of the next leaf's first entry exceed the entry space. With small entries the
    // count can be reached while bytes are still free.
    EXPECT_TRUE(leaf.count() == kMaxEntriesPerNode ||
                leaf.usedBytes() + next.entry(0).rawLength > kNodeEntrySpace)
        << "leaf " << leaves << ": " << leaf.usedBytes() << " bytes, the next entry "
        << next.entry(0).rawLength;
    leaf = next;
  }
}

TEST(BulkBuild, ANewFileHoldsExactlyItsRecordsInFullLeaves) {
  ScratchDir dir;
  const std::string path = dir.file("bulk.fle");
  std::vector<BulkRecord> records = mixedRecords(3000);
  // The records go in unsorted and are sorted only afterwards for the comparison, so putting them
  // in order is left to createFileWith.
  ASSERT_EQ(createFileWith(path, records, 4242), kOk);
  expectSound(path);
  sortRecords(&records);
  EXPECT_TRUE(recordsOf(path) == records);
  const std::vector<std::uint8_t> bytes = readBytes(path);
  EXPECT_EQ(get32(&bytes[kHdrNextRecordId]), 4242u);
  expectEveryLeafFull(path);
  // The file takes changes as any other.
  KeyedFile file;
  ASSERT_EQ(file.open(path), kOk);
  // mixedRecords uses only indexes 1, 6 and 11, so these entries under index 2 cannot collide with
  // any that were built.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(file.add(2, "NEW" + std::to_string(i), i, "data", 4), kOk);
  }
  ASSERT_EQ(file.deleteEntry(records[10].index, records[10].key, records[10].recordId), kOk);
  ASSERT_EQ(file.close(), kOk);
  expectSound(path);
}

TEST(BulkBuild, NoRecordsMakeTheSameBytesAsCreate) {
  ScratchDir dir;
  KeyedFile created;
  ASSERT_EQ(created.create(dir.file("created.fle")), kOk);
  ASSERT_EQ(created.close(), kOk);
  // The next record id passed is 1, the value a created file starts with. Any other would make the
  // two headers differ.
  ASSERT_EQ(createFileWith(dir.file("built.fle"), {}, 1), kOk);
  EXPECT_EQ(readBytes(dir.file("built.fle")), readBytes(dir.file("created.fle")));
}

TEST(BulkBuild, RefusesWhatAnAddWouldAndMakesNothing) {
  ScratchDir dir;
  const std::string path = dir.file("refused.fle");
  // Each bad record breaks one rule. The first repeats the index, key and id of the record before
  // it with other data, and the key with a zero byte is given its length, 3, because a plain
  // literal would end at "a".
  const struct {
    const char* name;
    BulkRecord bad;
    Status status;
  } cases[] = {
      {"same index, key and id", {1, "B", 2, "again"}, kNotFound},
      {"index 21", {21, "C", 0, ""}, kBadArgument},
      {"key of 100 bytes", {1, std::string(100, 'k'), 0, ""}, kBadArgument},
      {"zero byte in the key", {1, std::string("a\0b", 3), 0, ""}, kBadArgument},
      {"data too long", {1, "D", 0, std::string(kMaxDataLength + 1, 'd')}, kBadArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BulkRecord> records = {{1, "A", 1, "a"}, {1, "B", 2, "b"}, c.bad, {1, "E", 3, "e"}};
    // 99 is no position in the list, so a call that fails to set it is noticed. The bad record is
    // third, hence position 2, counted from 0 in the caller's order.
    std::size_t refused = 99;
    EXPECT_EQ(createFileWith(path, records, 1, &refused), c.status);
    EXPECT_EQ(refused, 2u);
    // The next case uses the same path, so a file left here would also turn its status into
    // kExists.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  ASSERT_EQ(createFileWith(path, {{1, "A", 1, "a"}}, 1), kOk);
  // A path already taken is refused, and the read below shows that the first file's record
  // survived.
  EXPECT_EQ(createFileWith(path, {{1, "B", 1, "b"}}, 1), kExists);
  const std::vector<BulkRecord> one = {{1, "A", 1, "a"}};
  EXPECT_TRUE(recordsOf(path) == one);
}

// A file of many records of which deletions took two in three.
class CompactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyedFile file;
    ASSERT_EQ(file.create(path_), kOk);
    UnitOfWork unit;  // one flush for all of it
    std::vector<BulkRecord> all = mixedRecords(2500);
    for (const BulkRecord& r : all) {
      ASSERT_EQ(file.add(r.index, r.key, r.recordId, r.data.data(), static_cast<int>(r.data.size())),
                kOk);
    }
    // Records 0, 3, 6 and so on up to 2499 stay, 834 of the 2500. They were added in random key
    // order, so the deletions are spread over the whole tree.
    for (std::size_t i = 0; i < all.size(); ++i) {
      const BulkRecord& r = all[i];
      if (i % 3 != 0) {
        ASSERT_EQ(file.deleteEntry(r.index, r.key, r.recordId), kOk);
      } else {
        kept_.push_back(r);
      }
    }
    // A value far above any id used here, so a compaction that worked the next id out from the
    // entries would be caught.
    ASSERT_EQ(file.setNextRecordId(777777), kOk);
    ASSERT_EQ(unit.commit(), kOk);
    ASSERT_EQ(file.close(), kOk);
    sortRecords(&kept_);
  }

  ScratchDir dir_;
  // Must stay declared after dir_, because members are initialised in order of declaration and
  // this one calls dir_.
  std::string path_ = dir_.file("compact.fle");
  std::vector<BulkRecord> kept_;
};

TEST_F(CompactTest, KeepsEveryEntryAndWhatTheEngineLeavesAloneInFewerNodes) {
  // Bytes of block 0 that belong to shared mode, and the reserved header
  // fields, as another program may have left them.
  std::vector<std::uint8_t> bytes = readBytes(path_);
  bytes[4] = 0x12;
  bytes[8] = 0x34;
  // The values wrap at 256, so byte 512 gets 0 and byte 639 gets 127, a pattern in which a shifted
  // copy would show.
  for (int i = 512; i < 640; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  bytes[900] = 0x56;
  writeBytes(path_, bytes);
  const std::vector<std::uint8_t> before = readBytes(path_);

  Compaction done;
  ASSERT_EQ(compactFile(path_, &done), kOk);
  EXPECT_EQ(done.nodesBefore, get16(&before[kHdrNodeCount]));
  // Fewer than half the nodes must remain: a third of the records is left, and the new leaves are
  // full.
  EXPECT_LT(done.nodesAfter * 2, done.nodesBefore) << done.nodesAfter;
  expectSound(path_);
  EXPECT_TRUE(recordsOf(path_) == kept_);

  const std::vector<std::uint8_t> after = readBytes(path_);
  EXPECT_EQ(get16(&after[kHdrNodeCount]), done.nodesAfter);
  // Block 0 comes on top of the node blocks, so 10 nodes make a file of 11 blocks.
  EXPECT_EQ(after.size(), static_cast<std::size_t>(kBlockSize) * (done.nodesAfter + 1));
  EXPECT_EQ(get32(&after[kHdrNextRecordId]), 777777u);
  EXPECT_EQ(get32(&after[kHdrChangeCounter]), get32(&before[kHdrChangeCounter]) + 1);
  // Header bytes that must come through unchanged, among them 4 and 8, which were set above.
  for (int i : {0, 3, 4, 5, 6, 7, 8, 9, 12, 15, 20, 23}) {
    EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << "byte " << i;
  }
  EXPECT_TRUE(std::equal(before.begin() + kHeaderSize, before.begin() + kBlockSize,
                         after.begin() + kHeaderSize));
  expectEveryLeafFull(path_);
  // Nothing is left beside it.
  for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path())) {
    EXPECT_EQ(item.path().filename(), "compact.fle");
  }
}

TEST_F(CompactTest, RefusesAFileInUseAndADamagedOneAndChangesNeither) {
  const std::vector<std::uint8_t> before = readBytes(path_);
  Compaction done;
  {
    // This handle closes at the end of its block, so the next refusal can come only from the other
    // process.
    KeyedFile open;
    ASSERT_EQ(open.open(path_), kOk);
    EXPECT_EQ(compactFile(path_, &done), kInUse);
  }
  {
    testing::HeldByAnotherProcess elsewhere(path_);
    ASSERT_TRUE(elsewhere.held());
    EXPECT_EQ(compactFile(path_, &done), kInUse);
  }
  EXPECT_EQ(readBytes(path_), before);

  // A leaf whose entries are out of order: its records could not all be
  // found, so they are not copied either.
  std::vector<std::uint8_t> damaged = before;
  // The leaf needs two entries, as a single one cannot be out of order. The 0xff written below
  // sorts after the 'R' that begins every key here.
  int leaf = 0;
  while (nodeOf(damaged, leaf).level() != 0 || nodeOf(damaged, leaf).count() < 2) ++leaf;
  testing::nodeBytes(damaged, leaf)[kNodeEntries + 2] = 0xff;  // the first key's first byte
  writeBytes(path_, damaged);
  EXPECT_EQ(compactFile(path_, &done), kDamaged);
  EXPECT_EQ(readBytes(path_), damaged);
  EXPECT_EQ(compactFile(dir_.file("absent.fle"), &done), kCannotOpen);
}

TEST(Compact, AFileAnotherProgramWroteReadsTheSameAfterwards) {
  ScratchDir dir;
  const std::string path = dir.file("deleted.fle");
  // Works on a copy, since compacting replaces the file at the path and the sample must stay as it
  // is.
  std::filesystem::copy_file(testing::samplesDir() + "/deleted.fle", path);
  const std::vector<BulkRecord> before = recordsOf(path);
  Compaction done;
  ASSERT_EQ(compactFile(path, &done), kOk);
  EXPECT_LT(done.nodesAfter, done.nodesBefore);
  expectSound(path);
  EXPECT_TRUE(recordsOf(path) == before);
}

}  // namespace
}  // namespace kf
