/*
 * Runs the fle command line inside the test process and checks exit status, output and messages.
 * The helper fle() passes its arguments to fle::fleMain with string streams in place of the
 * console, and FleTest gives each test a temporary directory holding copied samples or files
 * loaded from JSON. Most checks go through the tool itself, for instance by loading records and
 * dumping them again. Where a test needs a state the tool does not produce, it changes bytes at
 * the format's offsets, holds the file from another process or lets a child process end without
 * closing its files.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "keyedfile/format.h"
#include "keyedfile/held_file_test_support.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/unit_of_work.h"
#include "tools/fle/commands.h"

namespace fs = std::filesystem;

namespace {

// The directory comes from a macro set by the build. Each sample .fle has a .json of the same name
// beside it with its expected dump.
const fs::path kSamples = SAMPLES_DIR;

// Reads the raw bytes. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is closed on return, so the bytes are written out before a following fle call reads
// the file.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

// fle run in this process with the given arguments.
Result fle(std::vector<std::string> args) {
  // The arguments are taken by value so that the program name can be put in front, where fleMain()
  // expects it.
  args.insert(args.begin(), "fle");
  std::vector<const char*> argv;
  // The pointers refer to the strings in args, which therefore must not change until fleMain() has
  // returned.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out;
  std::ostringstream err;
  // Inside a function that is itself called fle, the name before "::" still means the namespace,
  // because that lookup ignores functions.
  int status = fle::fleMain(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// Every test works in a fresh directory of its own; samples are copied in,
// never used in place.
class FleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "fle-test-XXXXXX").string();
    // mkdtemp() replaces the X characters in the string itself, so it needs the writable buffer,
    // and the directory name is taken from it afterwards. A failure here is fatal, and GoogleTest
    // then skips the test body.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal does not fail the test.
    fs::remove_all(dir_, ec);
  }

  std::string copySample(const fs::path& sample) {
    fs::path copy = dir_ / sample.filename();
    // Overwriting lets samples of the same file name from both folders be copied into one
    // directory, one after the other.
    fs::copy_file(sample, copy, fs::copy_options::overwrite_existing);
    return copy.string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Looks in the two folders themselves and not further down. The order of the files is whatever the
// directory gives.
std::vector<fs::path> sampleFiles() {
  std::vector<fs::path> files;
  for (const fs::path& folder : {kSamples, kSamples / "suite"}) {
    for (const auto& item : fs::directory_iterator(folder)) {
      if (item.path().extension() == ".fle") files.push_back(item.path());
    }
  }
  return files;
}

TEST_F(FleTest, DumpJsonReproducesEverySample) {
  std::vector<fs::path> samples = sampleFiles();
  // Keeps the test from passing without having compared anything if the samples are not found.
  ASSERT_GE(samples.size(), 12u);
  for (const fs::path& sample : samples) {
    SCOPED_TRACE(sample.filename().string());
    Result dump = fle({"dump", "--json", copySample(sample)});
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::string expected = readFile(fs::path(sample).replace_extension(".json"));
    EXPECT_EQ(nlohmann::json::parse(dump.out), nlohmann::json::parse(expected));
    // The parsed comparison above shows which records differ; this one also holds the layout of
    // the text fixed. As a plain truth check it does not print two whole dumps on failure.
    EXPECT_TRUE(dump.out == expected) << "same records, but not byte for byte";
  }
}

TEST_F(FleTest, LoadThenDumpRoundTrips) {
  // Twice the block size cannot fit in a single block, so the load has to split the data and the
  // dump has to join it again.
  std::string bigData(2 * kf::kBlockSize, 'd');  // several chunks
  std::string bigHex;
  for (std::size_t i = 0; i < bigData.size(); ++i) bigHex += "64";
  // A text given under "fields" is stored with a terminator, so the expected hex ends in one more
  // zero byte.
  bigHex += "00";
  // The last two bytes are the UTF-8 form of U+00FF, which stands for the single key byte ff.
  const std::string oddKey = "\x01q\"\\\xc3\xbf";  // key bytes 01 71 22 5c ff
  // The records are out of order on purpose, and two of them share index and key and differ only
  // in the id. The key of 99 characters is accepted, while the later tests show one of 100
  // refused.
  nlohmann::json records = nlohmann::json::array({
      {{"index", 1}, {"key", "ALPHA"}, {"id", 7}, {"fields", {"SMITH, JOHN", "", "100.00"}}},
      {{"index", 1}, {"key", "ALPHA"}, {"id", 3}, {"data", ""}},
      {{"index", 2}, {"key", oddKey}, {"id", -5}, {"data", "00ff10"}},
      {{"index", 20}, {"key", std::string(99, 'k')}, {"id", 2147483647}, {"data", "AbCd"}},
      {{"index", 3}, {"key", ""}, {"id", 1}, {"fields", {bigData}}},
  });
  writeFile(path("in.json"), records.dump());
  Result load = fle({"load", path("new.fle"), path("in.json")});
  ASSERT_EQ(load.status, 0) << load.err;

  Result dump = fle({"dump", "--json", path("new.fle")});
  ASSERT_EQ(dump.status, 0) << dump.err;
  // The dump is sorted by index, then key, then id, and gives all data as lower-case hex: "AbCd"
  // returns as "abcd", and the three fields of ALPHA become one run with a 00 after each, the
  // empty field being just its 00.
  nlohmann::json expected = nlohmann::json::array({
      {{"index", 1}, {"key", "ALPHA"}, {"id", 3}, {"data", ""}},
      {{"index", 1}, {"key", "ALPHA"}, {"id", 7}, {"data", "534d4954482c204a4f484e00003130302e303000"}},
      {{"index", 2}, {"key", oddKey}, {"id", -5}, {"data", "00ff10"}},
      {{"index", 3}, {"key", ""}, {"id", 1}, {"data", bigHex}},
      {{"index", 20}, {"key", std::string(99, 'k')}, {"id", 2147483647}, {"data", "abcd"}},
  });
  EXPECT_EQ(nlohmann::json::parse(dump.out), expected);

  // The dump loads into a new file that dumps to the same bytes.
  writeFile(path("dump.json"), dump.out);
  // Proves that a dump is a complete input for load: nothing that the dump shows is lost on the
  // way through a second file.
  ASSERT_EQ(fle({"load", path("again.fle"), path("dump.json")}).status, 0);
  EXPECT_EQ(fle({"dump", "--json", path("again.fle")}).out, dump.out);
}

// This is the rule for a file that exists already: the entries before the first problem stay.
// LoadIntoANewFileMakesItWholeOrNotAtAll covers the other one.
TEST_F(FleTest, LoadStopsAtTheFirstProblemAndKeepsWhatCameBefore) {
  // The starting file holds one record with key "A", which the case "refused add" runs into again.
  writeFile(path("first.json"), R"([{"index": 1, "key": "A", "id": 0, "data": "6100"}])");
  ASSERT_EQ(fle({"load", path("f.fle"), path("first.json")}).status, 0);

  struct Case {
    const char* name;
    std::string json;
    const char* message;
  };
  const std::string longKey(100, 'K');
  // Except for "not an array", each input starts with a good record "B" and fails in the second.
  // In "syntax" the text breaks off after "B", which must be added all the same.
  const Case cases[] = {
      {"syntax", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, "key": )",
       "malformed JSON"},
      {"not an array", R"({"index": 1})", "JSON array"},
      {"not an object", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, 5])",
       "record 2: a record must be a JSON object"},
      {"missing key", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, "id": 0}])",
       "record 2: \"key\" must be a string"},
      {"index", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 21, "key": "", "id": 0, "data": ""}])",
       "record 2: \"index\" must be an integer from 1 to 20"},
      {"hex", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, "key": "C", "id": 0, "data": "6g"}])",
       "record 2: \"data\" holds a character that is no hex digit"},
      {"both", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, "key": "C", "id": 0, "data": "", "fields": []}])",
       "record 2: a record needs exactly one of"},
      {"wide key", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, "key": "\u0100", "id": 0, "data": ""}])",
       "record 2: \"key\": a character above U+00FF"},
      {"refused add", R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, "key": "A", "id": 0, "data": ""}])",
       "an entry with this key and id exists"},
      {"key too long",
       R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, "key": ")" + longKey +
           R"(", "id": 0, "data": ""}])",
       "status -2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = path(std::string(c.name) + ".fle");
    // Each case works on its own copy, so what one case adds does not reach the next.
    fs::copy_file(path("f.fle"), file);
    writeFile(path("bad.json"), c.json);
    Result load = fle({"load", file, path("bad.json")});
    EXPECT_NE(load.status, 0);
    EXPECT_NE(load.err.find(c.message), std::string::npos) << load.err;

    // Nothing of the bad object or after it; everything before it.
    nlohmann::json kept = nlohmann::json::parse(fle({"dump", "--json", file}).out);
    // An input that is no array has no first record to add, so just "A" from the starting file is
    // left.
    bool addsFirstRecord = std::string(c.name) != "not an array";
    // Fatal on a mismatch, because the lines below access the records by position.
    ASSERT_EQ(kept.size(), addsFirstRecord ? 2u : 1u) << kept.dump();
    EXPECT_EQ(kept[0]["key"], "A");
    if (addsFirstRecord) {
      EXPECT_EQ(kept[1]["key"], "B");
    }
  }
}

TEST_F(FleTest, LoadIntoANewFileMakesItWholeOrNotAtAll) {
  nlohmann::json records = nlohmann::json::array();
  for (int i = 999; i >= 0; --i) {  // in no useful order
    // 7919 shares no factor with 1000, so the products modulo 1000 run through each value from 0
    // to 999 once and no key repeats. The remainder of i by 2 spreads the records over indexes 1
    // and 2.
    records.push_back({{"index", 1 + i % 2}, {"key", "K" + std::to_string(i * 7919 % 1000)},
                       {"id", i}, {"fields", {std::string(90, 'f')}}});
  }
  writeFile(path("many.json"), records.dump());
  Result load = fle({"load", path("many.fle"), path("many.json")});
  ASSERT_EQ(load.status, 0) << load.err;
  EXPECT_EQ(load.out, "fle: " + path("many.fle") + ": 1000 records added\n");
  EXPECT_EQ(fle({"check", path("many.fle")}).status, fle::kSound);
  nlohmann::json dumped = nlohmann::json::parse(fle({"dump", "--json", path("many.fle")}).out);
  ASSERT_EQ(dumped.size(), 1000u);
  Result stat = fle({"stat", path("many.fle")});
  // Just the first digit is compared, so any fill from 90.0 to 99.9 percent passes and the test
  // does not hang on the exact number.
  EXPECT_NE(stat.out.find("leaf fill       9"), std::string::npos) << stat.out;

  // In the first case "B" shares its id with "A" and is accepted; the third record is refused
  // because both key and id repeat, although its data differs. The message counts records by their
  // place in the input.
  const struct {
    const char* name;
    std::string json;
    const char* message;
  } cases[] = {
      {"a record given twice",
       R"([{"index": 1, "key": "A", "id": 1, "data": ""}, {"index": 1, "key": "B", "id": 1, "data": ""},
           {"index": 1, "key": "A", "id": 1, "data": "00"}])",
       "record 3: index 1 key \"A\" id 1 refused: an entry with this key and id exists"},
      {"a key too long",
       R"([{"index": 1, "key": "A", "id": 1, "data": ""}, {"index": 1, "key": ")" +
           std::string(100, 'k') + R"(", "id": 0, "data": ""}])",
       "record 2: index 1 key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("bad.json"), c.json);
    // The same target name serves both cases, which works because a failed load leaves no file
    // there.
    Result bad = fle({"load", path("new.fle"), path("bad.json")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("fle: " + path("new.fle") + ": not created"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(path("new.fle")));
  }
}

// A program adds a record under the id the file's counter gives: after a
// load, into a new file or an existing one, the counter is past every id
// loaded (a file loaded from a dump takes new records as the original did).
TEST_F(FleTest, LoadLeavesTheRecordIdCounterPastEveryIdLoaded) {
  // Taking an id moves the file's counter on by one, so each call changes what the next one
  // returns. The checks are not fatal ones, since those return without a value and this lambda has
  // to return the id.
  auto nextId = [](const std::string& file) {
    kf::KeyedFile f;
    EXPECT_EQ(f.open(file), kf::kOk);
    EXPECT_EQ(f.newRecordId(), kf::kOk);
    const std::int32_t id = f.newId();
    EXPECT_EQ(f.close(), kf::kOk);
    return id;
  };
  auto load = [this](const std::string& file, const std::string& json) {
    writeFile(path("in.json"), json);
    const Result r = fle({"load", file, path("in.json")});
    EXPECT_EQ(r.status, 0) << r.err;
  };
  // The highest id comes first, so a counter that followed the last record loaded would give 8
  // here and not 41.
  load(path("new.fle"), R"([{"index": 1, "key": "", "id": 40, "data": ""},
                            {"index": 3, "key": "K", "id": 7, "data": ""}])");
  EXPECT_EQ(nextId(path("new.fle")), 41);

  // Into an existing file: raised past the ids added, never lowered.
  load(path("new.fle"), R"([{"index": 1, "key": "", "id": 90, "data": ""}])");
  EXPECT_EQ(nextId(path("new.fle")), 91);  // taking it moved the counter to 92
  // Loading id 3 must leave the counter at 92; setting it back would hand out ids that are already
  // taken.
  load(path("new.fle"), R"([{"index": 1, "key": "", "id": 3, "data": ""}])");
  EXPECT_EQ(nextId(path("new.fle")), 92);
}

// Compares the full dump before and after, so a lost, added or changed record shows up, and then
// repeats the command while another process holds the file.
TEST_F(FleTest, CompactKeepsEveryRecordInFewerNodesAndRefusesAFileInUse) {
  std::string file = copySample(kSamples / "deleted.fle");
  const std::string before = fle({"dump", "--json", file}).out;
  Result compact = fle({"compact", file});
  ASSERT_EQ(compact.status, 0) << compact.err;
  // rfind() with position 0 matches at the start only. The number of nodes after compacting is
  // left to the stat output checked below.
  EXPECT_EQ(compact.out.rfind("fle: " + file + ": compacted from 399 nodes to ", 0), 0u) << compact.out;
  EXPECT_EQ(fle({"dump", "--json", file}).out, before);
  EXPECT_EQ(fle({"check", file}).status, fle::kSound);
  Result stat = fle({"stat", file});
  // The limit line follows from its own numbers: 94 of 32767 is about 0.29 percent, shown as 0.3.
  EXPECT_NE(stat.out.find("leaf fill       89.2% (85 leaves, 0 of them empty; 5 inner nodes)\n"
                          "node limit      0.3% used (94 of 32767 nodes)\n"),
            std::string::npos)
      << stat.out;

  const std::string compacted = readFile(file);
  {
    // The block limits the hold to this one compact call, so the file is released again before its
    // bytes are compared.
    kf::testing::HeldByAnotherProcess elsewhere(file);
    ASSERT_TRUE(elsewhere.held());
    compact = fle({"compact", file});
  }
  EXPECT_EQ(compact.status, 1);
  EXPECT_EQ(compact.err, "fle: " + file + ": not compacted: status -31 (file in use by another program)\n");
  // A refused compact must leave the file byte for byte as it was.
  EXPECT_EQ(readFile(file), compacted);
}

// An input that cannot be read must fail before the target file comes into being.
TEST_F(FleTest, LoadRefusesAMissingJsonFile) {
  Result load = fle({"load", path("x.fle"), path("absent.json")});
  EXPECT_EQ(load.status, 1);
  EXPECT_NE(load.err.find("cannot be read"), std::string::npos) << load.err;
  EXPECT_FALSE(fs::exists(path("x.fle")));
}

// A file the load was to create is not left behind, empty or half loaded,
// when the input fails.
TEST_F(FleTest, AFailedLoadLeavesNoNewFile) {
  // One input is no array at all; the other breaks off after a good record, when there is already
  // something to add.
  for (const char* json : {R"({"index": 1})",
                           R"([{"index": 1, "key": "B", "id": 0, "data": ""}, {"index": 1, )"}) {
    SCOPED_TRACE(json);
    writeFile(path("bad.json"), json);
    Result load = fle({"load", path("new.fle"), path("bad.json")});
    EXPECT_EQ(load.status, 1);
    EXPECT_NE(load.err.find("new.fle: not created"), std::string::npos) << load.err;
    EXPECT_FALSE(fs::exists(path("new.fle")));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(path(""))) {
      // Names with this prefix belong to working files beside the target, and none of them may be
      // left behind either.
      if (entry.path().filename().string().starts_with(".kf-")) left.push_back(entry.path());
    }
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
  }
}

TEST_F(FleTest, CheckTellsSoundDamagedAndUnreadable) {
  std::string sound = copySample(kSamples / "deleted.fle");
  Result check = fle({"check", sound});
  EXPECT_EQ(check.status, fle::kSound) << check.out << check.err;

  // A leaf whose first key is made larger than the one behind it.
  std::string bytes = readFile(sound);
  bool damaged = false;
  // Starts one block in, because the first block is the header, and visits only blocks that lie
  // wholly within the file.
  for (std::size_t node = kf::kBlockSize; node + kf::kBlockSize <= bytes.size() && !damaged;
       node += kf::kBlockSize) {
    auto* block = reinterpret_cast<std::uint8_t*>(bytes.data() + node);
    // Level 0 marks a leaf. At least two entries are needed, since a single key cannot be out of
    // order.
    if (kf::get16(block + kf::kNodeLevel) == 0 && kf::get16(block + kf::kNodeEntryCount) >= 2) {
      // ff is the largest byte value, so the first key sorts behind the one after it.
      block[kf::kNodeEntries + 2] = 0xff;  // first key byte of the first entry
      damaged = true;
    }
  }
  ASSERT_TRUE(damaged);
  writeFile(path("damaged.fle"), bytes);
  check = fle({"check", path("damaged.fle")});
  EXPECT_EQ(check.status, fle::kDamaged) << check.out << check.err;
  EXPECT_NE(check.out.find("node"), std::string::npos) << check.out;

  // Ten bytes are too few for a header, so check must report the file as unreadable and not as
  // damaged.
  writeFile(path("short.fle"), "0123456789");
  check = fle({"check", path("short.fle")});
  EXPECT_EQ(check.status, fle::kUnreadable) << check.out << check.err;
  EXPECT_EQ(fle({"check", path("absent.fle")}).status, fle::kUnreadable);
}

TEST_F(FleTest, CheckWarnsOfStrayBytesInASpareNodeAndCallsTheFileSound) {
  std::string file = copySample(kSamples / "suite" / "tenanta.fle");
  std::string bytes = readFile(file);
  const auto* header = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // Nodes are numbered from 0, so the last one has the number of the node count less one.
  const int spare = kf::get16(header + kf::kHdrNodeCount) - 1;
  // The header's next node must be at or below the last node; otherwise that node is in use, and
  // the changed byte would not be a stray one.
  ASSERT_LT(kf::get16(header + kf::kHdrNextNode), spare + 1) << "the sample has no spare node";
  // Node n lies in block n + 1 because the header takes the first block; the byte changed is at
  // offset 100 within the node.
  bytes[static_cast<std::size_t>(kf::kBlockSize) * (spare + 1) + 100] = 'x';
  writeFile(file, bytes);
  Result check = fle({"check", file});
  EXPECT_EQ(check.status, fle::kSound) << check.out << check.err;
  EXPECT_NE(check.out.find("node " + std::to_string(spare) + ": warning: spare node"),
            std::string::npos)
      << check.out;
  // A warning leaves the status at sound and is just counted in the closing line.
  EXPECT_NE(check.out.find(file + ": sound, 1 warning\n"), std::string::npos) << check.out;
}

TEST_F(FleTest, CheckAndStatTellAFileCountingMoreNodesThanTheFormatAddresses) {
  // What a program that takes node numbers as unsigned leaves past 32,767
  // nodes: the node count and next node of the header beyond the limit,
  // and node numbers that read as negative ones.
  std::string file = copySample(kSamples / "deleted.fle");
  std::string bytes = readFile(file);
  auto* header = reinterpret_cast<std::uint8_t*>(bytes.data());
  // 40000 still fits the 16-bit field but reads as -25536 when taken as signed.
  kf::put16(header + kf::kHdrNodeCount, 40000);
  kf::put16(header + kf::kHdrNextNode, 39990);
  writeFile(file, bytes);
  // The length is set to the header plus 40000 nodes so that it agrees with the count, and the
  // excess of nodes is the single problem reported.
  fs::resize_file(file, static_cast<std::uintmax_t>(kf::kBlockSize) * 40001);
  Result check = fle({"check", file});
  EXPECT_EQ(check.status, fle::kDamaged);
  EXPECT_EQ(check.out,
            "file: the header counts more nodes than the format can address (node count 40000, "
            "next node 39990, root " +
                std::to_string(kf::get16(header + kf::kHdrRoot)) + "; at most 32,767)\n" + file +
                ": damaged, 1 problem\n");
  // stat has to open the file, so it gives the status of the refused open where check describes
  // the problem.
  Result stat = fle({"stat", file});
  EXPECT_EQ(stat.status, 1);
  EXPECT_NE(stat.err.find("status -38 (the file counts more nodes than the format can address)"),
            std::string::npos)
      << stat.err;
}

// A program that posts one unit over a.fle and b.fle and dies before it
// closes them leaves its commit log beside them. fle check tells of it;
// once another file is put at b.fle's name, the log is kept, and check and
// stat say which log and which file.
TEST_F(FleTest, CheckAndStatNameTheCommitLogThatRefusesAFile) {
  const std::string a = path("a.fle");
  const std::string b = path("b.fle");
  const std::string other = path("other.fle");
  writeFile(path("one.json"), R"([{"index": 1, "key": "K", "id": 0, "data": "6b00"}])");
  ASSERT_EQ(fle({"load", other, path("one.json")}).status, 0);
  // A separate process is needed because the log must belong to one that has ended.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports failures through its exit status, since GoogleTest checks made in it would
  // not reach the parent. It leaves by _exit(), which runs no destructors, so neither file is
  // closed.
  if (child == 0) {
    kf::KeyedFile fa;
    kf::KeyedFile fb;
    if (fa.create(a) != kf::kOk || fb.create(b) != kf::kOk) _exit(1);
    kf::UnitOfWork unit;
    const std::string data(300, 'p');
    for (int i = 0; i < 6; ++i) {
      const std::string key = "P" + std::to_string(i);
      if (fa.add(1, key, i, data.data(), 300) != kf::kOk) _exit(1);
      // Only the first two bytes of the key are stored as data, without a terminator.
      if (fb.add(2, key, i, key.data(), 2) != kf::kOk) _exit(1);
    }
    _exit(unit.commit() == kf::kOk ? 0 : 1);  // ends without folding the log
  }
  int status = 0;
  // The parent waits for the end of the child, because the log counts as left over only then.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // check reads the bytes as they lie and does not apply the log, so the file is sound and the
  // pending changes are just mentioned.
  Result check = fle({"check", a});
  EXPECT_EQ(check.status, fle::kSound) << check.out << check.err;
  EXPECT_NE(check.out.find("holds changes for this file, which the next open writes into it"),
            std::string::npos)
      << check.out;

  // The log covers both files as one unit. With b.fle replaced it no longer fits, and so a.fle is
  // refused as well, although its own bytes are unchanged.
  fs::copy_file(other, b, fs::copy_options::overwrite_existing);
  check = fle({"check", a});
  EXPECT_EQ(check.status, fle::kDamaged) << check.out << check.err;
  EXPECT_NE(check.out.find("is kept: " + b + ": node 0 holds bytes the log neither wrote nor"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find(a + ": sound, but refused while that commit log is kept"),
            std::string::npos)
      << check.out;
  Result stat = fle({"stat", a});
  EXPECT_EQ(stat.status, 1);
  EXPECT_NE(stat.err.find("status -37 (a commit log left beside the file does not fit it"),
            std::string::npos)
      << stat.err;
  EXPECT_NE(stat.err.find("fle: commit log " + path(".kf-")), std::string::npos) << stat.err;
  EXPECT_NE(stat.err.find("is kept: " + b + ": "), std::string::npos) << stat.err;
  // A file the log has nothing for is as before.
  check = fle({"check", other});
  EXPECT_EQ(check.status, fle::kSound) << check.out;
  EXPECT_EQ(check.out, other + ": sound\n");
  EXPECT_EQ(fle({"stat", other}).status, 0);
  // Both files of the log are left as they were, and so is the log.
  EXPECT_EQ(readFile(b), readFile(other));
  // Looks for the log by its extension, as the test does not know its full name.
  bool logLeft = false;
  for (const auto& item : fs::directory_iterator(dir_)) {
    logLeft = logLeft || item.path().extension() == ".wal";
  }
  EXPECT_TRUE(logLeft);
}

// Whatever the damage, check must come back with one of its three statuses. Sound is among them,
// because a changed byte may have been given its old value or lie where it does no harm.
TEST_F(FleTest, CheckSurvivesRandomDamage) {
  std::string original = readFile(kSamples / "deleted.fle");
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::string bytes = original;
    // One to eight bytes are changed, depending on the round.
    for (int hit = 0; hit < 1 + round % 8; ++hit) {
      std::size_t at = random() % bytes.size();
      bytes[at] = static_cast<char>(random());
    }
    // Rounds 9, 19, 29 and 39 also cut the file to a random shorter length, which may be zero.
    if (round % 10 == 9) bytes.resize(random() % bytes.size());
    std::string file = path("random" + std::to_string(round) + ".fle");
    writeFile(file, bytes);
    int status = fle({"check", file}).status;
    EXPECT_TRUE(status == fle::kSound || status == fle::kDamaged || status == fle::kUnreadable)
        << "round " << round << " status " << status;
  }
}

TEST_F(FleTest, DumpShowsFieldsReadably) {
  writeFile(path("in.json"), R"([
    {"index": 1, "key": "CURPROP", "id": 0, "fields": ["MAPLE"]},
    {"index": 2, "key": "clear", "id": 9, "data": "1b5b48220041"},
    {"index": 3, "key": "x\u0001", "id": 0, "data": ""}])");
  ASSERT_EQ(fle({"load", path("f.fle"), path("in.json")}).status, 0);
  Result dump = fle({"dump", path("f.fle")});
  ASSERT_EQ(dump.status, 0) << dump.err;
  // The hex 1b5b48220041 shows three rules at once: the control byte appears as \x1b, the quote
  // gets a backslash, and the "A" after the last zero byte is marked as unterminated.
  EXPECT_EQ(dump.out,
            "index 1  key \"CURPROP\"  id 0  data \"MAPLE\"\n"
            "index 2  key \"clear\"  id 9  data \"\\x1b[H\\\"\" \"A\" (unterminated)\n"
            "index 3  key \"x\\x01\"  id 0  data (none)\n");
}

TEST_F(FleTest, StatCountsEntriesPerIndex) {
  std::string file = copySample(kSamples / "suite" / "ledgera.fle");
  Result stat = fle({"stat", file});
  ASSERT_EQ(stat.status, 0) << stat.err;
  // The expected counts come from the sample's JSON and not from fle, so a mistake shared by dump
  // and stat would still show.
  nlohmann::json records = nlohmann::json::parse(readFile(kSamples / "suite" / "ledgera.json"));
  std::map<int, int> perIndex;
  for (const auto& record : records) ++perIndex[record["index"].get<int>()];
  for (auto [index, count] : perIndex) {
    std::string label = "index " + std::to_string(index);
    // Labels are padded to 16 columns, so "index 10" is followed by eight blanks before its
    // number.
    label.resize(16, ' ');
    EXPECT_NE(stat.out.find(label + std::to_string(count) + (count == 1 ? " entry\n" : " entries\n")),
              std::string::npos)
        << label << "\n" << stat.out;
  }
  EXPECT_NE(stat.out.find("all indexes     " + std::to_string(records.size()) + " entries"),
            std::string::npos);
  for (const char* field : {"root node", "height", "next node", "next record id", "node count",
                            "change counter"}) {
    EXPECT_NE(stat.out.find(field), std::string::npos) << field;
  }
}

// Tries no command at all, a command without its file, an unknown command, an unknown option, and
// load without its JSON file.
TEST_F(FleTest, WrongCommandLineGivesUsage) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"dump"}, {"frob", "x"}, {"dump", "--xml", "x"}, {"load", "x"}}) {
    Result result = fle(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: fle"), std::string::npos);
  }
}

}  // namespace
