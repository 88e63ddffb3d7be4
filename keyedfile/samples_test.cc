// Files written by another program of the suite read to exactly the
// records listed beside them, walked forwards and backwards, and found one
// by one; they pass the structure check; and they take changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "keyedfile/keyed_file.h"
#include "keyedfile/tree_test_support.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

using testing::samplesDir;
using testing::ScratchDir;

struct Record {
  int index;
  std::string key;
  std::int32_t id;
  std::string data;
};

// The listing gives each key byte as one character of that code point.
std::string keyBytes(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      i += 1;
    } else {
      // Code points up to 255 take two bytes.
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      out += static_cast<char>(((c & 0x1f) << 6) | (next & 0x3f));
      i += 2;
    }
  }
  return out;
}

std::string fromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

std::vector<Record> listing(const std::string& jsonPath) {
  std::ifstream in(jsonPath);
  const nlohmann::json json = nlohmann::json::parse(in);
  std::vector<Record> records;
  for (const auto& r : json) {
    records.push_back(Record{r.at("index").get<int>(), keyBytes(r.at("key").get<std::string>()),
                             r.at("id").get<std::int32_t>(), fromHex(r.at("data").get<std::string>())});
  }
  return records;
}

std::vector<std::string> sampleNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(samplesDir())) {
    if (e.path().extension() == ".fle") {
      names.push_back(std::filesystem::relative(e.path(), samplesDir()).replace_extension().string());
    }
  }
  return names;
}

std::string describe(const Record& r) {
  return std::to_string(r.index) + "/" + r.key + "/" + std::to_string(r.id);
}

class SampleTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const std::string source = samplesDir() + "/" + GetParam();
    std::filesystem::copy_file(source + ".fle", path_);
    expected_ = listing(source + ".json");
    ASSERT_EQ(file_.open(path_), kOk);
  }

  // Every index's entries, walked forwards with first/next.
  std::vector<Record> walkForwards() {
    std::vector<Record> seen;
    for (int index = 1; index <= kMaxIndex; ++index) {
      Status s = file_.first(index, buffer_, sizeof buffer_);
      for (; s == 0; s = file_.next(index, buffer_, sizeof buffer_)) {
        seen.push_back(current(index));
      }
      EXPECT_EQ(s, kNotFound) << "index " << index;
    }
    return seen;
  }

  Record current(int index) {
    EXPECT_EQ(file_.bytesRead(), file_.dataLength());
    return Record{index, file_.currentKey(), file_.currentRecordId(),
                  std::string(buffer_, static_cast<std::size_t>(file_.bytesRead()))};
  }

  void expectListed(const std::vector<Record>& seen) {
    ASSERT_EQ(seen.size(), expected_.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      ASSERT_EQ(describe(seen[i]), describe(expected_[i])) << "record " << i;
      ASSERT_EQ(seen[i].data, expected_[i].data) << "record " << i;
    }
  }

  // The file reads as `model`, passes the structure check, and reads so
  // again once closed and opened.
  void expectHolding(const std::vector<Record>& model) {
    expected_ = model;
    expectListed(walkForwards());
    ASSERT_EQ(file_.close(), kOk);
    const VerifyReport report = verifyFile(path_);
    for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
    ASSERT_EQ(file_.open(path_), kOk);
    expectListed(walkForwards());
  }

  ScratchDir dir_;
  std::string path_ = dir_.file("sample.fle");
  std::vector<Record> expected_;
  KeyedFile file_;
  char buffer_[kMaxDataLength] = {};
};

TEST_P(SampleTest, ReadsToExactlyItsListing) {
  expectListed(walkForwards());

  // Backwards from past the end of each index, then reversed.
  std::vector<Record> backwards;
  for (int index = kMaxIndex; index >= 1; --index) {
    ASSERT_EQ(file_.find(index, std::string(99, '\xff'), INT32_MAX, buffer_, sizeof buffer_), -1);
    Status s = file_.previous(index, buffer_, sizeof buffer_);
    for (; s == 0; s = file_.previous(index, buffer_, sizeof buffer_)) backwards.push_back(current(index));
    EXPECT_EQ(s, kNotFound);
  }
  expectListed(std::vector<Record>(backwards.rbegin(), backwards.rend()));

  for (const Record& r : expected_) {
    ASSERT_EQ(file_.find(r.index, r.key, r.id, buffer_, sizeof buffer_), 0) << describe(r);
    EXPECT_EQ(current(r.index).data, r.data) << describe(r);
  }
}

TEST_P(SampleTest, PassesTheStructureCheck) {
  const VerifyReport report = verifyFile(samplesDir() + "/" + GetParam() + ".fle");
  EXPECT_TRUE(report.readable);
  for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
}

