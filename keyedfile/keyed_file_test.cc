// KeyedFile on real files: the layout it writes, byte for byte, and the
// statuses and positions of its operations.
#include "keyedfile/keyed_file.h"
#include "keyedfile/unit_of_work.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "keyedfile/format.h"
#include "keyedfile/node.h"
#include "keyedfile/tree_test_support.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// Writes two lower-case digits per byte, high half first, so the strings the tests compare with
// read in file order: bytes 0xF4 0x03 become "f403".
std::string hex(const std::uint8_t* p, int n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// The parsed entries of node n of a file image; they point into `file`.
std::vector<EntryView> entriesOf(const std::vector<std::uint8_t>& file, int n, NodeView* view) {
  // Block 0 is the header, so node n is block n + 1; node 0 begins at byte 1024.
  const auto* block = reinterpret_cast<const Block*>(file.data() + kBlockSize * (n + 1));
  // The parsed view refers to the bytes of `file`, so the vector must outlive both the view and
  // the entries returned. A parse failure is reported here but does not stop the caller.
  EXPECT_EQ(view->parse(*block), kOk);
  std::vector<EntryView> out;
  for (int i = 0; i < view->count(); ++i) out.push_back(view->entry(i));
  return out;
}

// Each test gets its own scratch directory with a newly created file, already open in file_. Tests
// that look at the bytes close the handle first, then read the file with readBytes, and may open
// it again to go on.
class KeyedFileTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can take an open, empty
  // file for granted.
  void SetUp() override { ASSERT_EQ(file_.create(path_), kOk); }

  // Closes the test file and makes it one of 32,767 nodes whose next node
  // number leaves `spare` spare nodes; returns its bytes.
  std::vector<std::uint8_t> fileAtTheNodeLimit(int spare) {
    EXPECT_EQ(file_.close(), kOk);
    // One block for the header and 32,767 for the nodes. Growing the file fills the new part with
    // zeros and leaves the existing nodes as they were, so records added before the call are still
    // there.
    std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(kBlockSize) * (kMaxNodes + 1));
    std::vector<std::uint8_t> bytes = readBytes(path_);
    put16(&bytes[kHdrNodeCount], kMaxNodes);
    // Nodes from this number up to the count are the spare ones: with `spare` 2 it is 32,765,
    // leaving 32,765 and 32,766; with 0 it equals the count and none is left.
    put16(&bytes[kHdrNextNode], static_cast<std::uint16_t>(kMaxNodes - spare));
    writeBytes(path_, bytes);
    return bytes;
  }

  // Reports each problem as a failure of its own, with its node, rather than stopping at the
  // first. It reads the file by its path, and several tests call it while file_ is still open.
  void expectSound() {
    const VerifyReport report = verifyFile(path_);
    EXPECT_TRUE(report.readable);
    for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
  }

  // The order of these members matters: path_ is built from dir_, and since members are destroyed
  // in reverse order the handle goes before its directory.
  ScratchDir dir_;
  std::string path_ = dir_.file("test.fle");
  KeyedFile file_;
  // One byte larger than the longest record, so a read given sizeof buffer_ is never cut short.
  char buffer_[kMaxDataLength + 1] = {};
};

