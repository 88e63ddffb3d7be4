// The system file's settings: a setting that is not there is not set, and
// a system file that cannot be read is a fault that names the setting,
// never taken for one without it: the check form, the PDF placement and
// the positive-pay layout alike.
#include "records/system_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "keyedfile/env.h"
#include "keyedfile/fault_env.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/pager.h"
#include "records/positive_pay_settings.h"
#include "tests/harness/damaged_file.h"

namespace {

constexpr char kPath[] = "/s/system.fle";

class SystemSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    kf::KeyedFile file(&disk_);
    ASSERT_EQ(file.create(kPath), kf::kOk);
    for (const auto& [name, value] : {std::pair{"CHECKTYPE", "9020"}, std::pair{"CHECKPDF", "laser"},
                                      std::pair{"PDFLEFT", "0.25"}, std::pair{"PPACCOUNT", "42"}}) {
      const std::string data = std::string(value) + '\0';
      ASSERT_EQ(file.add(layout::system::kSettingIndex, name, 0, data.data(),
                         static_cast<int>(data.size())),
                kf::kOk);
    }
  }
  void TearDown() override {
    system_.close();
    kf::closeAllFiles();
    kf::dropAllFiles(&disk_);
  }

  void open() {
    kf::closeAllFiles();
    ASSERT_EQ(system_.open(kPath), kf::kOk);
  }

  kf::FaultEnv disk_;
  kf::KeyedFile system_{&disk_};
};

TEST_F(SystemSettingsTest, ASettingThatIsNotThereIsNotSet) {
  ASSERT_NO_FATAL_FAILURE(open());
  std::optional<std::string> value;
  EXPECT_FALSE(readSystemSetting(system_, "CHECKTYPE", 10, &value));
  EXPECT_EQ(value, "9020");
  EXPECT_FALSE(readSystemSetting(system_, "CHECKTYP", 10, &value));
  EXPECT_EQ(value, std::nullopt);
  EXPECT_FALSE(readSystemSetting(system_, "ZZZZ", 10, &value));  // past the last entry
  EXPECT_EQ(value, std::nullopt);

  PdfPlacement pdf;
  EXPECT_FALSE(readPdfPlacement(system_, &pdf));
  EXPECT_EQ(pdf.directory, "laser");
  EXPECT_EQ(pdf.left, 0.25);
  EXPECT_EQ(pdf.top, 0);  // not set
  std::string text = "before";
  EXPECT_FALSE(readSystemText(system_, "DRIVE", 20, &text));
  EXPECT_EQ(text, "");
}

TEST_F(SystemSettingsTest, ADamagedSystemFileIsAFault) {
  std::string bytes;
  ASSERT_TRUE(disk_.contents(kPath, &bytes));
  ASSERT_TRUE(damage::rootLevel(&bytes));
  disk_.setContents(kPath, bytes);
  ASSERT_NO_FATAL_FAILURE(open());
  // Each reader in turn: the fault, never "not set".
  const auto expectFault = [](const MaybeFault& fault, const char* setting) {
    ASSERT_TRUE(fault) << setting;
    EXPECT_EQ(fault->step, "locating system setting");
    EXPECT_EQ(fault->keyName, "Setting");
    EXPECT_EQ(fault->keyValue, setting);
    EXPECT_EQ(fault->status, kf::kDamaged);
    EXPECT_EQ(fault->file, "system.fle");
  };
  std::optional<std::string> value = "before";
  expectFault(readSystemSetting(system_, "CHECKTYPE", 10, &value), "CHECKTYPE");
  EXPECT_EQ(value, std::nullopt);
  std::string drive = "before";
  expectFault(readSystemText(system_, "DRIVE", 20, &drive), "DRIVE");
  EXPECT_EQ(drive, "");
  PdfPlacement pdf;
  expectFault(readPdfPlacement(system_, &pdf), "CHECKPDF");
  PositivePaySettings pay;
  std::string problem = "before";
  expectFault(readPositivePaySettings(system_, &pay, &problem), "PPACCOUNT");
  EXPECT_EQ(problem, "") << "a file that cannot be read is no setting that will not do";
}

}  // namespace