TEST_P(SampleTest, TakesChangesAndStaysSound) {
  // Delete every other record, rewrite the rest with longer data, add new
  // ones between them; then the file must read as the model says.
  std::vector<Record> model;
  for (std::size_t i = 0; i < expected_.size(); ++i) {
    const Record& r = expected_[i];
    if (i % 2 == 0) {
      ASSERT_EQ(file_.deleteEntry(r.index, r.key, r.id), kOk) << describe(r);
      continue;
    }
    Record changed = r;
    changed.data += std::string(300, static_cast<char>('a' + i % 26));
    ASSERT_EQ(file_.replace(r.index, r.key, r.id, changed.data.data(),
                            static_cast<int>(changed.data.size())),
              kOk);
    model.push_back(changed);
    Record added{r.index, r.key, r.id + 1, std::string(50, 'n')};
    if (i + 1 < expected_.size() && describe(expected_[i + 1]) == describe(added)) continue;
    ASSERT_EQ(file_.store(added.index, added.key, added.id, added.data.data(), 50), kOk);
    model.push_back(added);
  }
  ASSERT_NO_FATAL_FAILURE(expectHolding(model));
}

TEST_P(SampleTest, TakesRecordsArrivingInOrderAndStaysSound) {
  // In each index a run of records in the middle, after the entries of its
  // middle key, and one at its end: the leaves they fill split at the
  // insertion point, in a tree another program built.
  std::vector<Record> model = expected_;
  std::vector<Record> added;
  for (int index = 1; index <= kMaxIndex; ++index) {
    std::vector<const Record*> of;
    for (const Record& r : expected_) {
      if (r.index == index) of.push_back(&r);
    }
    if (of.empty()) continue;
    const std::string middle = of[of.size() / 2]->key;
    for (int i = 0; i < 150; ++i) {
      added.push_back({index, middle, INT32_MAX - 1000 + i, std::string(100, static_cast<char>('a' + i % 26))});
      added.push_back({index, std::string(kMaxKeyLength, '\xff'), i, std::string(40, 'e')});
    }
  }
  for (const Record& r : added) {
    ASSERT_EQ(file_.add(r.index, r.key, r.id, r.data.data(), static_cast<int>(r.data.size())), kOk)
        << describe(r);
  }
  model.insert(model.end(), added.begin(), added.end());
  // std::string compares its bytes as unsigned, as the tree does.
  std::sort(model.begin(), model.end(), [](const Record& a, const Record& b) {
    return std::tie(a.index, a.key, a.id) < std::tie(b.index, b.key, b.id);
  });
  ASSERT_NO_FATAL_FAILURE(expectHolding(model));
}

// The samples whose tree is a single leaf.
std::vector<std::string> singleLeafSampleNames() {
  std::vector<std::string> names;
  for (const std::string& name : sampleNames()) {
    const std::vector<std::uint8_t> bytes = testing::readBytes(samplesDir() + "/" + name + ".fle");
    if (bytes.size() >= static_cast<std::size_t>(kHeaderSize) && get16(&bytes[kHdrHeight]) == 1) {
      names.push_back(name);
    }
  }
  return names;
}

using SingleLeafSampleTest = SampleTest;

TEST_P(SingleLeafSampleTest, ItsRecordsWrittenAfreshGiveTheSameBytes) {
  // Within one leaf the layout leaves no choice: a fresh file that takes the
  // listed records must match the sample byte for byte (header and change
  // counter included, as adds that take no node write no header). Taller
  // trees depend on where each program splits, which the format leaves free.
  ASSERT_EQ(file_.close(), kOk);
  const std::vector<std::uint8_t> sample = testing::readBytes(path_);
  const std::string fresh = dir_.file("fresh.fle");
  KeyedFile written;
  ASSERT_EQ(written.create(fresh), kOk);
  for (const Record& r : expected_) {
    ASSERT_EQ(written.add(r.index, r.key, r.id, r.data.data(), static_cast<int>(r.data.size())),
              kOk)
        << describe(r);
  }
  ASSERT_EQ(written.close(), kOk);
  const std::vector<std::uint8_t> bytes = testing::readBytes(fresh);
  ASSERT_EQ(bytes.size(), sample.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], sample[i]) << "byte " << i << " (block " << i / kBlockSize << ")";
  }
}

std::string testName(const ::testing::TestParamInfo<std::string>& param) {
  std::string name = param.param;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest, ::testing::ValuesIn(sampleNames()), testName);
INSTANTIATE_TEST_SUITE_P(Samples, SingleLeafSampleTest, ::testing::ValuesIn(singleLeafSampleNames()),
                         testName);

}  // namespace
}  // namespace kf
