// Why a file did not open, as the line below the message says it: what the
// system refused the file with, told apart from a file that is not there.
#include "startup/fault_cause.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/pager.h"
#include "tests/harness/damaged_file.h"

namespace {

// A disk on which opening any existing file is refused with one error, as
// a file without write permission or on a read-only disk is.
class RefusingEnv : public kf::FaultEnv {
 public:
  explicit RefusingEnv(int err) : err_(err) {}
  int openFile(const std::string& path, kf::OpenMode mode,
               std::unique_ptr<kf::File>* out) override {
    if (mode == kf::OpenMode::kExisting) return err_;
    return kf::FaultEnv::openFile(path, mode, out);
  }

 private:
  int err_;
};

TEST(OpenFailureCause, NamesWhatTheSystemRefused) {
  struct Case {
    int err;
    const char* cause;
  } cases[] = {
      {EACCES, ">> checksa.fle: no permission to change it"},
      {EPERM, ">> checksa.fle: no permission to change it"},
      {EROFS, ">> checksa.fle is on a disk that cannot be written"},
      {EIO, ">> checksa.fle cannot be opened: input/output error"},
      {ENOENT, ""},  // not there: the message already says so
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    RefusingEnv disk(c.err);
    kf::ScopedDefaultEnv onDisk(&disk);
    disk.setContents("/books/checksa.fle", std::string(4096, '\0'));
    kf::KeyedFile file;
    const kf::Status s = file.open("/books/checksa.fle");
    ASSERT_EQ(s, kf::kCannotOpen);
    EXPECT_EQ(openFailureCause(s, "/books/checksa.fle"), c.cause);
  }
}

TEST(OpenFailureCause, InUseAndDamagedFromTheStatus) {
  EXPECT_EQ(openFailureCause(kf::kInUse, "books/vendora.fle"),
            ">> vendora.fle is in use by another program");
  for (kf::Status s : {kf::kBadSignature, kf::kShortRead, kf::kDamaged}) {
    EXPECT_EQ(openFailureCause(s, "books/vendora.fle"),
              ">> vendora.fle is damaged: run fle check on it")
        << s;
  }
}

// The name of the one commit log in `dir` of the disk.
std::string logIn(kf::FaultEnv* disk, const std::string& dir) {
  std::vector<std::string> names;
  disk->listDir(dir, &names);
  for (const std::string& name : names) {
    if (name.ends_with(".wal")) return name;
  }
  return "";
}

// A commit log left by a run that was cut off, beside a file that another
// program has changed since (or a log of another format): the file is
// refused, and the line below the message says in its 79 columns which
// file does not fit which log and what to do, however long the paths are;
// fle check on the file prints the whole account.
TEST(OpenFailureCause, ACommitLogThatDoesNotFitTheFileIsNamedInOneLine) {
  const std::string deep = "/srv/books/property-management-of-the-north-side/company-2026/";
  struct Case {
    const char* name;
    std::string path;
    bool otherFormat;
    std::string cause;  // LOG for the log's name
  } cases[] = {
      {"a data file far down", deep + "checksa.fle", false,
       ">> checksa.fle does not fit commit log LOG: run fle check"},
      {"a name leaving no room for the log's", deep + "checks-of-the-north.fle", false,
       ">> checks-of-the-north.fle does not fit a kept commit log: run fle check on it"},
      {"a log of another format", deep + "checksa.fle", true,
       ">> Commit log LOG is of another format: run fle check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<kf::FaultEnv> disk = damage::unfittingCommitLog(c.path);
    ASSERT_NE(disk, nullptr);
    const std::string log = logIn(disk.get(), kf::dirOf(c.path));
    ASSERT_FALSE(log.empty());
    if (c.otherFormat) {
      ASSERT_TRUE(damage::commitLogOfAnotherFormat(disk.get(), kf::dirOf(c.path) + "/" + log));
    }
    kf::ScopedDefaultEnv onDisk(disk.get());
    kf::KeyedFile file;
    const kf::Status s = file.open(c.path);
    ASSERT_EQ(s, kf::kLogConflict);
    std::string cause = c.cause;
    if (const std::size_t at = cause.find("LOG"); at != std::string::npos) cause.replace(at, 3, log);
    EXPECT_EQ(openFailureCause(s, c.path), cause);
    EXPECT_LE(cause.size(), 79u);
    // The full account, with the paths, stays with the file.
    EXPECT_NE(file.whyRefused().find(kf::dirOf(c.path) + "/" + log), std::string::npos)
        << file.whyRefused();
    kf::closeAllFiles();
    kf::dropAllFiles(disk.get());
  }
}

TEST(FaultCause, TheDetailBeginsTheLineInUpperCase) {
  FileFault fault{"finding account record to post to", "Account", "0100", 2, "ledgera.fle",
                  "check 2001: property P02 has no account 0100"};
  EXPECT_EQ(faultCause(fault), ">> Check 2001: property P02 has no account 0100");
  fault.detail.clear();
  EXPECT_EQ(faultCause(fault), "") << "a missing entry says no more than the report";
}

}  // namespace
