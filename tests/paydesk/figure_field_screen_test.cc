// Figures as wide as their fields on paydesk's check entry screen: the cash
// in bank stands in the columns from 65 to the screen's edge however large
// it is. One that fits only without its "$" is shown without it, one too
// wide for the field is a field of asterisks, and nothing runs onto the
// next row.
#include <string>
#include <string_view>
#include <vector>

#include "tests/paydesk/entry_session.h"

namespace entrytest {
namespace {

constexpr std::string_view kPrintQuestion = "Is this check to be printed by the system? (Y/N):";
constexpr std::string_view kTypePrompt = "Enter <Return> for One time check or 'P' for Permanent check:";
constexpr std::string_view kDuePrompt = "Enter due date or <Return> for today:";
constexpr std::string_view kVendorPrompt = "Enter Vendor ID or <Return> if not in system:";
constexpr std::string_view kAccountPrompt = "Enter Account # or <Return> if done:";
constexpr std::string_view kMoreQuestion = "Enter 'Y' to add more or <Return> to end:";
constexpr std::string_view kLineHeader =
    "    Account#  Account Name              Amount  Description           Property";

constexpr int kCashRow = 7;
constexpr int kCashColumn = 65;
constexpr int kPaymentsRow = 4;
constexpr int kPaymentsColumn = 54;

// Checks to be posted, one per amount, each to its own payee: every one
// counts against the cash in bank of 5,000.00.
std::vector<SeedCheck> checksToPost(const std::vector<std::string>& amounts) {
  std::vector<SeedCheck> checks;
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    const std::string payee = "PAYEE " + std::to_string(100 + i);
    checks.push_back({{{2, "O"}, {3, amounts[i]}, {4, "031426"}, {5, "031426"}, {6, "Y"},
                       {7, "Y"}, {9, payee}, {13, "040126"}},
                      {line("5010", amounts[i], "Wide", "OAKS")}});
  }
  return checks;
}

struct CashCase {
  const char* name;
  std::vector<std::string> checkAmounts;
  std::string shown;  // columns 65 to 79
};

void PrintTo(const CashCase& c, std::ostream* out) { *out << c.name; }

class CashInBankField : public EntrySessionTest, public ::testing::WithParamInterface<CashCase> {
 protected:
  // The rows the wide figure could touch: its own, whole, and the next,
  // which holds `nextRow`.
  void expectCashRow(const std::string& shown, std::string_view nextRow) {
    std::string row7(80, ' ');
    row7.replace(0, 14, "Check Cleared:");
    row7.replace(52, 12, "Cash in Bank");
    row7.replace(kCashColumn, shown.size(), shown);
    const screentest::Screen s = session_.screen();
    EXPECT_EQ(s.rows[kCashRow], row7) << s.text();
    EXPECT_EQ(s.trimmedRow(kCashRow + 1), nextRow) << s.text();
  }
};

TEST_P(CashInBankField, StaysWithinTheScreen) {
  const CashCase& c = GetParam();
  makeData();
  seed(checksToPost(c.checkAmounts));
  start();
  step("A", kPrintQuestion);
  expectCashRow(c.shown, "");

  // A check to a vendor whose payments to date fill their field as well,
  // with no lines: nothing to add, and the figures stay as they are.
  step("Y", kTypePrompt);
  answer("", kDuePrompt);
  answer("", kVendorPrompt);
  answer("AB12", kAccountPrompt);
  expectAt(kPaymentsRow, kPaymentsColumn, "$21,474,836.47");
  expectCashRow(c.shown, kLineHeader);
  step(kReturn, kMoreQuestion);
  step(kReturn, kMenuPrompt);
  leave();
}

INSTANTIATE_TEST_SUITE_P(
    WideFigures, CashInBankField,
    ::testing::Values(
        CashCase{"FitsWithItsDollarSign", {"21000000.00", "479836.47"}, "-$21,474,836.47"},
        CashCase{"FitsOnlyWithoutItsDollarSign",
                 {"21000000.00", "21000000.00", "21000000.00", "21000000.00", "21000000.00",
                  "21000000.00", "21000000.00", "16247594.83"},
                 "-163,242,594.83"},
        CashCase{"TooWideForItsField", std::vector<std::string>(50, "21000000.00"),
                 std::string(15, '*')}),
    [](const ::testing::TestParamInfo<CashCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace entrytest
