// The posting operations with the fatal end of a run: on success each gives
// what the posting engine gives, and a fault ends the run through the report
// in the engine's words, with the program's exit status. The files lie on
// the simulated disk, so what a death test's process writes stays in its
// own copy; the hand-over file of the emergency end goes to a scratch
// directory.
#include "startup/fatal_posting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "platform/console_input.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "platform/piped_keys.h"
#include "posting/posting_keys.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/run_end.h"
#include "tests/harness/temp_dir.h"

namespace {

using kf::kOk;

constexpr char kToday[] = "031595";
constexpr int kCashdeskExit = 1;

// Assets start with 1, liabilities 2, equity 3, income 4, expenses 5 to 7.
const std::string kDefinition = packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "7", "4"});

class FatalPostingTest : public testing::Test {
 protected:
  void SetUp() override {
    gChain.currentDate = kToday;
    gChain.currentProperty = "OAKS";
    gProgram = ProgramIdentity{"Tarnhollow", kCashdeskExit};
  }
  void TearDown() override {
    for (kf::KeyedFile* f : {&ledger_, &trans_, &vchecks_, &tchecks_}) f->close();
    kf::closeAllFiles();
  }

  // The four files: the ledger with the definition and the cash account
  // 1010 of OAKS at 500.00 and 1500.00, and three empty files whose next
  // record id is 41.
  void makeFiles() {
    ASSERT_EQ(ledger_.create("ledger.fle"), kOk);
    ASSERT_EQ(ledger_.add(10, "", 1, kDefinition.data(), static_cast<int>(kDefinition.size())), kOk);
    const std::string cash = packTexts({"500.00", "1500.00"});
    ASSERT_EQ(ledger_.add(2, accountKey("OAKS", "1010"), 0, cash.data(), static_cast<int>(cash.size())),
              kOk);
    for (auto [file, name] : {std::pair{&trans_, "trans.fle"}, std::pair{&vchecks_, "vchecks.fle"},
                              std::pair{&tchecks_, "tchecks.fle"}}) {
      ASSERT_EQ(file->create(name), kOk);
      ASSERT_EQ(file->setNextRecordId(41), kOk);
    }
  }

  // Runs `call` as a program would end: the report's key comes from a pipe
  // holding one Return, the screen goes to the standard error (where the
  // death test reads it), the hand-over is stored in the scratch directory.
  void runToTheEnd(const std::function<void()>& call) {
    platform::feedKeysFromPipe("\r");
    static platform::FdSink toStandardError(STDERR_FILENO);
    platform::setOutputSink(&toStandardError);
    if (chdir(scratch_.path().c_str()) != 0) std::_Exit(99);
    call();
    std::_Exit(98);  // the call returned: no fatal end
  }

  kf::FaultEnv env_;
  kf::KeyedFile ledger_{&env_};
  kf::KeyedFile trans_{&env_};
  kf::KeyedFile vchecks_{&env_};
  kf::KeyedFile tchecks_{&env_};
  screentest::TempDir scratch_;
};

std::size_t entriesIn(kf::KeyedFile& file, int index) {
  std::size_t n = 0;
  for (kf::Status s = file.first(index, nullptr, 0); s == kOk; s = file.next(index, nullptr, 0)) ++n;
  return n;
}

TEST_F(FatalPostingTest, ASuccessReturnsWhatThePostingGives) {
  makeFiles();
  EXPECT_EQ(accountClass(ledger_, '1'), 'A');
  EXPECT_EQ(accountClass(ledger_, '9'), kNoClass);
  EXPECT_EQ(postToAccount(ledger_, "1010", "100.00", "OAKS", "D"), kOk);
  EXPECT_DOUBLE_EQ(accountBalance(ledger_, "1010"), 1600.00);

  // An account in no class is no fault: -1, and the run goes on.
  const std::string other = packTexts({"0.00", "0.00"});
  ASSERT_EQ(ledger_.add(2, accountKey("OAKS", "9010"), 0, other.data(), static_cast<int>(other.size())),
            kOk);
  EXPECT_EQ(postToAccount(ledger_, "9010", "100.00", "OAKS", "D"), kf::kNotFound);

  EXPECT_EQ(addTransaction(trans_, "1010", "CD", "ACME", "D", "x", kToday, "OAKS", "1234", "1.00",
                           "1.00"),
            kOk);
  EXPECT_EQ(addVendorCheck(vchecks_, "ACME", kToday, "1.00", "1234"), kOk);
  EXPECT_EQ(addTenantCheck(tchecks_, "OAKS", "SMITH, JOHN", kToday, "1.00", "77", 42), kOk);
  EXPECT_EQ(entriesIn(trans_, 1) + entriesIn(trans_, 3), 2u);
  EXPECT_EQ(entriesIn(vchecks_, 1) + entriesIn(vchecks_, 2), 2u);
  EXPECT_EQ(entriesIn(tchecks_, 1), 1u);
}

TEST_F(FatalPostingTest, AFaultEndsTheRunWithItsReport) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* report;  // a regular expression
  } cases[] = {
      {"account class",
       [this] {
         (void)ledger_.deleteEntry(10, "", 1);
         (void)accountClass(ledger_, '1');
       },
       "Error in locating ledger definition\\. Error = -1"},
      {"posting",
       [this] { (void)postToAccount(ledger_, "4000", "1.00", "OAKS", "C"); },
       "Error in finding account record to post to\\. Account = 4000\\. Error = -1"},
      {"balance", [this] { (void)accountBalance(ledger_, "3999"); },
       "Error in locating account total\\. Account = 3999\\. Error = -1"},
      // The second key of each is there already under the id the add takes.
      {"transaction",
       [this] {
         (void)trans_.add(3, transactionKey("OAKS", "1010", kToday), 41, nullptr, 0);
         (void)addTransaction(trans_, "1010", "CD", "ACME", "C", "x", kToday, "OAKS", "1234",
                              "1.00", "1.00");
       },
       "Error in adding transaction key\\. Source\\+chkno = CD\\+1234\\. Error = -1"},
      {"vendor check",
       [this] {
         (void)vchecks_.add(2, checkNumberKey("12"), 41, nullptr, 0);
         (void)addVendorCheck(vchecks_, "ACMEPLUMB", kToday, "250.00", "12");
       },
       "Error in adding vendor check key\\. Vendor\\+chkno = ACMEPLUMB\\+12\\. Error = -1"},
      {"tenant check",
       [this] {
         (void)tchecks_.add(1, tenantCheckKey("OAKS", "SMITH, JOHN", 42, kToday), 41, nullptr, 0);
         (void)addTenantCheck(tchecks_, "OAKS", "SMITH, JOHN", kToday, "5.00", "77", 42);
       },
       "Error in adding tenant check\\. Tenant\\+chkno = SMITH, JOHN\\+77\\. Error = -1"},
  };
  makeFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(runToTheEnd(c.call), testing::ExitedWithCode(kCashdeskExit),
                std::string(c.report) +
                    ".*Please copy error message and call Tarnhollow immediately!!");
  }
}

}  // namespace
