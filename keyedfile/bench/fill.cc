// How full the leaves of a keyed file stay after 100,000 insertions in
// each of the arrival patterns the suite's files see, and how many nodes
// that takes. Not timed: the figures depend only on where nodes split.
//
//   ascending           keys that only grow, one index
//   descending          keys that only shrink, one index
//   random              keys in no order (11 characters, scattered over the key space)
//   interleaved index   as a posting run writes the transaction file: per
//                       transaction a record under index 1 (empty key,
//                       growing record ids) and a key under index 3
//                       (property, account, date) of 200 properties with
//                       20 expense accounts and the payables account each
//   interleaved runs    index 3 alone: runs (property and account) that
//                       each grow at their end, interleaved at random; with
//                       200, 1,000 and 4,200 runs
//
// Each pattern is filled twice: before, with every split in the middle
// unless the new record goes after the last one of the file (the rule the
// engine had), and after, with the split rule of split_rule.h. The
// insertions go in units of work of 1,000, one flush each: the split points
// are the same as with one flush per insertion.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "keyedfile/bench/workload.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/split_rule.h"
#include "keyedfile/unit_of_work.h"

namespace bench {

namespace {

constexpr int kInsertions = 100000;
constexpr int kUnit = 1000;

struct Insertion {
  int index;
  std::string key;
  std::int32_t id;
  const std::string* data;
};

std::string zeroPadded(long value, int width) {
  std::string digits = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

// The transaction file's index 3 key of a property, an account and a date.
std::string transactionKey(int property, int account, const char* date) {
  std::string key = "P" + zeroPadded(property, 4);
  key.resize(10, ' ');
  std::string number = std::to_string(account);
  number.resize(10, ' ');
  return key + number + date;
}

using Pattern = std::function<std::vector<Insertion>(const std::string& data)>;

std::vector<Insertion> ascending(const std::string& data) {
  std::vector<Insertion> out;
  for (int i = 0; i < kInsertions; ++i) out.push_back({1, "T" + zeroPadded(i, 10), i + 1, &data});
  return out;
}

std::vector<Insertion> descending(const std::string& data) {
  std::vector<Insertion> out;
  for (int i = 0; i < kInsertions; ++i) {
    out.push_back({1, "T" + zeroPadded(kInsertions - i, 10), i + 1, &data});
  }
  return out;
}

std::vector<Insertion> randomOrder(const std::string& data) {
  std::vector<Insertion> out;
  for (int i = 0; i < kInsertions; ++i) {
    out.push_back({1, "T" + zeroPadded(scatter(static_cast<std::uint32_t>(i)), 10), i + 1, &data});
  }
  return out;
}

std::vector<Insertion> interleavedIndexes(const std::string& data) {
  static const std::string none;
  std::vector<Insertion> out;
  std::mt19937 random(11);
  std::int32_t id = 0;
  while (static_cast<int>(out.size()) < kInsertions) {
    // A distribution line: the payables credit and the expense debit.
    const int property = static_cast<int>(random() % 200);
    const int expense = 5010 + 10 * static_cast<int>(random() % 20);
    for (int account : {2010, expense}) {
      ++id;
      out.push_back({1, "", id, &data});
      out.push_back({3, transactionKey(property, account, "261222"), id, &none});
    }
  }
  return out;
}

Pattern interleavedRuns(int runs) {
  return [runs](const std::string&) {
    static const std::string none;
    std::vector<Insertion> out;
    std::mt19937 random(12);
    for (int i = 0; i < kInsertions; ++i) {
      const int run = static_cast<int>(random() % static_cast<unsigned>(runs));
      out.push_back({3, transactionKey(run / 21, 2010 + 10 * (run % 21), "261222"), i + 1, &none});
    }
    return out;
  };
}

bool insertAll(const std::string& path, const std::vector<Insertion>& insertions,
               kf::FileUsage* usage) {
  kf::KeyedFile file;
  if (file.create(path) != kf::kOk) return false;
  for (std::size_t at = 0; at < insertions.size(); at += kUnit) {
    kf::UnitOfWork unit;
    for (std::size_t i = at; i < insertions.size() && i < at + kUnit; ++i) {
      const Insertion& n = insertions[i];
      if (file.add(n.index, n.key, n.id, n.data->data(), static_cast<int>(n.data->size())) !=
          kf::kOk) {
        return false;
      }
    }
    if (unit.commit() != kf::kOk) return false;
  }
  return file.usage(usage) == kf::kOk && file.close() == kf::kOk;
}

}  // namespace

void printFill(const std::filesystem::path& dir, std::FILE* table) {
  // A tenant's text fields, each ended by a zero byte: 100 bytes.
  static const char kFields[] =
      "SMITH, JOHN 000000\0" "1200 Maple Avenue, Apartment 000\0" "Springfield\0" "0.00\0"
      "010190\0" "R\0" "Monthly rent and fees";
  const std::string data(kFields, sizeof kFields);
  // What each goal asks of the engine's figures (`usage[1]`) against those
  // of before (`usage[0]`).
  enum class Goal { kNone, kNinety, kIndexOneNinety, kNoWorse };
  const struct {
    const char* name;
    Pattern pattern;
    Goal goal;
  } patterns[] = {
      {"ascending", ascending, Goal::kNinety},
      {"descending", descending, Goal::kNone},
      {"random", randomOrder, Goal::kNoWorse},
      {"interleaved index", interleavedIndexes, Goal::kIndexOneNinety},
      {"interleaved runs, 200", interleavedRuns(200), Goal::kNinety},
      {"interleaved runs, 1,000", interleavedRuns(1000), Goal::kNinety},
      {"interleaved runs, 4,200", interleavedRuns(4200), Goal::kNinety},
  };
  const auto goalText = [](Goal g) {
    return g == Goal::kNinety ? ">= 90%" : g == Goal::kIndexOneNinety ? "index 1 >= 90%"
         : g == Goal::kNoWorse ? "no worse than before" : "-";
  };
  const auto met = [](Goal g, const kf::FileUsage* usage) {
    const double after = g == Goal::kIndexOneNinety ? usage[1].indexes[1].fill() : usage[1].fill();
    return g == Goal::kNoWorse ? after >= usage[0].fill() : after >= 0.9;
  };
  if (table != nullptr) {
    std::fprintf(table, "\n| pattern | before: nodes | leaf fill | now: nodes | leaf fill (index 1; index 3) | goal |\n"
                        "|---|---|---|---|---|---|\n");
  }
  std::printf("\nLeaf fill after %d insertions (%zu data bytes under index 1, none under 3);\n"
              "before: split in the middle unless after the file's last record:\n",
              kInsertions, data.size());
  std::printf("  %-24s %14s %14s %18s %7s  %s\n", "pattern", "before: nodes", "fill",
              "after: nodes", "fill", "(index 1, index 3), goal");
  int made = 0;
  for (const auto& [name, pattern, goal] : patterns) {
    kf::FileUsage usage[2];
    bool done = true;
    for (int rule = 0; rule < 2 && done; ++rule) {
      kf::useEvenSplits(rule == 0);
      const std::string path = (dir / ("fill-" + std::to_string(++made) + ".fle")).string();
      done = insertAll(path, pattern(data), &usage[rule]);
      std::filesystem::remove(path);
    }
    kf::useEvenSplits(false);
    if (!done) {
      std::printf("  %-24s (the insertions failed)\n", name);
      continue;
    }
    auto indexFill = [](const kf::FileUsage& u, int i) {
      const kf::FileUsage::Index& x = u.indexes[static_cast<std::size_t>(i)];
      if (x.entries == 0) return std::string("-");
      char text[16];
      std::snprintf(text, sizeof text, "%.1f%%", x.fill() * 100);
      return std::string(text);
    };
    const char* verdict = goal == Goal::kNone ? "" : met(goal, usage) ? ", met" : ", NOT met";
    std::printf("  %-24s %14d %13.1f%% %18d %6.1f%%  (%s, %s), %s%s\n", name, usage[0].nodesInUse,
                usage[0].fill() * 100, usage[1].nodesInUse, usage[1].fill() * 100,
                indexFill(usage[1], 1).c_str(), indexFill(usage[1], 3).c_str(), goalText(goal),
                verdict);
    if (table != nullptr) {
      std::fprintf(table, "| %s | %d | %.1f%% | %d | %.1f%% (%s; %s) | %s%s |\n", name,
                   usage[0].nodesInUse, usage[0].fill() * 100, usage[1].nodesInUse,
                   usage[1].fill() * 100, indexFill(usage[1], 1).c_str(),
                   indexFill(usage[1], 3).c_str(), goalText(goal), verdict);
    }
  }
}

}  // namespace bench
