// A file that cannot be read is no file without the entry looked for: at
// each lookup and each walk of paydesk that once took a failed read for
// "not there" or for the end of the file (the account settings, the
// property lookups and list, the owner browse, the check-number counter,
// cash in bank, cash on books, the management fee's property list, the
// change and delete browse, the positive-pay register, the check form's
// setting), a damaged or unreadable file ends the run through the fatal
// report with the step's words and the file's cause below it, and no "not
// found" message is shown.
// So does a property reserve more than an amount holds.
//
// Each case runs in a death test's own process on a simulated disk; the
// screen goes to a file that the test reads afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "checkwrite/management_fee.h"
#include "checkwrite/owner_check.h"
#include "checkwrite/positive_pay_run.h"
#include "checkwrite/print_checks.h"
#include "checkwrite/computed_check_steps.h"
#include "disburse/change_delete.h"
#include "disburse/check_number.h"
#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "disburse/reconciliation.h"
#include "disburse/run_state.h"
#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "platform/piped_keys.h"
#include "posting/posting_keys.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/property_select.h"
#include "startup/run_end.h"
#include "tests/harness/damaged_file.h"
#include "tests/harness/temp_dir.h"

namespace {

using kf::kOk;

constexpr char kDrive[] = "/books";
constexpr char kToday[] = "031526";
constexpr int kPaydeskExit = 0;
constexpr int kChecks = 30;  // enough for index 1 of the checks file to fill several leaves

// Assets start with 1, liabilities 2, equity 3, income 4, expenses 5 to 7.
const std::string kDefinition = packTexts({"1", "1", "2", "2", "3", "3", "4", "4", "5", "7", "4"});

std::string pathOf(std::string_view baseName) {
  return kf::dataFilePath(kDrive, baseName, 'a');
}

void addTo(kf::KeyedFile& file, int index, std::string_view key, const std::string& data,
           std::int32_t id = 0) {
  ASSERT_EQ(file.add(index, key, id, data.data(), static_cast<int>(data.size())), kOk) << key;
}

// How a case spoils its file.
enum class Spoil {
  kDamaged,       // the root node's level broken: every find is refused (-30)
  kBadDescents,   // the root's children but the first broken: walks from the
                  // first leaf read, finds beyond it are refused (-30)
  kUnreadable,    // the disk refuses to read its nodes (-7)
  kHugeReserve,   // the property file reads, but P01's reserve is more than
                  // an amount holds (-50)
};

// The disk with its reads of one file's nodes refused, as a failing disk
// refuses them: the header still reads, so the file opens.
class UnreadableNodes : public kf::EnvWrapper {
 public:
  UnreadableNodes(kf::Env* disk, std::string path) : EnvWrapper(disk), path_(std::move(path)) {}
  int openFile(const std::string& path, kf::OpenMode mode, std::unique_ptr<kf::File>* out) override {
    const int err = target()->openFile(path, mode, out);
    if (err == 0 && path == path_) *out = std::make_unique<Refusing>(std::move(*out));
    return err;
  }

 private:
  class Refusing : public kf::FileWrapper {
   public:
    using FileWrapper::FileWrapper;
    int readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t* got) override {
      if (offset >= static_cast<std::uint64_t>(kf::kBlockSize)) return EIO;
      return FileWrapper::readAt(offset, buf, n, got);
    }
  };
  std::string path_;
};