TEST_F(KeyedFileTest, FreshFileIsExactlyTheFourBlocksOfTheFormat) {
  ASSERT_EQ(file_.close(), kOk);
  const std::vector<std::uint8_t> bytes = readBytes(path_);
  // The header block and three node blocks of 1024 bytes each.
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(hex(bytes.data(), kHeaderSize), "5600004100004c000049010044010041010000005403004503000000");
  for (std::size_t i = kHeaderSize; i < 1024; ++i) ASSERT_EQ(bytes[i], 0) << "block 0 byte " << i;
  // Node 0: level 0, no entries, 1012 free, left child 0, both links -1.
  EXPECT_EQ(hex(&bytes[1024], 12), "00000000f4030000ffffffff");
  // Covers the unused part of node 0 and the whole of the two nodes after it.
  for (std::size_t i = 1024 + 12; i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(KeyedFileTest, CreateRefusesAnExistingFileAndLeavesItAlone) {
  ASSERT_EQ(file_.add(1, "K", 0, "x", 1), kOk);
  ASSERT_EQ(file_.close(), kOk);
  // Taken after the close, so the comparison below covers everything this handle wrote.
  const std::vector<std::uint8_t> before = readBytes(path_);
  KeyedFile other;
  EXPECT_EQ(other.create(path_), kExists);
  EXPECT_EQ(readBytes(path_), before);
}

TEST_F(KeyedFileTest, RecordIsCutIntoChunksOfTheKeysLength) {
  // 248 - (10 + 1) = 237 bytes per chunk under a 10-byte key.
  std::string data(600, '\0');
  // The pattern repeats only every 256 bytes, so the chunks differ: the second starts at byte 237,
  // whose value is 237 * 7 mod 256 = 123, while the first starts with 0. Chunks that were swapped
  // or shifted would fail the comparison.
  for (int i = 0; i < 600; ++i) data[i] = static_cast<char>(i * 7);
  ASSERT_EQ(file_.add(1, "ABCDEFGHIJ", 9, data.data(), 600), kOk);
  ASSERT_EQ(file_.close(), kOk);
  const std::vector<std::uint8_t> bytes = readBytes(path_);
  NodeView view;
  const std::vector<EntryView> entries = entriesOf(bytes, 0, &view);
  ASSERT_EQ(entries.size(), 3u);
  // 600 bytes are 237 + 237 + 126. The chunk byte counts from 0 and the last chunk also has the
  // high bit set, so the third is 2 + 0x80 = 0x82.
  const struct {
    int size;
    std::uint8_t chunkByte;
  } expected[] = {{237, 0x00}, {237, 0x01}, {126, 0x82}};
  int offset = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].payloadLength, expected[i].size);
    EXPECT_EQ(entries[i].chunkByte, expected[i].chunkByte);
    // For a full chunk this is 10 + 7 + 237 = 254, which still fits the single length byte.
    EXPECT_EQ(entries[i].raw[0], 10 + 7 + expected[i].size);  // L = k + 7 + D
    EXPECT_EQ(entries[i].key.key, "ABCDEFGHIJ");
    EXPECT_EQ(entries[i].key.recordId, 9);
    EXPECT_EQ(std::memcmp(entries[i].payload, data.data() + offset, expected[i].size), 0);
    offset += expected[i].size;
  }
  // The length byte does not count itself, so an entry takes k + 8 + D bytes, here 18 besides its
  // data. Three entries use 654 bytes and leave 358.
  EXPECT_EQ(view.storedFreeBytes(), 1012 - (3 * 18 + 600));

  ASSERT_EQ(file_.open(path_), kOk);
  // Reading through a reopened file shows that find joins the three chunks into one record again.
  ASSERT_EQ(file_.find(1, "ABCDEFGHIJ", 9, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(std::string(buffer_, file_.bytesRead()), data);
}

TEST_F(KeyedFileTest, EmptyRecordIsOneLastChunk) {
  // A null pointer is accepted when the length is 0; with a length above 0 it is refused, as the
  // limits test below checks.
  ASSERT_EQ(file_.add(2, "", 0, nullptr, 0), kOk);
  ASSERT_EQ(file_.close(), kOk);
  const std::vector<std::uint8_t> bytes = readBytes(path_);
  NodeView view;
  const std::vector<EntryView> entries = entriesOf(bytes, 0, &view);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].chunkByte, 0x80);
  EXPECT_EQ(entries[0].payloadLength, 0);
  // The whole entry is eight bytes: the length 7, from 0 + 7 + 0, and the seven bytes it counts,
  // ending in the chunk byte 0x80. Even a record with no data therefore has an entry to be found
  // by.
  EXPECT_EQ(hex(entries[0].raw, 8), "0702000000000080");
}

