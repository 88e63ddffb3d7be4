// KeyedFile against a plain ordered model: random adds, stores, replaces,
// deletes, finds and walks over several indexes, with the structure check
// after every batch and after reopening the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "keyedfile/tree_test_support.h"
#include "keyedfile/verify.h"

namespace kf {
namespace {

using EntryId = std::tuple<int, std::string, std::int32_t>;  // std::string compares as unsigned bytes
using Model = std::map<EntryId, std::string>;

// The model of one index's position, with the meaning KeyedFile gives it.
struct ModelPosition {
  // kNone lies before the first entry and kPastEnd after the last. kGap is the place a deleted
  // entry left, from which next and previous go to its neighbours. `at` has a meaning only for kOn
  // and kGap.
  enum State { kNone, kOn, kGap, kPastEnd } state = kNone;
  EntryId at;
};

// Makes each random choice once and applies it to both `file_` and `model_`, then compares status,
// key, record id and data. `positions_` follows where the file should stand in each index. The
// model changes only after the file's answer has been checked, so the first difference stops the
// run before the two drift apart.
class Differential {
 public:
  Differential(std::uint32_t seed, const std::string& path) : rng_(seed), path_(path) {}

  void run(int batches, int operationsPerBatch) {
    ASSERT_EQ(file_.create(path_), kOk);
    for (int batch = 0; batch < batches; ++batch) {
      for (int i = 0; i < operationsPerBatch; ++i) {
        // A fatal assertion returns only from the function it is in. Without this wrapper the loop
        // would go on with a model that no longer matches the file.
        ASSERT_NO_FATAL_FAILURE(step()) << "batch " << batch << " operation " << i;
      }
      ASSERT_NO_FATAL_FAILURE(expectSound());
      // Batches 1, 3 and 5 end with a close and a reopen. The check between them looks at what the
      // close left on disk, and a reopened file has no position in any index, so the model's
      // positions start again from kNone.
      if (batch % 2 == 1) {
        ASSERT_EQ(file_.close(), kOk);
        ASSERT_NO_FATAL_FAILURE(expectSound());
        ASSERT_EQ(file_.open(path_), kOk);
        for (auto& p : positions_) p = ModelPosition{};
      }
      ASSERT_NO_FATAL_FAILURE(expectWholeFile());
    }
  }

 private:
  // Must stay in ascending order, because expectWholeFile goes through the model once and the
  // model sorts by index first. randomIndex picks from exactly four.
  static constexpr int kIndexes[] = {1, 2, 3, 20};

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  int randomIndex() { return kIndexes[pick(0, 3)]; }

  // Keys from a small pool of stems, so that finds hit, adds collide and
  // keys share prefixes; bytes above 0x7f test the unsigned order.
  std::string randomKey() {
    static const std::string stems[] = {"", "A", "AB", "ABC", "B", "\x7f", "\x80", "\xff"};
    std::string key = stems[pick(0, 7)];
    // One key in ten may grow to the full kMaxKeyLength. The stem's length is taken off first, so
    // that stem and extra bytes together never exceed it.
    const int extra = pick(0, 9) == 0 ? pick(0, kMaxKeyLength - static_cast<int>(key.size())) : pick(0, 3);
    for (int i = 0; i < extra; ++i) key += static_cast<char>(pick(0, 3) == 0 ? pick(1, 255) : 'a' + pick(0, 2));
    return key;
  }

  // Two ids in ten are the extremes of the signed range. The rest come from the six values -2 to
  // 3, so that equal keys often meet with equal or neighbouring ids.
  std::int32_t randomId() {
    const int r = pick(0, 9);
    if (r == 0) return INT32_MIN;
    if (r == 1) return INT32_MAX;
    return pick(-2, 3);
  }

  std::string randomData() {
    const int r = pick(0, 19);
    // One record in twenty may be as long as kMaxDataLength and one in twenty is empty. The others
    // have 1 to 400 bytes.
    const int length = r == 0 ? pick(0, kMaxDataLength) : r == 1 ? 0 : pick(1, 400);
    std::string data(static_cast<std::size_t>(length), '\0');
    for (char& c : data) c = static_cast<char>(pick(0, 255));
    return data;
  }

  EntryId randomEntry() {
    // Half the time an entry that exists, so that changes find their target.
    if (!model_.empty() && pick(0, 1) == 0) {
      auto it = model_.begin();
      std::advance(it, pick(0, static_cast<int>(model_.size()) - 1));
      return it->first;
    }
    return EntryId{randomIndex(), randomKey(), randomId()};
  }