struct Case {
  const char* name;
  const char* file;  // the base name of the file spoilt
  Spoil spoil;
  const char* keys;  // typed before the report's Return
  std::function<void()> call;
  const char* report;  // the message line
  const char* cause;   // the line below it
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The data set of paydesk on the simulated disk: the property file, the
// ledger with the settings, thirty checks with the counter and an issue
// register entry, an owner of P01, the system file with positive pay in
// use; the program's handles opened on it once the case has spoilt its
// file.
class UnreadableFileTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    gChain.currentDate = kToday;
    gChain.currentProperty = "P01";
    gChain.groupLetter = 'a';
    gChain.dataDrive = kDrive;
    gProgram = ProgramIdentity{"Velmark", kPaydeskExit};
    kf::ScopedDefaultEnv onDisk(&disk_);
    makeFiles();
  }
  void TearDown() override {
    closeModuleFiles();
    gPropertyFile.close();
    gSystemFile.close();
    kf::closeAllFiles();
  }

  void makeFiles() {
    kf::KeyedFile system, property, ledger, checks, owners, vendors;
    ASSERT_EQ(system.create(std::string(kDrive) + "/system.fle"), kOk);
    addTo(system, layout::system::kSettingIndex, "PPACCOUNT", std::string("000123456789") + '\0');

    ASSERT_EQ(property.create(pathOf("proprty")), kOk);
    for (const char* id : {"P01", "P02"}) {
      addTo(property, 1, id, packTexts({id, "MAPLE TOWERS", "1 MAIN ST", "", "", "", "", "", "0.00"}));
    }

    ASSERT_EQ(ledger.create(pathOf("ledger")), kOk);
    addTo(ledger, 1, "1010", packTexts({"1010", "CASH IN BANK"}));
    addTo(ledger, 1, "3010", packTexts({"3010", "OWNER WITHDRAWAL"}));
    addTo(ledger, 1, "5010", packTexts({"5010", "REPAIRS"}));
    for (const char* id : {"P01", "P02"}) {
      addTo(ledger, 2, accountKey(id, "1010"), packTexts({"900.00", "1000.00"}));
    }
    addTo(ledger, 10, "", kDefinition, 1);
    for (auto [name, account] : {std::pair{"CASH", "1010"}, std::pair{"ACTP", "2010"},
                                 std::pair{"OWNW", "3010"}}) {
      addTo(ledger, 11, name, std::string(account) + '\0');
    }

    ASSERT_EQ(checks.create(pathOf("checks")), kOk);
    for (int n = 1; n <= kChecks; ++n) {
      gFields.clear();
      gFields.set(kCheckType, "O");
      gFields.set(kCheckAmount, "10.00");
      gFields.set(kCheckEntryDate, "031026");
      gFields.set(kCheckLastUpdate, "031026");
      gFields.set(kCheckPrintStatus, "Y");
      gFields.set(kCheckPostStatus, "Y");
      gFields.set(kCheckVendorId, "V" + std::to_string(100 + n));
      gFields.set(kCheckDueDate, "033126");
      gLines = LineTable{};
      gLines.line[1] = {"5010", "", "10.00", "INVOICE " + std::to_string(n), "P01"};
      gLines.count = 1;
      ASSERT_FALSE(tryAddCheckRecord(checks, 1));
    }
    addTo(checks, kCheckControlIndex, "NEXT", std::string("1500") + '\0');
    addTo(checks, 5, "0000001499I", packTexts({"I", "1499", "031026", "10.00", "ACME", "", ""}), 1);

    ASSERT_EQ(owners.create(pathOf("owner")), kOk);
    addTo(owners, layout::owner::kIndex,
          padKeyText("P01", layout::property::kIdWidth) + tenantNameKey("SMITH, JOHN"),
          packTexts({"SMITH, JOHN", "2 OAK ST", "", "SPRINGFIELD, IL", "62701", "", "", "50"}));
    ASSERT_EQ(vendors.create(pathOf("vendor")), kOk);
    for (const char* name : {"trans", "vchecks"}) {
      kf::KeyedFile other;
      ASSERT_EQ(other.create(pathOf(name)), kOk);
    }
  }

  // Spoils the file, then opens the program's handles through `env` (the
  // simulated disk, or the disk that refuses the file's reads).
  void spoilAndOpen(const Case& c, std::unique_ptr<kf::Env>* env) {
    const std::string path = pathOf(c.file);
    if (c.spoil == Spoil::kUnreadable) {
      *env = std::make_unique<UnreadableNodes>(&disk_, path);
    } else if (c.spoil == Spoil::kHugeReserve) {
      kf::KeyedFile properties(&disk_);
      ASSERT_EQ(properties.open(path), kOk);
      const std::string record = packTexts(
          {"P01", "MAPLE TOWERS", "1 MAIN ST", "", "", "", "", "", "99999999999999999.00"});
      ASSERT_EQ(properties.replace(1, "P01", 0, record.data(), static_cast<int>(record.size())), kOk);
    } else {
      std::string bytes;
      ASSERT_TRUE(disk_.contents(path, &bytes)) << path;
      ASSERT_TRUE(c.spoil == Spoil::kDamaged ? damage::rootLevel(&bytes)
                                             : damage::descentsPastTheFirstLeaf(&bytes))
          << path;
      disk_.setContents(path, bytes);
    }
    kf::ScopedDefaultEnv onDisk(*env ? env->get() : &disk_);
    ASSERT_EQ(gSystemFile.open(std::string(kDrive) + "/system.fle"), kOk);
    ASSERT_EQ(gPropertyFile.open(pathOf("proprty")), kOk);
    ASSERT_EQ(openModuleFiles(), 0);
    gCashAccount = "1010";
    gPayablesAccount = "2010";
  }

  // The death test's own process: the keys and a Return for the report's
  // pause, the screen into the scratch file, the disk in place.
  void runToTheEnd(const Case& c, kf::Env* env) {
    platform::feedKeysFromPipe(std::string(c.keys) + "\r");
    const int fd = ::open(screenPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::_Exit(97);
    static std::unique_ptr<platform::FdSink> toFile;
    toFile = std::make_unique<platform::FdSink>(fd);
    platform::setOutputSink(toFile.get());
    kf::ScopedDefaultEnv onDisk(env != nullptr ? env : &disk_);
    c.call();
    std::_Exit(98);  // the call returned: no fatal end
  }

  std::string screenPath() const { return scratch_.file("screen.txt"); }
  std::string screen() const { return scratch_.read("screen.txt"); }

  kf::FaultEnv disk_;
  screentest::TempDir scratch_;
};

