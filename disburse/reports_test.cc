// The pieces of the disbursement listing that need no terminal: the date
// arithmetic of its ranges, the totals buckets, and the walk over a range
// of an index (calendar order across the turn of the century, keys left
// behind by an earlier failure passed over).
#include "disburse/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/report.h"
#include "disburse/check_record.h"
#include "disburse/check_totals.h"
#include "disburse/module_files.h"
#include "disburse/reports_blocks.h"
#include "disburse/reports_scan.h"
#include "keyedfile/keyed_file.h"
#include "records/records.h"
#include "tests/harness/temp_dir.h"

namespace {

struct DaysCase {
  const char* date;
  int days;
  const char* expected;
};

TEST(SubtractDays, AcrossMonthYearLeapYearAndCenturyEnds) {
  const DaysCase cases[] = {
      {"122226", 0, "122226"},  {"050126", 1, "043026"},   // month end
      {"010127", 1, "123126"},                             // year end
      {"030126", 1, "022826"},                             // no leap year
      {"030124", 1, "022924"},                             // leap year
      {"030196", 1, "022996"},                             // leap year of the 1900s
      {"030100", 1, "022900"},                             // 2000 is a leap year
      {"010100", 1, "123199"},                             // century end
      {"011500", 20, "122699"}, {"031585", 61, "011385"},  // the sections of the aged list on
                                                           // 03/15/85
      {"031585", 60, "011485"}, {"031585", 30, "021385"}, {"031585", 29, "021485"},
      {"122226", 61, "102226"}, {"011050", 30, "010150"},  // before the window of two-digit years:
                                                           // its first day
  };
  for (const DaysCase& c : cases) {
    EXPECT_EQ(subtractDays(c.days, c.date), c.expected) << c.date << " - " << c.days;
  }
}

// Which bucket of each pair a check lands in, as the bucket's name.
struct BucketCase {
  const char* print;
  const char* post;
  bool payablesCountToPost;
  const char* printBucket;
  const char* postBucket;
};

std::string printBucketOf(const CheckTotals& t) {
  if (t.toPrint.count == 1) return "to print";
  if (t.notToPrint.count == 1) return "not to print";
  if (t.printed.count == 1) return "printed";
  return "none";
}

std::string postBucketOf(const CheckTotals& t) {
  if (t.toPost.count == 1) return "to post";
  if (t.notToPost.count == 1) return "not to post";
  if (t.posted.count == 1) return "posted";
  return "none";
}

TEST(CheckTotals, EachCheckLandsInOnePrintAndOnePostBucket) {
  const BucketCase cases[] = {
      {"Y", "Y", false, "to print", "to post"},
      {"N", "N", false, "not to print", "not to post"},
      {"121026", "121126", false, "printed", "posted"},
      {"121026", "A121026", false, "printed", "posted"},  // lists other than C and D
      {"Y", "A121026", true, "to print", "to post"},      // lists C and D
      {"N", "121126", true, "not to print", "posted"},
      {"", "", false, "printed", "posted"},
  };
  for (const BucketCase& c : cases) {
    CheckTotals t;
    t.add(c.print, c.post, 1250, c.payablesCountToPost);
    EXPECT_EQ(printBucketOf(t), c.printBucket) << c.print << " " << c.post;
    EXPECT_EQ(postBucketOf(t), c.postBucket) << c.print << " " << c.post;
    EXPECT_EQ(t.all.count, 1);
    EXPECT_EQ(t.all.amount, 1250);
  }
}

TEST(CheckTotals, CountsPastSixteenBits) {
  CheckTotals t;
  for (int i = 0; i < 40000; ++i) t.add("Y", "N", 100, false);
  EXPECT_EQ(t.all.count, 40000);
  EXPECT_EQ(t.notToPost.count, 40000);
  EXPECT_EQ(t.toPrint.amount, 4000000);
}

// The totals block's line of checks not to print and not to post, printed.
std::string notToPostLine(std::int32_t notToPrint, std::int32_t notToPost) {
  screentest::TempDir dir;
  CheckTotals totals;
  totals.notToPrint.count = notToPrint;
  totals.notToPost.count = notToPost;
  if (!printerHandle.open(dir.file("printed.txt"))) return "<no printer>";
  writeTotalsBlock(kPrinterDevice, totals);
  printerHandle.close();
  const std::string printed = dir.read("printed.txt");
  size_t start = 0;
  for (int line = 0; line < 8; ++line) start = printed.find("\r\n", start) + 2;
  return printed.substr(start, printed.find("\r\n", start) - start);
}

TEST(TotalsBlock, CountsAtTheLineEndKeepEveryDigit) {
  struct {
    std::int32_t notToPrint;
    std::int32_t notToPost;
    const char* line;
  } cases[] = {
      {3, 7, "Number of Checks not to Print: 3              Number of Checks not to Post: 7  "},
      {3, 99, "Number of Checks not to Print: 3              Number of Checks not to Post: 99 "},
      {3, 100, "Number of Checks not to Print: 3              Number of Checks not to Post: 100"},
      // Two columns too wide for the line: the label moves two to the left.
      {123456, 50000,
       "Number of Checks not to Print: 123456       Number of Checks not to Post: 50000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notToPostLine(c.notToPrint, c.notToPost), c.line) << c.notToPost;
  }
}

// A checks file of its own, open as gChecksFile while a test runs, and an
// empty ledger to look the lines' account names up in.
class RangeScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gChecksFile.create(dir_.file("checksa.fle")), kf::kOk);
    ASSERT_EQ(gLedgerFile.create(dir_.file("ledgera.fle")), kf::kOk);
  }
  void TearDown() override {
    gChecksFile.close();
    gLedgerFile.close();
  }

  // Adds a check to a payee outside the vendor file with one line.
  void addCheck(std::string_view payee, std::string_view entered, std::string_view due,
                std::string_view number = "") {
    gFields.clear();
    gFields.set(kCheckNumber, number);
    gFields.set(kCheckType, "O");
    gFields.set(kCheckAmount, "10.00");
    gFields.set(kCheckEntryDate, entered);
    gFields.set(kCheckLastUpdate, entered);
    gFields.set(kCheckPrintStatus, number.empty() ? "Y" : "N");
    gFields.set(kCheckPostStatus, "Y");
    gFields.set(kCheckPayeeName, payee);
    gFields.set(kCheckDueDate, due);
    gLines = LineTable{};
    gLines.line[1] = {"5010", "", "10.00", "INVOICE", "P01"};
    gLines.count = 1;
    addCheckRecord(1);
    lastId_ = gChecksFile.currentRecordId();
    lastKey_ = checkPrimaryKey("", payee, entered);
  }

  // The payees of the checks the scan visits, in order.
  std::vector<std::string> visit(int index, std::string_view from, std::string_view to) {
    std::vector<std::string> payees;
    CheckRangeScan scan(index, from, to);
    while (scan.next()) payees.emplace_back(gFields.text(kCheckPayeeName));
    return payees;
  }

  screentest::TempDir dir_;
  std::int32_t lastId_ = 0;
  std::string lastKey_;
};

