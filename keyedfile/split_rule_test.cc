// The split rule: leaves stay full when records arrive in order, wherever
// in the file that happens, and a full leaf among others with room spreads
// over them rather than splitting.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

constexpr int kRecords = 6000;

std::string numbered(const char* prefix, long n) {
  char key[32];
  std::snprintf(key, sizeof key, "%s%09ld", prefix, n);
  return key;
}

// One arrival: the index, key and record id of an add.
struct Arrival {
  int index;
  std::string key;
  std::int32_t id;
};

struct Pattern {
  const char* name;
  // The arrivals, in order, and the index whose fill is looked at.
  std::function<std::vector<Arrival>()> arrivals;
  int index;
  double minimumFill;
};

std::vector<Arrival> ascending() {
  std::vector<Arrival> out;
  for (int i = 0; i < kRecords; ++i) out.push_back({1, numbered("A", i), i});
  return out;
}

std::vector<Arrival> descending() {
  std::vector<Arrival> out;
  for (int i = 0; i < kRecords; ++i) out.push_back({1, numbered("D", kRecords - i), i});
  return out;
}

// As the transaction file: a record under index 1 (empty key, growing ids)
// and a key under index 3 for each, so index 1 grows in the middle of the
// file.
std::vector<Arrival> interleavedIndexes() {
  std::vector<Arrival> out;
  std::mt19937 random(5);
  for (int i = 1; i <= kRecords; ++i) {
    out.push_back({1, "", i});
    out.push_back({3, numbered("K", static_cast<long>(random() % 100000)), i});
  }
  return out;
}

// Six runs that each grow at their end, interleaved at random, as the
// property-account runs of a transaction file's index 3; each run fills a
// dozen leaves or more.
std::vector<Arrival> interleavedRuns() {
  std::vector<Arrival> out;
  std::mt19937 random(6);
  for (int i = 1; i <= kRecords; ++i) {
    out.push_back({3, numbered("P", static_cast<long>(random() % 6)), i});
  }
  return out;
}

// Three hundred runs of about twenty records, each shorter than a leaf:
// every leaf holds the ends of several runs and keeps taking records, so a
// full one spreads over its neighbours rather than splitting.
std::vector<Arrival> shortInterleavedRuns() {
  std::vector<Arrival> out;
  std::mt19937 random(8);
  for (int i = 1; i <= kRecords; ++i) {
    out.push_back({3, numbered("P", static_cast<long>(random() % 300)), i});
  }
  return out;
}

std::vector<Arrival> randomKeys() {
  std::vector<Arrival> out;
  std::mt19937 random(7);
  for (int i = 0; i < kRecords; ++i) {
    out.push_back({1, numbered("R", static_cast<long>(random() % 1000000000)), i});
  }
  return out;
}

void PrintTo(const Pattern& p, std::ostream* os) { *os << p.name; }

class SplitRuleTest : public ::testing::TestWithParam<Pattern> {
 protected:
  // Adds the arrivals with 60 data bytes under index 1 and none under the
  // others, closing and opening the file again at `reopenAt`; returns the
  // usage at the end.
  FileUsage fill(const std::vector<Arrival>& arrivals, std::size_t reopenAt) {
    FileUsage usage;
    {
      KeyedFile file(&env_);
      EXPECT_EQ(file.create(kPath), kOk);
      const std::string data(60, 'd');
      for (std::size_t i = 0; i < arrivals.size(); ++i) {
        if (i == reopenAt) {
          EXPECT_EQ(file.close(), kOk);
          EXPECT_EQ(file.open(kPath), kOk);
        }
        const Arrival& a = arrivals[i];
        const int length = a.index == 1 ? 60 : 0;
        EXPECT_EQ(file.add(a.index, a.key, a.id, data.data(), length), kOk) << a.key;
      }
      EXPECT_EQ(file.usage(&usage), kOk);
      EXPECT_EQ(file.close(), kOk);
    }
    std::string bytes;
    EXPECT_TRUE(env_.contents(kPath, &bytes));
    const VerifyReport report =
        verifyBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
    return usage;
  }

  void TearDown() override { dropAllFiles(&env_); }

  static constexpr char kPath[] = "/s/split.fle";
  FaultEnv env_;
};

TEST_P(SplitRuleTest, LeavesAsFullAsTheArrivalsAllow) {
  const Pattern& p = GetParam();
  const FileUsage usage = fill(p.arrivals(), SIZE_MAX);
  EXPECT_GE(usage.indexes[static_cast<std::size_t>(p.index)].fill(), p.minimumFill)
      << usage.leaves << " leaves";
}

TEST_P(SplitRuleTest, WhatTheProcessRemembersIsLearntAgainAfterAReopen) {
  // The file holds nothing of the memory: a new open starts without it and
  // the leaves still come out as full.
  const Pattern& p = GetParam();
  const std::vector<Arrival> arrivals = p.arrivals();
  const FileUsage usage = fill(arrivals, arrivals.size() / 2);
  EXPECT_GE(usage.indexes[static_cast<std::size_t>(p.index)].fill(), p.minimumFill - 0.02);
}

// In order, the even split would leave about half of each leaf empty; at
// random, about a third.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, SplitRuleTest,
    ::testing::Values(Pattern{"Ascending", ascending, 1, 0.9},
                      Pattern{"Descending", descending, 1, 0.9},
                      Pattern{"AscendingInTheMiddleOfTheFile", interleavedIndexes, 1, 0.9},
                      Pattern{"InterleavedRuns", interleavedRuns, 3, 0.9},
                      Pattern{"ShortInterleavedRuns", shortInterleavedRuns, 3, 0.9},
                      Pattern{"Random", randomKeys, 1, 0.85}),
    [](const ::testing::TestParamInfo<Pattern>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kf