TEST_P(UnreadableFileTest, EndsTheRunThroughTheFatalReport) {
  const Case& c = GetParam();
  std::unique_ptr<kf::Env> env;
  ASSERT_NO_FATAL_FAILURE(spoilAndOpen(c, &env));
  EXPECT_EXIT(runToTheEnd(c, env.get()), testing::ExitedWithCode(kPaydeskExit), "");
  const std::string shown = screen();
  EXPECT_NE(shown.find(c.report), std::string::npos) << c.report << "\n" << shown;
  EXPECT_NE(shown.find("Please copy error message and call Velmark immediately!!"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find(c.cause), std::string::npos) << c.cause << "\n" << shown;
  for (const char* notThere :
       {"not set", "not in ", "No more records", "not found", "Must set check type"}) {
    EXPECT_EQ(shown.find(notThere), std::string::npos) << notThere << "\n" << shown;
  }
}

const Case kCases[] = {
    {"AccountSettings", "ledger", Spoil::kDamaged, "", [] { (void)readAccountSettings(); },
     "Error in locating account setting. Setting = CASH. Error = -30",
     ">> ledgera.fle is damaged: run fle check on it"},
    {"PropertyAsked", "proprty", Spoil::kDamaged, "P02\r",
     [] {
       std::string id;
       (void)askProperty("Enter Property: ", id);
     },
     "Error in locating property. Property = P02. Error = -30",
     ">> proprtya.fle is damaged: run fle check on it"},
    {"PropertyOfASpecialCheck", "proprty", Spoil::kDamaged, "",
     [] { (void)propertyRecord("P01"); }, "Error in locating property. Property = P01. Error = -30",
     ">> proprtya.fle is damaged: run fle check on it"},
    {"PropertyList", "proprty", Spoil::kDamaged, "", [] { (void)showPropertyListPage(true); },
     "Error in locating property. Property = . Error = -30",
     ">> proprtya.fle is damaged: run fle check on it"},
    {"OwnerBrowse", "owner", Spoil::kDamaged, "SMITH\r", [] { (void)ownerWithdrawalCheck(); },
     "Error in locating owner. Property = P01. Error = -30",
     ">> ownera.fle is damaged: run fle check on it"},
    // The owner's share is offered of the cash above the reserve, which is
    // never guessed from its first digits.
    {"ReserveOfTheOwnersProperty", "proprty", Spoil::kHugeReserve, "SMITH\rS",
     [] { (void)ownerWithdrawalCheck(); },
     "Error in reading reserve amount. Property = P01. Error = -50",
     ">> Reserve of P01: 99999999999999999.00 is more than an amount holds"},
    {"CheckNumberCounter", "checks", Spoil::kDamaged, "", [] { loadNextCheckNumber(); },
     "Error in locating next check number. Error = -30",
     ">> checksa.fle is damaged: run fle check on it"},
    {"CashInBank", "checks", Spoil::kDamaged, "", [] { (void)cashInBank(); },
     "Error in locating disbursement. Error = -30", ">> checksa.fle is damaged: run fle check on it"},
    {"CashInBankOfAnUnreadableFile", "checks", Spoil::kUnreadable, "", [] { (void)cashInBank(); },
     "Error in locating disbursement. Error = -7", ">> checksa.fle could not be read"},
    {"CashOnBooks", "proprty", Spoil::kDamaged, "", [] { (void)cashOnBooks(); },
     "Error in locating property. Error = -30", ">> proprtya.fle is damaged: run fle check on it"},
    {"ManagementFeeProperties", "proprty", Spoil::kUnreadable, "",
     [] { (void)firstPropertyIds(); }, "Error in locating property. Error = -7",
     ">> proprtya.fle could not be read"},
    // Cash in bank walks the checks from the first leaf, which still reads;
    // the search for the last payee goes down the tree and meets the damage.
    {"ChangeAndDeleteBrowse", "checks", Spoil::kBadDescents, "V130\r\r",
     [] { (void)changeAndDeleteChecks(); }, "Error in locating disbursement. Error = -30",
     ">> checksa.fle is damaged: run fle check on it"},
    {"PositivePayRegister", "checks", Spoil::kDamaged, "", [] { reportToBankAfterPrinting(); },
     "Error in locating issue record. Error = -30",
     ">> checksa.fle is damaged: run fle check on it"},
    // The check form is not "not set" when the system file cannot be read.
    {"CheckTypeSetting", "system", Spoil::kDamaged, "", [] { printChecks(); },
     "Error in locating system setting. Setting = CHECKTYPE. Error = -30",
     ">> system.fle is damaged: run fle check on it"},
};

INSTANTIATE_TEST_SUITE_P(EveryLookupAndWalk, UnreadableFileTest, testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A module file refused for a commit log left beside it that does not fit
// it keeps its message, and the line below says which file does not fit
// which log, and what to do.
TEST(ModuleFiles, ACommitLogThatDoesNotFitTheFileIsSaidBelowTheMessage) {
  const std::string path = pathOf("checks");
  std::unique_ptr<kf::FaultEnv> disk = damage::unfittingCommitLog(path);
  ASSERT_NE(disk, nullptr);
  std::string why;
  {
    kf::KeyedFile probe(disk.get());
    ASSERT_EQ(probe.open(path), kf::kLogConflict);
    why = probe.whyRefused();
  }
  gChain.groupLetter = 'a';
  gChain.dataDrive = kDrive;
  platform::feedKeysFromPipe("\r");
  platform::RecordingSink screen;
  platform::setOutputSink(&screen);
  {
    kf::ScopedDefaultEnv onDisk(disk.get());
    EXPECT_EQ(openModuleFiles(), -1);
  }
  platform::setOutputSink(nullptr);
  EXPECT_NE(screen.bytes().find(" >> Disbursement file not found. Cannot continue! "),
            std::string::npos)
      << screen.bytes();
  // "commit log /books/.kf-....wal is kept: ...": the line names the log
  // by its name alone.
  const std::string logPath = why.substr(0, why.find(" is kept")).substr(std::strlen("commit log "));
  EXPECT_NE(screen.bytes().find(">> checksa.fle does not fit commit log " + kf::baseOf(logPath) +
                                ": run fle check"),
            std::string::npos)
      << why << "\n" << screen.bytes();
  closeModuleFiles();
  kf::closeAllFiles();
  kf::dropAllFiles(disk.get());
}

}  // namespace