using Payees = std::vector<std::string>;

TEST_F(RangeScan, DueDatesAcrossTheTurnOfTheCenturyInCalendarOrder) {
  addCheck("JAN 05 2000", "122899", "010500");
  addCheck("DEC 31 1999", "122899", "123199");
  addCheck("JAN 20 2000", "122899", "012000");
  addCheck("DEC 20 1999", "121599", "122099");
  addCheck("JAN 01 2000", "122899", "010100");
  addCheck("DEC 10 1999", "120199", "121099");
  addCheck("JAN 01 1950", "010150", "010150");
  addCheck("MAR 01 2010", "021510", "030110");

  EXPECT_EQ(visit(kCheckDueIndex, "121599", "011500"),
            (Payees{"DEC 20 1999", "DEC 31 1999", "JAN 01 2000", "JAN 05 2000"}));
  EXPECT_EQ(visit(kCheckDueIndex, "010180", "102226"),
            (Payees{"DEC 10 1999", "DEC 20 1999", "DEC 31 1999", "JAN 01 2000", "JAN 05 2000",
                    "JAN 20 2000", "MAR 01 2010"}));
  // A range inside one century holds none of the other, before or after it
  // in key order.
  EXPECT_EQ(visit(kCheckDueIndex, "010105", "123110"), (Payees{"MAR 01 2010"}));
  EXPECT_EQ(visit(kCheckDueIndex, "010150", "123199"),
            (Payees{"JAN 01 1950", "DEC 10 1999", "DEC 20 1999", "DEC 31 1999"}));
  EXPECT_EQ(visit(kCheckEntryIndex, "122899", "122899"),
            (Payees{"JAN 05 2000", "DEC 31 1999", "JAN 20 2000", "JAN 01 2000"}));
  EXPECT_EQ(visit(kCheckDueIndex, "011500", "121599"), Payees{}) << "an end before the start";
}

TEST_F(RangeScan, CheckNumbersFromFirstToLast) {
  addCheck("NO NUMBER", "010526", "010526");
  addCheck("NUMBER 1500", "010526", "010526", "1500");
  addCheck("NUMBER 12", "010526", "010526", "12");
  addCheck("NUMBER 999", "010526", "010526", "999");
  addCheck("AUTO", "010526", "010526", "A100");

  EXPECT_EQ(visit(kCheckNumberIndex, kLowestCheckNumber, kHighestCheckNumber),
            (Payees{"NUMBER 12", "NUMBER 999", "NUMBER 1500", "AUTO"}));
  EXPECT_EQ(visit(kCheckNumberIndex, "13", "1500"), (Payees{"NUMBER 999", "NUMBER 1500"}));
  EXPECT_EQ(visit(kCheckNumberIndex, "1501", "2000"), Payees{});
}

TEST_F(RangeScan, KeyLeftBehindIsPassedOver) {
  addCheck("BEFORE", "120199", "120599");
  addCheck("MOVED", "121099", "122099", "7");
  // What a failed change of due date and number could leave: the old keys
  // beside the new ones, pointing at the same check.
  const std::string data = lastKey_ + std::string(1, '\0');
  const int length = static_cast<int>(data.size());
  ASSERT_EQ(gChecksFile.add(kCheckDueIndex, "991201", lastId_, data.data(), length), kf::kOk);
  ASSERT_EQ(gChecksFile.add(kCheckEntryIndex, "991130", lastId_, data.data(), length), kf::kOk);
  ASSERT_EQ(gChecksFile.add(kCheckNumberIndex, "0000000006", lastId_, data.data(), length),
            kf::kOk);

  EXPECT_EQ(visit(kCheckDueIndex, "110199", "123199"), (Payees{"BEFORE", "MOVED"}));
  EXPECT_EQ(visit(kCheckEntryIndex, "110199", "123199"), (Payees{"BEFORE", "MOVED"}));
  EXPECT_EQ(visit(kCheckNumberIndex, kLowestCheckNumber, kHighestCheckNumber), (Payees{"MOVED"}));
}

}  // namespace