  void step() {
    // The limits are cumulative: 30 in 100 are adds, 10 stores, 8 replaces, 10 deletes, 14 finds,
    // 18 walks, 5 updates and 5 deletes of the current entry. A roll of 45 is a replace.
    const int op = pick(0, 99);
    if (op < 30) return doWrite(0);
    if (op < 40) return doWrite(1);
    if (op < 48) return doWrite(2);
    if (op < 58) return doDelete();
    if (op < 72) return doFind();
    if (op < 90) return doWalk();
    if (op < 95) return doUpdateCurrent();
    return doDeleteCurrent();
  }

  // 0 add, 1 store, 2 replace.
  void doWrite(int kind) {
    const EntryId id = randomEntry();
    const auto& [index, key, recordId] = id;
    const std::string data = randomData();
    const bool exists = model_.count(id) != 0;
    const int length = static_cast<int>(data.size());
    Status s = 0;
    // A store succeeds whether the entry exists or not, so only add and replace change this. Both
    // answer kNotFound when refused: add because the entry exists, replace because it does not.
    Status expected = kOk;
    if (kind == 0) {
      s = file_.add(index, key, recordId, data.data(), length);
      expected = exists ? kNotFound : kOk;
    } else if (kind == 1) {
      s = file_.store(index, key, recordId, data.data(), length);
    } else {
      s = file_.replace(index, key, recordId, data.data(), length);
      expected = exists ? kOk : kNotFound;
    }
    ASSERT_EQ(s, expected) << "write kind " << kind;
    // A refused write leaves both the data and the position of the index as they were.
    if (s == kOk) {
      model_[id] = data;
      positionOn(index, id);
    }
  }

  void doDelete() {
    const EntryId id = randomEntry();
    const auto& [index, key, recordId] = id;
    const Status s = file_.deleteEntry(index, key, recordId);
    ASSERT_EQ(s, model_.count(id) ? kOk : kNotFound);
    if (s == kOk) {
      model_.erase(id);
      // Deleting by key moves the index's position to the gap, even if it stood on another entry
      // before.
      positions_[index] = ModelPosition{ModelPosition::kGap, id};
    }
  }

  void doFind() {
    const EntryId id = randomEntry();
    const auto& [index, key, recordId] = id;
    const Status s = file_.find(index, key, recordId, buffer_, bufferSize());
    // Finds the first entry at or after the one asked for. One of a higher index means this index
    // has nothing there, and the position goes past its end.
    auto it = model_.lower_bound(id);
    if (it == model_.end() || std::get<0>(it->first) != index) {
      ASSERT_EQ(s, kNotFound);
      positions_[index] = ModelPosition{ModelPosition::kPastEnd, {}};
      return;
    }
    // With only ("A", 3) in the index, finding ("A", 3) gives 0, ("A", 0) gives 1 because just the
    // id differs, and ("", 0) gives 2 because the key differs. ("B", 0) finds nothing.
    const Status expected = std::get<1>(it->first) != key ? 2 : std::get<2>(it->first) != recordId ? 1 : 0;
    ASSERT_EQ(s, expected);
    expectCurrent(it);
    positionOn(index, it->first);
  }

  void doWalk() {
    const int index = randomIndex();
    const bool forwards = pick(0, 1) == 0;
    for (int steps = pick(1, 20); steps > 0; --steps) {
      ModelPosition& pos = positions_[index];
      const Status s = forwards ? file_.next(index, buffer_, bufferSize())
                                : file_.previous(index, buffer_, bufferSize());
      auto it = forwards ? modelNext(index, pos) : modelPrevious(index, pos);
      if (it == model_.end()) {
        ASSERT_EQ(s, kNotFound) << (forwards ? "next" : "previous");
        // Running off the end allows previous to return to the last entry, and running off the
        // front allows next to return to the first.
        pos = ModelPosition{forwards ? ModelPosition::kPastEnd : ModelPosition::kNone, {}};
        return;
      }
      ASSERT_EQ(s, kOk) << (forwards ? "next" : "previous");
      expectCurrent(it);
      positionOn(index, it->first);
    }
  }

  void doUpdateCurrent() {
    const int index = randomIndex();
    const std::string data = randomData();
    const Status s = file_.updateCurrent(index, data.data(), static_cast<int>(data.size()));
    const ModelPosition pos = positions_[index];
    // Only a position on an entry can be updated; a gap or either end gives kNotFound. The new
    // data may be longer or shorter than the old.
    const bool on = pos.state == ModelPosition::kOn && model_.count(pos.at);
    ASSERT_EQ(s, on ? kOk : kNotFound);
    if (on) model_[pos.at] = data;
  }

