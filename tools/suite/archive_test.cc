// suite archive on a data set made by suite init and posted to as the
// programs post: checks with their vendor history and tenant receipts with
// theirs, over two years. Every document ends up whole in the history file
// or in its archive, by its date; a run again moves nothing; a crash at any
// I/O leaves every document whole in one of the two, and a run afterwards
// finishes the work, compactions included.
#include "tools/suite/archive_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"

#include "keyedfile/fault_env.h"
#include "keyedfile/held_file_test_support.h"
#include "keyedfile/pager.h"
#include "keyedfile/verify.h"
#include "records/dates.h"
#include "tools/fle/commands.h"
#include "tools/suite/archive_files.h"
#include "tools/suite/export_test_support.h"
#include "tools/suite/init_command.h"
#include "tools/suite/test_support.h"

namespace {

using exporttest::Poster;

const std::string kCompany = TESTDATA_DIR "/export/company.json";
constexpr const char* kHistories[] = {"transa.fle", "vchecksa.fle", "tchecksa.fle"};
// The index whose record holds the date, and the date's field, per file.
constexpr int kDateField[] = {6, 2, 3};

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome archive(std::vector<std::string> args) {
  std::ostringstream out, err;
  Outcome o;
  o.status = runArchive(args, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

using Key = std::tuple<int, std::string, std::int32_t>;

// Every entry of a keyed file by index, key and record id, through `env`
// (the operating system's by default); none when the file is not there.
std::map<Key, std::string> entriesOf(const std::string& path, kf::Env* env = kf::Env::posix()) {
  std::map<Key, std::string> out;
  std::unique_ptr<kf::File> exists;
  if (env->openFile(path, kf::OpenMode::kExisting, &exists) != 0) return out;
  exists.reset();
  kf::KeyedFile file(env);
  EXPECT_EQ(file.open(path), kf::kOk) << path;
  std::string buffer(kf::kMaxDataLength, '\0');
  for (int index = 1; index <= kf::kMaxIndex; ++index) {
    kf::Status s = file.first(index, buffer.data(), kf::kMaxDataLength);
    for (; s == kf::kOk; s = file.next(index, buffer.data(), kf::kMaxDataLength)) {
      out[{index, file.currentKey(), file.currentRecordId()}] =
          buffer.substr(0, static_cast<std::size_t>(file.bytesRead()));
    }
    EXPECT_EQ(s, kf::kNotFound) << path;
  }
  return out;
}

void expectSound(const std::string& path) {
  const kf::VerifyReport report = kf::verifyFile(path);
  EXPECT_TRUE(report.readable) << path;
  for (const kf::Problem& p : report.problems) ADD_FAILURE() << path << " node " << p.node << ": " << p.text;
}

// The documents of 2025 and 2026: a check paid to a vendor every month,
// with two lines, and a tenant receipt every month.
void postTwoYears(const std::string& books) {
  Poster poster(books);
  int number = 1000;
  for (const char* year : {"25", "26"}) {
    for (int month = 1; month <= 12; ++month) {
      char date[8];
      std::snprintf(date, sizeof date, "%02d15%s", month, year);
      poster.postCheck({date,
                        std::to_string(++number),
                        "O'HARA PLUMBING",
                        "PLUMB",
                        {{"5020", "120.00", "REPAIR", "MAPLE"}, {"5030", "30.00", "POWER", "CEDAR"}}},
                       Poster::Mode::kCash);
      poster.postReceipt({date, "MAPLE", "SMITH, JOHN", std::to_string(++number), "600.00",
                          {{"4010", "600.00", "", ""}}, 1});
    }
  }
}

class Archive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream out, err;
    ASSERT_EQ(runInit({books(), "--from", kCompany}, out, err), 0) << err.str();
    postTwoYears(books());
    for (const char* name : kHistories) before_[name] = entriesOf(file(name));
  }

  std::string books() const { return dir_.file("books"); }
  std::string file(const std::string& name) const { return dir_.file("books/" + name); }
  std::string archived(const std::string& name) const { return archiveFilePath(file(name)); }

  // Each document of each history file whole in the file or its archive:
  // the archive holds exactly the records dated before `day` and the
  // entries of the other indexes that carry their record ids.
  void expectSplitAt(const std::string& day) {
    for (std::size_t f = 0; f < std::size(kHistories); ++f) {
      const std::string name = kHistories[f];
      SCOPED_TRACE(name);
      std::map<Key, std::string> live = entriesOf(file(name));
      std::map<Key, std::string> old = entriesOf(archived(name));
      std::set<std::int32_t> oldIds;
      for (const auto& [key, data] : before_[name]) {
        if (std::get<0>(key) != 1) continue;
        const std::string date = suitetest::fieldsOf(data).at(static_cast<std::size_t>(kDateField[f] - 1));
        if (compareDates(date, day) < 0) oldIds.insert(std::get<2>(key));
      }
      ASSERT_FALSE(oldIds.empty());
      for (const auto& [key, data] : before_[name]) {
        const bool isOld = oldIds.contains(std::get<2>(key));
        const std::map<Key, std::string>& in = isOld ? old : live;
        const std::map<Key, std::string>& notIn = isOld ? live : old;
        auto found = in.find(key);
        EXPECT_TRUE(found != in.end() && found->second == data)
            << "index " << std::get<0>(key) << " id " << std::get<2>(key);
        EXPECT_FALSE(notIn.contains(key)) << "index " << std::get<0>(key) << " id " << std::get<2>(key);
      }
      EXPECT_EQ(live.size() + old.size(), before_[name].size());
      expectSound(file(name));
      expectSound(archived(name));
    }
  }

  suitetest::TempDir dir_;
  std::map<std::string, std::map<Key, std::string>> before_;
};

TEST_F(Archive, MovesWholeDocumentsDatedBeforeTheDayAndARunAgainMovesNothing) {
  // Nothing dated before the first posting: no archive is made.
  const Outcome none = archive({books(), "--before", "010125"});
  ASSERT_EQ(none.status, kArchived) << none.err;
  EXPECT_NE(none.out.find(file("transa.fle") + ": no transactions dated before 01/01/25, 144 left\n"),
            std::string::npos)
      << none.out;
  for (const char* name : kHistories) EXPECT_FALSE(fileExists(archived(name))) << name;

  const Outcome o = archive({books(), "--before", "070125"});
  ASSERT_EQ(o.status, kArchived) << o.err;
  EXPECT_EQ(o.err, "");
  // Six months of checks (two lines: four transactions each) and receipts
  // (two transactions each).
  EXPECT_NE(o.out.find(file("transa.fle") + ": 36 transactions dated before 07/01/25 moved to " +
                       archived("transa.fle") + ", 108 left\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find(file("vchecksa.fle") + ": 6 vendor checks"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(file("tchecksa.fle") + ": 6 tenant checks"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(file("transa.fle") + ": compacted from "), std::string::npos) << o.out;
  ASSERT_NO_FATAL_FAILURE(expectSplitAt("070125"));

  const Outcome again = archive({books(), "--before", "070125"});
  EXPECT_EQ(again.status, kArchived) << again.err;
  EXPECT_NE(again.out.find(file("transa.fle") + ": no transactions dated before 07/01/25, 108 left\n" +
                           "suite archive: " + file("transa.fle") + ": compacted from "),
            std::string::npos)
      << again.out;
  ASSERT_NO_FATAL_FAILURE(expectSplitAt("070125"));

  // A later day moves more into the same archives.
  ASSERT_EQ(archive({books(), "--group", "a", "--before", "010126"}).status, kArchived);
  ASSERT_NO_FATAL_FAILURE(expectSplitAt("010126"));

  // fle reads an archive as any keyed file.
  std::ostringstream out, err;
  const char* dump[] = {"fle", "dump", "--json", nullptr};
  const std::string path = archived("vchecksa.fle");
  dump[3] = path.c_str();
  EXPECT_EQ(fle::fleMain(4, dump, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("\"key\": \"PLUMB250115\""), std::string::npos) << out.str();
}

TEST_F(Archive, RefusesAWrongCommandLineAndAFileInUse) {
  EXPECT_EQ(archive({books()}).status, kWrongArchiveCommand);
  EXPECT_EQ(archive({books(), "--before", "133125"}).status, kWrongArchiveCommand);
  EXPECT_EQ(archive({"--before", "010126"}).status, kWrongArchiveCommand);
  const Outcome noGroup = archive({books(), "--before", "010126", "--group", "q"});
  EXPECT_EQ(noGroup.status, kNotArchived);
  EXPECT_NE(noGroup.err.find("group q is not in"), std::string::npos) << noGroup.err;

  Outcome inUse;
  {
    kf::testing::HeldByAnotherProcess elsewhere(file("vchecksa.fle"));
    ASSERT_TRUE(elsewhere.held());
    inUse = archive({books(), "--before", "010126"});
  }
  EXPECT_EQ(inUse.status, kNotArchived);
  EXPECT_NE(inUse.err.find("status -31 (file in use by another program)"), std::string::npos)
      << inUse.err;
  EXPECT_EQ(entriesOf(file("vchecksa.fle")), before_["vchecksa.fle"]);
  // Run again once the program has ended, it finishes the work.
  ASSERT_EQ(archive({books(), "--before", "010126"}).status, kArchived);
  ASSERT_NO_FATAL_FAILURE(expectSplitAt("010126"));
}

// The data set on the simulated disk at /d, with the steps small, so a run
// makes several of them.
class ArchiveCrash : public Archive {
 protected:
  std::unique_ptr<kf::FaultEnv> simulatedBooks() {
    auto env = std::make_unique<kf::FaultEnv>();
    for (const std::string& name : suitetest::listFiles(books())) {
      env->setContents("/d/" + name, suitetest::readFile(file(name)));
    }
    return env;
  }

  // Each document whole in one file or the other, on the simulated disk.
  void expectWholeOnDisk(kf::FaultEnv* env) {
    for (const char* name : kHistories) {
      SCOPED_TRACE(name);
      std::map<Key, std::string> seen;
      const std::string live = std::string("/d/") + name;
      for (const std::string& path : {live, archiveFilePath(live)}) {
        for (const auto& [key, data] : entriesOf(path, env)) {
          EXPECT_TRUE(seen.emplace(key, data).second) << "in both files: id " << std::get<2>(key);
        }
      }
      kf::closeAllFiles();
      EXPECT_EQ(seen, before_[name]);
    }
  }

  // No posted document (the transactions of one check or receipt, which
  // share their source and number) lies partly in the transaction file and
  // partly in its archive.
  void expectDocumentsWholeOnDisk(kf::FaultEnv* env) {
    auto documents = [env](const std::string& path) {
      std::set<std::string> found;
      for (const auto& [key, data] : entriesOf(path, env)) {
        if (std::get<0>(key) != 1) continue;
        const std::vector<std::string> fields = suitetest::fieldsOf(data);
        found.insert(fields.at(1) + fields.at(7));
      }
      kf::closeAllFiles();
      return found;
    };
    const std::set<std::string> live = documents("/d/transa.fle");
    for (const std::string& document : documents(archiveFilePath("/d/transa.fle"))) {
      EXPECT_FALSE(live.contains(document)) << "split between the files: " << document;
    }
  }

  // The nodes the transaction file and its archive take.
  static std::pair<int, int> transactionNodes(kf::FaultEnv* env) {
    std::pair<int, int> nodes;
    for (auto [path, count] : {std::pair{std::string("/d/transa.fle"), &nodes.first},
                               std::pair{archiveFilePath("/d/transa.fle"), &nodes.second}}) {
      kf::KeyedFile f(env);
      EXPECT_EQ(f.open(path), kf::kOk) << path;
      *count = f.nodeCount();
      EXPECT_EQ(f.close(), kf::kOk);
    }
    return nodes;
  }

  // A run on the simulated disk that nothing stops: the I/Os it takes and
  // the nodes of the transaction file and its archive afterwards.
  void runWhole(long* ios, std::pair<int, int>* nodes) {
    auto env = simulatedBooks();
    kf::ScopedDefaultEnv use(env.get());
    const long start = env->ioCount();
    const Outcome whole = archive({"/d", "--before", "070125"});
    ASSERT_EQ(whole.status, kArchived) << whole.err;
    *ios = env->ioCount() - start;
    kf::closeAllFiles();
    *nodes = transactionNodes(env.get());
    kf::dropAllFiles(env.get());
  }

  // After a run that was stopped: every record and every document whole in
  // one file or the other; a run again finishes, its compactions included
  // (also where the stop came after the last move), to what a run that
  // nothing stopped leaves.
  void expectARunAgainFinishes(kf::FaultEnv* env, std::pair<int, int> compacted) {
    ASSERT_NO_FATAL_FAILURE(expectWholeOnDisk(env));
    ASSERT_NO_FATAL_FAILURE(expectDocumentsWholeOnDisk(env));
    const Outcome again = archive({"/d", "--before", "070125"});
    EXPECT_EQ(again.status, kArchived) << again.err;
    kf::closeAllFiles();
    ASSERT_NO_FATAL_FAILURE(expectWholeOnDisk(env));
    EXPECT_EQ(transactionNodes(env), compacted);
  }

  void SetUp() override {
    Archive::SetUp();
    setDocumentsPerStep(4);
  }
  void TearDown() override { setDocumentsPerStep(kDocumentsPerStep); }
};

TEST_F(ArchiveCrash, APowerCutAtEveryIoLeavesEachDocumentWholeAndARunAgainFinishes) {
  long total = 0;
  std::pair<int, int> compacted;
  ASSERT_NO_FATAL_FAILURE(runWhole(&total, &compacted));
  ASSERT_GT(total, 10);
  for (long n = 1; n <= total + 1; n += 1) {
    SCOPED_TRACE("I/O " + std::to_string(n));
    auto env = simulatedBooks();
    {
      kf::ScopedDefaultEnv use(env.get());
      env->cutPowerAt(n);
      (void)archive({"/d", "--before", "070125"});
      kf::dropAllFiles(env.get());
    }
    env = env->afterPowerLoss(n % 2 == 0 ? kf::FaultEnv::PowerLoss::kDropUnflushed
                                         : kf::FaultEnv::PowerLoss::kTear,
                              static_cast<std::uint32_t>(n));
    {
      kf::ScopedDefaultEnv use(env.get());
      ASSERT_NO_FATAL_FAILURE(expectARunAgainFinishes(env.get(), compacted));
      EXPECT_EQ(entriesOf("/d/vchecksa-archive.fle", env.get()).size(), 12u) << "six checks";
      kf::closeAllFiles();
      kf::dropAllFiles(env.get());
    }
    if (HasFailure()) return;
  }
}

// A disk that fills up at any I/O of a run: the run says what was kept
// and that it is to be run again, every document stays whole, and the run
// again, with room, finishes the moves and the compactions.
TEST_F(ArchiveCrash, ADiskFullAtEveryIoIsReportedAndARunAgainFinishes) {
  long total = 0;
  std::pair<int, int> compacted;
  ASSERT_NO_FATAL_FAILURE(runWhole(&total, &compacted));
  for (long n = 1; n <= total; ++n) {
    SCOPED_TRACE("I/O " + std::to_string(n));
    auto env = simulatedBooks();
    kf::ScopedDefaultEnv use(env.get());
    env->failIoAt(n, ENOSPC);
    const Outcome full = archive({"/d", "--before", "070125"});
    kf::closeAllFiles();
    if (full.status != kArchived) {
      EXPECT_EQ(full.status, kNotArchived);
      EXPECT_NE(full.err.find("run suite archive again"), std::string::npos) << full.err;
    }
    ASSERT_NO_FATAL_FAILURE(expectARunAgainFinishes(env.get(), compacted));
    kf::dropAllFiles(env.get());
    if (HasFailure()) return;
  }
}

}  // namespace