TEST_F(KeyedFileTest, ArgumentsOutsideTheLimitsAreRefused) {
  const std::string key99(99, 'k');
  const std::string key100(100, 'k');
  // One byte over the limit, so the same string serves for the longest record accepted and the
  // shortest one refused.
  const std::string big(kMaxDataLength + 1, 'd');
  EXPECT_EQ(file_.add(1, key99, 0, "x", 1), kOk);
  EXPECT_EQ(file_.add(1, key100, 0, "x", 1), kBadArgument);
  EXPECT_EQ(file_.add(1, "max", 0, big.data(), kMaxDataLength), kOk);
  EXPECT_EQ(file_.add(1, "over", 0, big.data(), kMaxDataLength + 1), kBadArgument);
  EXPECT_EQ(file_.add(0, "k", 0, "x", 1), kBadArgument);
  EXPECT_EQ(file_.add(21, "k", 0, "x", 1), kBadArgument);
  // The length is given explicitly because a plain literal would end at the zero byte and pass the
  // valid key "a".
  EXPECT_EQ(file_.add(1, std::string("a\0b", 3), 0, "x", 1), kBadArgument);
  EXPECT_EQ(file_.add(1, "neg", 0, "x", -1), kBadArgument);
  EXPECT_EQ(file_.add(1, "null", 0, nullptr, 3), kBadArgument);
  EXPECT_EQ(file_.find(1, key100, 0, buffer_, 10), kBadArgument);
  EXPECT_EQ(file_.find(1, "k", 0, buffer_, -1), kBadArgument);
  EXPECT_EQ(file_.first(21, buffer_, 10), kBadArgument);

  // The two records at the limits must read back whole after all the refused calls, and the file
  // must still verify.
  ASSERT_EQ(file_.find(1, key99, 0, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.currentKey(), key99);
  ASSERT_EQ(file_.find(1, "max", 0, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.dataLength(), kMaxDataLength);
  EXPECT_EQ(std::string(buffer_, file_.bytesRead()), big.substr(0, kMaxDataLength));
  expectSound();
}

// Uses no fixture, because the handle must never have been opened. Closing such a handle is no
// error, and a failed open reports its own status instead of kNotOpen.
TEST(KeyedFileClosed, EveryOperationSaysNotOpen) {
  KeyedFile file;
  char buffer[8];
  EXPECT_EQ(file.find(1, "k", 0, buffer, 8), kNotOpen);
  EXPECT_EQ(file.first(1, buffer, 8), kNotOpen);
  EXPECT_EQ(file.next(1, buffer, 8), kNotOpen);
  EXPECT_EQ(file.previous(1, buffer, 8), kNotOpen);
  EXPECT_EQ(file.readCurrent(1, buffer, 8), kNotOpen);
  EXPECT_EQ(file.add(1, "k", 0, "x", 1), kNotOpen);
  EXPECT_EQ(file.store(1, "k", 0, "x", 1), kNotOpen);
  EXPECT_EQ(file.replace(1, "k", 0, "x", 1), kNotOpen);
  EXPECT_EQ(file.updateCurrent(1, "x", 1), kNotOpen);
  EXPECT_EQ(file.deleteCurrent(1), kNotOpen);
  EXPECT_EQ(file.deleteEntry(1, "k", 0), kNotOpen);
  EXPECT_EQ(file.newRecordId(), kNotOpen);
  EXPECT_EQ(file.setNextRecordId(5), kNotOpen);
  EXPECT_EQ(file.setWriteMode(3), kNotOpen);
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(file.open("/nonexistent-dir-of-this-test/x.fle"), kCannotOpen);
}

TEST_F(KeyedFileTest, FindStatusesAndIndexBoundaries) {
  ASSERT_EQ(file_.add(2, "B", 5, "b5", 2), kOk);
  ASSERT_EQ(file_.add(2, "D", 1, "d1", 2), kOk);
  ASSERT_EQ(file_.add(3, "A", 0, "a0", 2), kOk);  // sorts after all of index 2
  // Status 0 is an exact match, 1 the same key with a later record id, 2 a later key and -1 no
  // entry left in the index. From B/4 the search lands on B/5, giving 1; from B/6 that entry lies
  // before, so it lands on D/1, giving 2. D/2 gives -1 although index 3 still has an entry after
  // it.
  const struct {
    const char* key;
    int id;
    Status status;
    const char* foundKey;
  } cases[] = {
      {"B", 5, 0, "B"}, {"B", 4, 1, "B"}, {"B", 6, 2, "D"}, {"A", 0, 2, "B"},
      {"C", 0, 2, "D"}, {"D", 2, -1, ""},  {"E", 0, -1, ""}, {"", 0, 2, "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "/" + std::to_string(c.id));
    EXPECT_EQ(file_.find(2, c.key, c.id, buffer_, sizeof buffer_), c.status);
    if (c.status >= 0) {
      EXPECT_EQ(file_.currentKey(), c.foundKey);
      // findAtOrAfter turns each of the statuses 0, 1 and 2 into 0, for callers that only need
      // some entry at or after the key.
      EXPECT_EQ(findAtOrAfter(file_, 2, c.key, c.id, buffer_, 2), 0);
    } else {
      // Past the end of index 2: next gives nothing, previous its last entry.
      EXPECT_EQ(file_.next(2, buffer_, sizeof buffer_), -1);
      // The find is repeated so that previous starts from the place the search left, not from
      // whatever the failed next left behind.
      EXPECT_EQ(file_.find(2, c.key, c.id, buffer_, sizeof buffer_), -1);
      ASSERT_EQ(file_.previous(2, buffer_, sizeof buffer_), 0);
      EXPECT_EQ(file_.currentKey(), "D");
      EXPECT_EQ(file_.readCurrent(2, buffer_, sizeof buffer_), 0);
    }
  }
  // Index 1 is empty and the entries of index 2 follow it directly; first must not run on into
  // them. Index 4 is the same case at the end of the file.
  EXPECT_EQ(file_.first(1, buffer_, sizeof buffer_), -1);
  EXPECT_EQ(file_.first(4, buffer_, sizeof buffer_), -1);
  EXPECT_EQ(file_.previous(3, buffer_, sizeof buffer_), -1);  // no position
  ASSERT_EQ(file_.first(3, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.previous(3, buffer_, sizeof buffer_), -1);  // index 2 lies before
  EXPECT_EQ(file_.next(3, buffer_, sizeof buffer_), 0);       // from the start again
  EXPECT_EQ(file_.currentKey(), "A");
  EXPECT_EQ(file_.next(3, buffer_, sizeof buffer_), -1);
}

TEST_F(KeyedFileTest, ReadsCopyAtMostTheSizeGiven) {
  ASSERT_EQ(file_.add(1, "K", 3, "0123456789", 10), kOk);
  // A short buffer is no error: with size 4 the read copies 4 bytes and still returns 0, and
  // dataLength keeps telling the full 10. A null buffer with size 8 copies nothing but still
  // positions the index and gives the length.
  const struct {
    bool nullBuffer;
    int size;
    int copied;
  } cases[] = {{false, 4, 4}, {false, 10, 10}, {false, 100, 10}, {false, 0, 0}, {true, 8, 0}};
  for (const auto& c : cases) {
    // Refilled for each case so that leftovers of the last read cannot pass for copied bytes.
    // Sixteen bytes are enough, as the last mark checked is at index 10.
    std::memset(buffer_, '#', 16);
    ASSERT_EQ(file_.find(1, "K", 3, c.nullBuffer ? nullptr : buffer_, c.size), 0);
    EXPECT_EQ(file_.bytesRead(), c.copied);
    EXPECT_EQ(file_.dataLength(), 10);
    EXPECT_EQ(file_.currentRecordId(), 3);
    EXPECT_EQ(std::string(buffer_, c.copied), std::string("0123456789", c.copied));
    EXPECT_EQ(buffer_[c.copied], '#');  // nothing past what was copied
  }
}

TEST_F(KeyedFileTest, WritesPositionTheIndexAndKeepTheirStatuses) {
  // On an empty file a missing entry and a missing position give the same -1.
  EXPECT_EQ(file_.replace(1, "B", 0, "x", 1), -1);
  EXPECT_EQ(file_.updateCurrent(1, "x", 1), -1);
  EXPECT_EQ(file_.deleteCurrent(1), -1);
  EXPECT_EQ(file_.deleteEntry(1, "B", 0), -1);
  ASSERT_EQ(file_.add(1, "A", 0, "a", 1), kOk);
  ASSERT_EQ(file_.add(1, "C", 0, "c", 1), kOk);
  ASSERT_EQ(file_.store(1, "B", 0, "b", 1), kOk);  // adds
  // The refused add returns -1, and the next below still moves from B to C.
  EXPECT_EQ(file_.add(1, "B", 0, "again", 5), -1);
  ASSERT_EQ(file_.next(1, buffer_, sizeof buffer_), 0);  // positioned on B by store
  EXPECT_EQ(file_.currentKey(), "C");
  // The index stands on C here, so getting B from the next call shows that replace moved the
  // position to A.
  ASSERT_EQ(file_.replace(1, "A", 0, "aa", 2), kOk);
  ASSERT_EQ(file_.next(1, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.currentKey(), "B");
  // No key is given: the entry changed is the B that next has just reached.
  ASSERT_EQ(file_.updateCurrent(1, "bbb", 3), kOk);
  ASSERT_EQ(file_.store(1, "C", 0, "cccc", 4), kOk);  // replaces
  const char* expected[][2] = {{"A", "aa"}, {"B", "bbb"}, {"C", "cccc"}};
  int i = 0;
  // The limit check inside keeps an unexpected extra entry from indexing past `expected`; the
  // count after the loop catches a missing one.
  for (Status s = file_.first(1, buffer_, sizeof buffer_); s == 0; s = file_.next(1, buffer_, sizeof buffer_), ++i) {
    ASSERT_LT(i, 3);
    EXPECT_EQ(file_.currentKey(), expected[i][0]);
    EXPECT_EQ(std::string(buffer_, file_.bytesRead()), expected[i][1]);
  }
  EXPECT_EQ(i, 3);
}

// The process's count of changes moves by one for each changing operation
// that returns 0, and for nothing else.
TEST_F(KeyedFileTest, ChangeCountCountsEachChangeThatSucceeds) {
  struct Step {
    const char* what;
    std::function<Status()> run;
    Status status;
    std::uint64_t counted;
  };
  // The steps share one file and depend on their order: deleteCurrent removes the A that find
  // positioned on and updateCurrent changed, and the second deleteEntry of B fails because the
  // first succeeded. The lambdas run only in the loop below, between the two readings of the
  // count.
  const Step steps[] = {
      {"add", [&] { return file_.add(1, "A", 0, "a", 1); }, kOk, 1},
      {"add of an entry that exists", [&] { return file_.add(1, "A", 0, "a", 1); }, kNotFound, 0},
      {"store", [&] { return file_.store(1, "B", 0, "b", 1); }, kOk, 1},
      {"replace", [&] { return file_.replace(1, "B", 0, "bb", 2); }, kOk, 1},
      {"replace of an absent entry", [&] { return file_.replace(1, "Z", 0, "z", 1); }, kNotFound, 0},
      {"find", [&] { return file_.find(1, "A", 0, buffer_, sizeof buffer_); }, kOk, 0},
      {"updateCurrent", [&] { return file_.updateCurrent(1, "aa", 2); }, kOk, 1},
      {"deleteCurrent", [&] { return file_.deleteCurrent(1); }, kOk, 1},
      {"deleteEntry", [&] { return file_.deleteEntry(1, "B", 0); }, kOk, 1},
      {"deleteEntry of an absent entry", [&] { return file_.deleteEntry(1, "B", 0); }, kNotFound, 0},
      {"newRecordId", [&] { return file_.newRecordId(); }, kOk, 1},
      {"setNextRecordId", [&] { return file_.setNextRecordId(40); }, kOk, 1},
      {"a key too long", [&] { return file_.add(1, std::string(100, 'k'), 0, "", 0); }, kBadArgument, 0},
  };
  for (const Step& step : steps) {
    // The count belongs to the process and already includes creating this file and whatever
    // earlier tests changed, so only the difference means anything.
    const std::uint64_t before = changeCount();
    EXPECT_EQ(step.run(), step.status) << step.what;
    EXPECT_EQ(changeCount() - before, step.counted) << step.what;
  }
}

TEST_F(KeyedFileTest, DeletingLeavesTheIndexBetweenItsNeighbours) {
  for (const char* k : {"A", "B", "C", "D"}) ASSERT_EQ(file_.add(1, k, 0, k, 1), kOk);
  ASSERT_EQ(file_.find(1, "B", 0, buffer_, sizeof buffer_), 0);
  ASSERT_EQ(file_.deleteCurrent(1), kOk);
  // The position now lies in the gap between A and C. There is no current entry to read or update,
  // but next and previous still know where to go on.
  EXPECT_EQ(file_.readCurrent(1, buffer_, sizeof buffer_), -1);
  EXPECT_EQ(file_.updateCurrent(1, "x", 1), -1);
  ASSERT_EQ(file_.next(1, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.currentKey(), "C");

  // Deleting by key behaves like deleting the current entry: the position is left between A and D,
  // so previous gives A.
  ASSERT_EQ(file_.deleteEntry(1, "C", 0), kOk);
  ASSERT_EQ(file_.previous(1, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.currentKey(), "A");

  // The same at both ends: after the last entry is deleted next finds nothing, and after the only
  // remaining one is deleted the index is empty in both directions.
  ASSERT_EQ(file_.find(1, "D", 0, buffer_, sizeof buffer_), 0);
  ASSERT_EQ(file_.deleteCurrent(1), kOk);
  EXPECT_EQ(file_.next(1, buffer_, sizeof buffer_), -1);
  ASSERT_EQ(file_.find(1, "A", 0, buffer_, sizeof buffer_), 0);
  ASSERT_EQ(file_.deleteCurrent(1), kOk);
  EXPECT_EQ(file_.previous(1, buffer_, sizeof buffer_), -1);
  EXPECT_EQ(file_.first(1, buffer_, sizeof buffer_), -1);
  expectSound();
}

TEST_F(KeyedFileTest, PositionsSurviveChangesThroughAnotherHandle) {
  std::string data(300, 'r');
  // Each record needs two chunks, 242 + 58 bytes, and takes 326 bytes of a leaf, so at most three
  // fit and the 200 records spread over many leaves. Starting the numbers at 1000 keeps them the
  // same length, so key order is numeric order.
  for (int i = 0; i < 200; ++i) {
    const std::string key = "K" + std::to_string(1000 + i);
    ASSERT_EQ(file_.add(1, key, 0, data.data(), 300), kOk);
  }
  KeyedFile other;
  ASSERT_EQ(other.open(path_), kOk);  // the same file, shared state
  ASSERT_EQ(file_.find(1, "K1100", 0, buffer_, sizeof buffer_), 0);
  // The other handle splits leaves around the position and deletes the
  // entries on both sides of it.
  for (int i = 0; i < 100; ++i) {
    // These keys sort after K1100, which is their prefix, and before K1101, so all hundred records
    // go in directly behind the position file_ holds.
    ASSERT_EQ(other.add(1, "K1100-" + std::to_string(i), 0, data.data(), 300), kOk);
  }
  ASSERT_EQ(other.deleteEntry(1, "K1099", 0), kOk);
  ASSERT_EQ(other.deleteEntry(1, "K1101", 0), kOk);
  ASSERT_EQ(file_.readCurrent(1, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.currentKey(), "K1100");
  ASSERT_EQ(file_.next(1, buffer_, sizeof buffer_), 0);
  // An entry that did not exist when file_ took its position, yet the correct next one.
  EXPECT_EQ(file_.currentKey(), "K1100-0");
  ASSERT_EQ(file_.find(1, "K1100", 0, buffer_, sizeof buffer_), 0);
  ASSERT_EQ(file_.previous(1, buffer_, sizeof buffer_), 0);
  // K1099 was deleted by the other handle, so the entry before is K1098.
  EXPECT_EQ(file_.currentKey(), "K1098");
  // An entry deleted under the position: readCurrent says so, next goes on.
  ASSERT_EQ(other.deleteEntry(1, "K1098", 0), kOk);
  EXPECT_EQ(file_.readCurrent(1, buffer_, sizeof buffer_), -1);
  ASSERT_EQ(file_.next(1, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.currentKey(), "K1100");
  expectSound();
}

TEST_F(KeyedFileTest, ReadsThroughAnotherHandleSeeEveryChange) {
  // The handles share the nodes' parsed forms: every change through one must
  // reach the other's reads, whatever the other read before.
  std::map<std::string, std::string> model;
  for (int i = 0; i < 300; ++i) {
    const std::string key = "R" + std::to_string(1000 + i);
    const std::string data(static_cast<std::size_t>(20 + i % 50), static_cast<char>('a' + i % 26));
    ASSERT_EQ(file_.add(1, key, i, data.data(), static_cast<int>(data.size())), kOk);
    model[key] = data;
  }
  KeyedFile other;
  ASSERT_EQ(other.open(path_), kOk);
  // Captures the model by reference and so checks its state at the time of each call. It reads in
  // two ways, in sequence and by key, since both must see the changes.
  auto expectOtherReads = [&](const char* after) {
    SCOPED_TRACE(after);
    auto it = model.begin();
    for (Status s = other.first(1, buffer_, sizeof buffer_); s == kOk; s = other.next(1, buffer_, sizeof buffer_), ++it) {
      ASSERT_NE(it, model.end());
      ASSERT_EQ(other.currentKey(), it->first);
      ASSERT_EQ(std::string(buffer_, other.bytesRead()), it->second);
    }
    // The loop also ends when the file runs out of entries early; this check notices the ones
    // missing.
    ASSERT_EQ(it, model.end());
    for (const auto& [key, data] : model) {
      // The search uses id 0 while most entries have a higher one, so 1 is as good as 0. A result
      // of -1 would pass this line too, but not the key check after it.
      ASSERT_LE(other.find(1, key, 0, buffer_, sizeof buffer_), 1) << key;
      ASSERT_EQ(other.currentKey(), key);
      ASSERT_EQ(std::string(buffer_, other.bytesRead()), data);
    }
  };
  // A fatal assertion inside the lambda only leaves the lambda; this wrapper makes it end the
  // test.
  ASSERT_NO_FATAL_FAILURE(expectOtherReads("the adds"));
  // Other lengths move every entry after the changed one in its leaf.
  int i = 0;
  for (auto& [key, data] : model) {
    // Lengths run from 70 down to 11 and start over. The increment happens here, so the id of the
    // same entry is i - 1 in the next statement: the first entry gets 70 bytes and id 0.
    data.assign(static_cast<std::size_t>(70 - i++ % 60), 'z');
    ASSERT_EQ(file_.replace(1, key, i - 1, data.data(), static_cast<int>(data.size())), kOk);
  }
  ASSERT_NO_FATAL_FAILURE(expectOtherReads("the replaces"));
  for (auto it = model.begin(); it != model.end();) {
    // The id is recovered from the key: "R1003" gives 3 and is deleted, which removes 100 of the
    // 300 entries.
    const int id = std::stoi(it->first.substr(1)) - 1000;
    if (id % 3 == 0) {
      ASSERT_EQ(file_.deleteEntry(1, it->first, id), kOk);
      it = model.erase(it);
    } else {
      ++it;
    }
  }
  ASSERT_NO_FATAL_FAILURE(expectOtherReads("the deletes"));
  for (int k = 0; k < 200; ++k) {  // splits between the keys the other handle read
    // Gives R1100x to R1299x, each sorting directly after the entry of the same number, or into
    // its gap if that one was deleted.
    const std::string key = "R1" + std::to_string(100 + k) + "x";
    ASSERT_EQ(file_.add(1, key, 0, key.data(), static_cast<int>(key.size())), kOk);
    model[key] = key;
  }
  ASSERT_NO_FATAL_FAILURE(expectOtherReads("the splits"));
  expectSound();
}

TEST_F(KeyedFileTest, RecordIdCounterIsKeptInTheHeader) {
  ASSERT_EQ(file_.newRecordId(), kOk);
  EXPECT_EQ(file_.newId(), 1);
  ASSERT_EQ(file_.newRecordId(), kOk);
  EXPECT_EQ(file_.newId(), 2);
  // The value set is the very next id handed out, as the reopened file shows. 70000 does not fit
  // 16 bits, so the header field must be handled as 32 bits.
  ASSERT_EQ(file_.setNextRecordId(70000), kOk);
  ASSERT_EQ(file_.close(), kOk);
  std::vector<std::uint8_t> bytes = readBytes(path_);
  EXPECT_EQ(get32(&bytes[kHdrNextRecordId]), 70000u);
  EXPECT_EQ(get32(&bytes[kHdrChangeCounter]), 6u);  // 3 at creation, +1 per operation
  ASSERT_EQ(file_.open(path_), kOk);
  ASSERT_EQ(file_.newRecordId(), kOk);
  EXPECT_EQ(file_.newId(), 70000);
}

TEST_F(KeyedFileTest, SplitsKeepTheFormatAndRaiseTheHeight) {
  // Large records in descending order: every insertion goes to the front,
  // so leaves and inner nodes split at the insertion point, and the root
  // splits twice.
  std::string data(400, 'x');
  int height = 1;
  int i = 0;
  std::vector<std::uint8_t> bytes;
  for (; height < 3 && i < 20000; ++i) {
    char key[16];
    // Eight digits throughout, so text order is numeric order and each key sorts before all
    // earlier ones.
    std::snprintf(key, sizeof key, "%08d", 99999999 - i);
    // The 88-byte key leaves 159 data bytes per chunk, so a record is three chunks and takes 3 *
    // 96 + 400 = 688 bytes. A leaf of 1012 bytes has no room for two, which makes the tree grow
    // quickly.
    ASSERT_EQ(file_.add(1, std::string(key) + std::string(80, 'p'), i, data.data(), 400), kOk);
    // Reading the whole file after every add would be slow. The height may be noticed up to 63
    // adds late, which does no harm because i counts every add. The handle stays open, so this
    // relies on its writes being visible in the file.
    if (i % 64 == 0) {
      bytes = readBytes(path_);
      height = get16(&bytes[kHdrHeight]);
    }
  }
  ASSERT_EQ(height, 3);
  ASSERT_EQ(file_.close(), kOk);
  bytes = readBytes(path_);
  const int nodes = get16(&bytes[kHdrNodeCount]);
  // The file is exactly as long as its header says, with one block more for the header itself.
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kBlockSize) * (nodes + 1));
  NodeView root;
  const std::vector<EntryView> top = entriesOf(bytes, readNodeNumber(&bytes[kHdrRoot]), &root);
  // Levels count from 0 at the leaves, so a tree of height 3 has its root at level 2.
  EXPECT_EQ(root.level(), 2);
  EXPECT_FALSE(top.empty());
  expectSound();
  ASSERT_EQ(file_.open(path_), kOk);
  int count = 0;
  for (Status s = file_.first(1, buffer_, sizeof buffer_); s == 0; s = file_.next(1, buffer_, sizeof buffer_)) ++count;
  // The loop adds one to i after each successful add, so i is the number of records, none of which
  // the splits may lose or repeat.
  EXPECT_EQ(count, i);
}

TEST_F(KeyedFileTest, AtTheNodeLimitChangesThatFitSucceedAndASplitIsRefusedUnchanged) {
  // A file of 32,767 nodes, every one taken into use: no spare node is left
  // and none can be added.
  fileAtTheNodeLimit(0);
  ASSERT_EQ(file_.open(path_), kOk);
  const std::string data(200, 'd');
  // Each record takes 210 bytes, so the four use 840 of the leaf's 1012 and need no split.
  for (const char* key : {"K1", "K2", "K3", "K4"}) {
    ASSERT_EQ(file_.add(1, key, 0, data.data(), 200), kOk) << key;
  }
  const std::string same(200, 's');
  EXPECT_EQ(file_.replace(1, "K2", 0, same.data(), 200), kOk);
  // Shrinks the entry from 210 to 15 bytes, which gives the 645 used bytes named below: three of
  // 210 and this one.
  EXPECT_EQ(file_.store(1, "K3", 0, "short", 5), kOk);
  ASSERT_EQ(file_.find(1, "K4", 0, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(file_.updateCurrent(1, same.data(), 200), kOk);
  EXPECT_EQ(file_.newRecordId(), kOk);
  EXPECT_EQ(file_.deleteEntry(1, "K1", 0), kOk);
  EXPECT_EQ(file_.add(1, "K1", 0, data.data(), 200), kOk);
  EXPECT_EQ(file_.nodeCount(), kNodeLimit);
  ASSERT_EQ(file_.close(), kOk);
  expectSound();
  // Taken after the close, as the state that the refused operations must leave unchanged.
  const std::vector<std::uint8_t> full = readBytes(path_);

  // The leaf (645 bytes used) has no room for a record of 400 bytes or for
  // one grown to 600, and the file no node for a split: refused, the file
  // as before.
  ASSERT_EQ(file_.open(path_), kOk);
  const std::string big(400, 'b');
  // Two chunks, 20 + 400 = 420 bytes, against 367 free.
  EXPECT_EQ(file_.add(1, "K5", 0, big.data(), 400), kFileFull);
  EXPECT_EQ(lastFullFile(), path_);  // for the report that names the file
  const std::string longer(600, 'l');
  // The new record needs three chunks and 630 bytes in place of the old 210, which would bring the
  // leaf to 1065 of 1012. The old record must survive the refusal.
  EXPECT_EQ(file_.replace(1, "K2", 0, longer.data(), 600), kFileFull);
  EXPECT_EQ(file_.find(1, "K2", 0, buffer_, sizeof buffer_), 0);
  EXPECT_EQ(std::string(buffer_, file_.bytesRead()), same);
  {
    // A document of three entries of which the last needs a split: the
    // caller gives the unit up, and nothing of it is left.
    UnitOfWork unit;
    EXPECT_EQ(file_.store(1, "K3", 0, "x", 1), kOk);
    EXPECT_EQ(file_.add(2, "A", 0, nullptr, 0), kOk);
    EXPECT_EQ(file_.add(2, "B", 0, big.data(), 400), kFileFull);
    // The first two writes succeeded by themselves, so it is the rollback that has to take them
    // back.
    unit.rollback();
  }
  ASSERT_EQ(file_.close(), kOk);
  // Compares the header too, so neither its counters nor the leaf may show a trace of the refused
  // writes.
  EXPECT_EQ(readBytes(path_), full);
}

TEST_F(KeyedFileTest, AtTheNodeLimitAFullLeafHandsEntriesToANeighbourWithRoom) {
  // Ten leaves of four records under the root, one of them emptied, and no
  // spare node left: the records that land in full leaves nearby are taken
  // by spreading the leaves over the empty one, until its room is used.
  const std::string data(200, 'd');
  char key[8];
  // A record takes 211 bytes: four make 844, and a fifth would need 1055. Added in ascending
  // order, they fill one leaf after another.
  for (int i = 0; i < 40; ++i) {
    std::snprintf(key, sizeof key, "K%02d", i);
    ASSERT_EQ(file_.add(1, key, 0, data.data(), 200), kOk) << key;
  }
  // These four are the whole content of one leaf, which gives room for four records of this size.
  for (const char* gone : {"K20", "K21", "K22", "K23"}) ASSERT_EQ(file_.deleteEntry(1, gone, 0), kOk);
  fileAtTheNodeLimit(0);
  ASSERT_EQ(file_.open(path_), kOk);
  // All four sort between K12 and K16 and so belong to the full leaf of K12 to K15, which is not
  // next to the emptied one; the room has to be passed along over the leaf between them.
  const std::vector<std::string> added = {"K125", "K135", "K145", "K155"};
  for (const std::string& k : added) EXPECT_EQ(file_.add(1, k, 0, data.data(), 200), kOk) << k;
  EXPECT_EQ(file_.nodeCount(), kNodeLimit);
  ASSERT_EQ(file_.close(), kOk);
  expectSound();
  const std::vector<std::uint8_t> before = readBytes(path_);

  ASSERT_EQ(file_.open(path_), kOk);
  // Ten leaves now hold 40 records, four each, so no neighbour has room to give.
  EXPECT_EQ(file_.add(1, "K165", 0, data.data(), 200), kFileFull);
  std::vector<std::string> keys;
  for (Status s = file_.first(1, buffer_, sizeof buffer_); s == kOk; s = file_.next(1, buffer_, sizeof buffer_)) {
    keys.push_back(file_.currentKey());
    EXPECT_EQ(std::string(buffer_, file_.bytesRead()), data) << keys.back();
  }
  std::vector<std::string> expected = added;
  for (int i = 0; i < 40; ++i) {
    std::snprintf(key, sizeof key, "K%02d", i);
    // K20 to K23 were deleted above and must not reappear when entries move between leaves.
    if (i < 20 || i > 23) expected.push_back(key);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);
  ASSERT_EQ(file_.close(), kOk);
  EXPECT_EQ(readBytes(path_), before);
}

TEST_F(KeyedFileTest, AFileCountingMoreNodesThanNodeNumbersAddressIsRefusedWithItsOwnStatus) {
  // As another program leaves a file when it takes node numbers as
  // unsigned and goes on past 32,767: the header's numbers read as more
  // than the format can address, whether or not the file is that long.
  const std::string path = dir_.file("wide.fle");
  ASSERT_NO_FATAL_FAILURE(testing::makeTwoLevelFile(path));
  const std::vector<std::uint8_t> sound = readBytes(path);
  // 32,768 is the first number past the limit; the two larger values lie well beyond it. Each
  // still fits the unsigned 16-bit field it is written to.
  const struct {
    int offset;
    int value;
  } cases[] = {{kHdrNodeCount, 40000}, {kHdrNextNode, 32768}, {kHdrRoot, 65000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // Starts from the sound bytes each time, so only one header field is wrong per case.
    std::vector<std::uint8_t> bytes = sound;
    put16(&bytes[static_cast<std::size_t>(c.offset)], static_cast<std::uint16_t>(c.value));
    writeBytes(path, bytes);
    KeyedFile wide;
    EXPECT_EQ(wide.open(path), kTooManyNodes);
    EXPECT_FALSE(wide.isOpen());
    const VerifyReport report = verifyFile(path);
    // One wrong number must give exactly one problem, with the reason in its text, and not a list
    // of follow-up errors from the nodes.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].text.find("more nodes than the format can address"),
              std::string::npos)
        << report.problems[0].text;
  }
}

TEST_F(KeyedFileTest, ARecordRefusedHalfWayLeavesTheReadsAsBefore) {
  // A leaf in a file two nodes short of the limit: the first chunk of a
  // five-chunk record splits the root and takes the last two nodes, the
  // next ones fill the two leaves, the last finds neither room nor a spare
  // node, and the operation is rolled back after it changed the leaves and
  // wrote new nodes.
  fileAtTheNodeLimit(2);
  ASSERT_EQ(file_.open(path_), kOk);
  const std::string data(200, 'd');
  const char* keys[] = {"K1", "K2", "K3", "K4"};
  for (const char* key : keys) ASSERT_EQ(file_.add(1, key, 0, data.data(), 200), kOk);
  // Runs before and after the refused add. The first run makes the handle read the leaf, so the
  // second would notice if it still answered from the state that was rolled back.
  auto expectTheFourRecords = [&] {
    int i = 0;
    for (Status s = file_.first(1, buffer_, sizeof buffer_); s == kOk; s = file_.next(1, buffer_, sizeof buffer_), ++i) {
      ASSERT_LT(i, 4);
      EXPECT_EQ(file_.currentKey(), keys[i]);
      EXPECT_EQ(std::string(buffer_, file_.bytesRead()), data);
    }
    EXPECT_EQ(i, 4);
    EXPECT_EQ(file_.find(1, "K3", 0, buffer_, sizeof buffer_), 0);
    // K25 would lie between K2 and K3. Landing on K3 with status 2 shows that no chunk of the
    // refused record is left.
    EXPECT_EQ(file_.find(1, "K25", 0, buffer_, sizeof buffer_), 2);
    EXPECT_EQ(file_.currentKey(), "K3");
  };
  ASSERT_NO_FATAL_FAILURE(expectTheFourRecords());
  // Under the 3-byte key a chunk holds 244 bytes, so this is 4 * 244 + 224. With 11 bytes more per
  // chunk the record takes 1255, and with the 840 already there exceeds the 2024 bytes of two
  // leaves.
  const std::string big(1200, 'b');
  EXPECT_EQ(file_.add(1, "K25", 0, big.data(), 1200), kFileFull);
  ASSERT_NO_FATAL_FAILURE(expectTheFourRecords());
  ASSERT_EQ(file_.add(1, "K0", 0, "x", 1), kOk);  // room for a small record
  ASSERT_EQ(file_.first(1, buffer_, sizeof buffer_), kOk);
  EXPECT_EQ(file_.currentKey(), "K0");
}

TEST(DataFilePath, MapsTheDosNamesToPathsOfThisSystem) {
  const struct {
    const char* drive;
    const char* base;
    char group;
    const char* path;
  } cases[] = {
      {"", "proprty", 'a', "proprtya.fle"},
      {"C", "proprty", 'a', "proprtya.fle"},
      {"C:", "ledger", 'b', "ledgerb.fle"},
      {"data\\", "proprty", 'a', "data/proprtya.fle"},
      {"C:\\BOOKS", "proprty", 'a', "/BOOKS/proprtya.fle"},
      {"C:\\BOOKS\\", "trans", 'a', "/BOOKS/transa.fle"},
      {"books", "checks", 'a', "books/checksa.fle"},
      {"/srv/books", "tenant", 'z', "/srv/books/tenantz.fle"},
      {"D:data", "vendor", 'a', "data/vendora.fle"},
      {"", "system", 'a', "system.fle"},
      {"books", "system", 'a', "books/system.fle"},
      {"", "proprty", '/', ""},
      {"books", "proprty", '\0', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dataFilePath(c.drive, c.base, c.group), c.path) << c.drive << " " << c.base;
  }
}

TEST_F(KeyedFileTest, WriteModesOutsideZeroToThreeAreRefusedWithMinusOne) {
  const struct {
    int mode;
    Status status;
  } cases[] = {{0, kOk}, {1, kOk}, {2, kOk}, {3, kOk}, {-1, -1}, {4, -1}, {9, -1}};
  for (const auto& c : cases) EXPECT_EQ(file_.setWriteMode(c.mode), c.status) << "mode " << c.mode;
  // A refused mode leaves the handle open and able to write.
  ASSERT_EQ(file_.add(1, "K", 0, "x", 1), kOk);  // the handle works on
}

TEST_F(KeyedFileTest, OpenDataFileSetsTheWriteMode) {
  ASSERT_EQ(file_.close(), kOk);
  EXPECT_EQ(openDataFile(file_, path_, 3), kOk);
  EXPECT_TRUE(file_.isOpen());
  // The file exists and opens, so -1 here comes from the mode; a missing file gives kCannotOpen,
  // which lets a caller tell the two apart.
  EXPECT_EQ(openDataFile(file_, path_, 9), -1);
  EXPECT_EQ(openDataFile(file_, dir_.file("missing.fle"), 3), kCannotOpen);
}

}  // namespace
}  // namespace kf