  void doDeleteCurrent() {
    const int index = randomIndex();
    const Status s = file_.deleteCurrent(index);
    ModelPosition& pos = positions_[index];
    const bool on = pos.state == ModelPosition::kOn && model_.count(pos.at);
    ASSERT_EQ(s, on ? kOk : kNotFound);
    if (on) {
      model_.erase(pos.at);
      // `at` keeps the deleted entry's id, so the gap still knows its place in the order.
      pos.state = ModelPosition::kGap;
    }
  }

  Model::iterator modelNext(int index, const ModelPosition& pos) {
    Model::iterator it;
    switch (pos.state) {
      // An empty key with the lowest id is the smallest entry an index can hold, so this lands on
      // its first entry.
      case ModelPosition::kNone: it = model_.lower_bound(EntryId{index, "", INT32_MIN}); break;
      case ModelPosition::kPastEnd: return model_.end();
      // The bound is strict, so it serves an entry and a gap alike: both continue with the first
      // entry greater than `at`.
      default: it = model_.upper_bound(pos.at); break;
    }
    return it != model_.end() && std::get<0>(it->first) == index ? it : model_.end();
  }

  Model::iterator modelPrevious(int index, const ModelPosition& pos) {
    Model::iterator it;
    switch (pos.state) {
      case ModelPosition::kNone: return model_.end();
      // The smallest possible entry of the following index number marks the end of this one. For
      // index 3 that is index 4, and stepping back from there gives the last entry of 3.
      case ModelPosition::kPastEnd: it = model_.lower_bound(EntryId{index + 1, "", INT32_MIN}); break;
      default: it = model_.lower_bound(pos.at); break;
    }
    // Stepping back from the beginning is undefined. This also covers an empty model, where
    // beginning and end are the same.
    if (it == model_.begin()) return model_.end();
    --it;
    return std::get<0>(it->first) == index ? it : model_.end();
  }

  void positionOn(int index, const EntryId& id) { positions_[index] = ModelPosition{ModelPosition::kOn, id}; }

  // Reads copy at most the size given; sizes vary with the operations.
  int bufferSize() { return pick(0, 7) == 0 ? pick(0, 64) : kMaxDataLength; }

  void expectCurrent(Model::iterator it) {
    ASSERT_EQ(file_.currentKey(), std::get<1>(it->first));
    ASSERT_EQ(file_.currentRecordId(), std::get<2>(it->first));
    // dataLength is the record's full length even if the buffer was smaller, so only the bytes
    // that were read are compared with the start of the model's data.
    ASSERT_EQ(file_.dataLength(), static_cast<int>(it->second.size()));
    ASSERT_LE(file_.bytesRead(), file_.dataLength());
    ASSERT_EQ(std::string(buffer_, static_cast<std::size_t>(file_.bytesRead())),
              it->second.substr(0, static_cast<std::size_t>(file_.bytesRead())));
  }

  void expectWholeFile() {
    auto it = model_.begin();
    for (int index : kIndexes) {
      // The iterator runs on across the indexes. If one walk stops too early, the iterator is left
      // on that index and the next comparison or the final check fails.
      for (Status s = file_.first(index, buffer_, kMaxDataLength); s == kOk;
           s = file_.next(index, buffer_, kMaxDataLength), ++it) {
        ASSERT_NE(it, model_.end());
        ASSERT_EQ(std::get<0>(it->first), index);
        ASSERT_NO_FATAL_FAILURE(expectCurrent(it));
        ASSERT_EQ(file_.bytesRead(), file_.dataLength());
      }
      positions_[index] = ModelPosition{ModelPosition::kPastEnd, {}};
    }
    ASSERT_EQ(it, model_.end());
  }

  void expectSound() {
    const VerifyReport report = verifyFile(path_);
    ASSERT_TRUE(report.readable);
    // These failures are not fatal, so all problems are listed before the assertion after them
    // ends the run.
    for (const Problem& p : report.problems) ADD_FAILURE() << "node " << p.node << ": " << p.text;
    ASSERT_TRUE(report.problems.empty());
  }

  std::mt19937 rng_;
  std::string path_;
  KeyedFile file_;
  Model model_;
  // Indexed directly by index number, so the slots of unused indexes simply stay at kNone.
  ModelPosition positions_[kMaxIndex + 2];
  char buffer_[kMaxDataLength] = {};
};

TEST(Differential, RandomOperationsMatchAnOrderedModel) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::ScratchDir dir;
    Differential(seed, dir.file("model.fle")).run(6, 400);
    // A fatal failure inside run returns only from run, so it has to be checked here to keep the
    // next seed from starting.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kf
