// Why a file did not open, as the line below the message says it: what the
// system refused the file with, told apart from a file that is not there.
#include "startup/fault_cause.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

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
    EXPECT_EQ(openFailureCause(file, s, "/books/checksa.fle"), c.cause);
  }
}

TEST(OpenFailureCause, InUseAndDamagedFromTheStatus) {
  const kf::KeyedFile file;
  EXPECT_EQ(openFailureCause(file, kf::kInUse, "books/vendora.fle"),
            ">> vendora.fle is in use by another program");
  for (kf::Status s : {kf::kBadSignature, kf::kShortRead, kf::kDamaged}) {
    EXPECT_EQ(openFailureCause(file, s, "books/vendora.fle"),
              ">> vendora.fle is damaged: run fle check on it")
        << s;
  }
}

// A commit log left by a run that was cut off, beside a file that another
// program has changed since: the file is refused, and the line below the
// message is the file's own account of it, naming the log and the file.
TEST(OpenFailureCause, ACommitLogThatDoesNotFitTheFileIsNamed) {
  constexpr char kPath[] = "/books/checksa.fle";
  std::unique_ptr<kf::FaultEnv> disk = damage::unfittingCommitLog(kPath);
  ASSERT_NE(disk, nullptr);
  kf::KeyedFile file(disk.get());
  const kf::Status s = file.open(kPath);
  ASSERT_EQ(s, kf::kLogConflict);
  ASSERT_NE(file.whyRefused().find("checksa.fle"), std::string::npos) << file.whyRefused();
  EXPECT_EQ(openFailureCause(file, s, kPath), ">> " + file.whyRefused());
  kf::closeAllFiles();
  kf::dropAllFiles(disk.get());
}

TEST(FaultCause, TheDetailBeginsTheLineInUpperCase) {
  FileFault fault{"finding account record to post to", "Account", "0100", 2, "ledgera.fle",
                  "check 2001: property P02 has no account 0100"};
  EXPECT_EQ(faultCause(fault), ">> Check 2001: property P02 has no account 0100");
  fault.detail.clear();
  EXPECT_EQ(faultCause(fault), "") << "a missing entry says no more than the report";
}

}  // namespace
