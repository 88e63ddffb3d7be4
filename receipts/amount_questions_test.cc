// The amount questions of the batches, as the user answers them: what each
// kind of batch takes into its entry and what it refuses with a message. A
// receipt is never negative (a refund is no receipt), a returned check
// never of nothing (it would reverse nothing). The fields hold at most
// 999,999.99 (tenant lines) and 999,999,999.99 (miscellaneous amounts),
// so no amount typed passes the largest one; amounts past 2^31 cents are
// taken exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console_output.h"
#include "platform/output_sink.h"
#include "platform/piped_keys.h"
#include "receipts/misc_screen.h"
#include "receipts/receipt_lines.h"
#include "receipts/run_state.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"

namespace {

constexpr char kNoNegative[] = ">> A receipt amount cannot be negative.";
constexpr char kNoNegativeReturned[] =
    ">> Amounts of a returned check are entered as received, not negative.";
constexpr char kNeedsAmount[] = ">> The amount of a returned check cannot be empty or 0.00.";
constexpr char kReceiptNeedsAmount[] = ">> A receipt amount cannot be empty or 0.00.";

enum class Line { kTenantCheckAmount, kTenantRent, kMiscAmount };

struct Case {
  const char* what;
  BatchKind kind;
  Line line;
  const char* keys;  // every answer with its Return, up to the one taken
  const char* taken;
  std::vector<const char*> refusals;  // the messages shown, one for each answer refused
};

const Case kCases[] = {
    // Tenant receipts (menu A): a check of 0.00 or none is a receipt of
    // nothing owed; negative lines are refused.
    {"receipt check amount 0.00",
     BatchKind::kReceipts,
     Line::kTenantCheckAmount,
     "0\r",
     "0.00",
     {}},
    {"receipt check amount empty", BatchKind::kReceipts, Line::kTenantCheckAmount, "\r", "", {}},
    {"receipt line negative",
     BatchKind::kReceipts,
     Line::kTenantRent,
     "-5\r5\r",
     "5.00",
     {kNoNegative}},
    {"receipt line, the widest",
     BatchKind::kReceipts,
     Line::kTenantRent,
     "999999.99\r",
     "999999.99",
     {}},
    // Returned tenant checks (menu B): the check amount is required.
    {"returned check empty, 0 and 0.00",
     BatchKind::kNsfChecks,
     Line::kTenantCheckAmount,
     "\r0\r0.00\r-.01\r999999.99\r",
     "999999.99",
     {kNeedsAmount, kNeedsAmount, kNeedsAmount, kNoNegativeReturned}},
    {"returned check of a cent",
     BatchKind::kNsfChecks,
     Line::kTenantCheckAmount,
     ".01\r",
     "0.01",
     {}},
    {"returned check line empty", BatchKind::kNsfChecks, Line::kTenantRent, "\r", "", {}},
    // Miscellaneous receipts (menu C): required, never negative.
    {"miscellaneous receipt negative",
     BatchKind::kReceipts,
     Line::kMiscAmount,
     "-125.50\r125.50\r",
     "125.50",
     {kNoNegative}},
    {"miscellaneous receipt empty and 0.00",
     BatchKind::kReceipts,
     Line::kMiscAmount,
     "\r0.00\r.01\r",
     "0.01",
     {kReceiptNeedsAmount, kReceiptNeedsAmount}},
    {"miscellaneous receipt past 2^31 cents",
     BatchKind::kReceipts,
     Line::kMiscAmount,
     "21474836.48\r",
     "21474836.48",
     {}},
    {"miscellaneous receipt, the widest",
     BatchKind::kReceipts,
     Line::kMiscAmount,
     "-999999999.99\r999999999.99\r",
     "999999999.99",
     {kNoNegative}},
    // Their returned checks (menu D): required, never negative.
    {"returned miscellaneous check",
     BatchKind::kNsfChecks,
     Line::kMiscAmount,
     "\r0\r-40\r40\r",
     "40.00",
     {kNeedsAmount, kNeedsAmount, kNoNegativeReturned}},
};

TEST(AmountQuestions, WhatEachBatchTakesAndRefuses) {
  platform::RecordingSink screen;
  platform::setOutputSink(&screen);
  gChain.ledgerDigits = 4;
  gLedgerDefaults = LedgerDefaults{};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    screen.clear();
    gBatchKind = c.kind;
    gFields.clear();
    platform::feedKeysFromPipe(c.keys);
    int field = 0;
    switch (c.line) {
      case Line::kTenantCheckAmount:
        enterReceiptLine('B');
        field = layout::receipt::kCheckAmountField;
        break;
      case Line::kTenantRent:
        enterReceiptLine('C');
        field = layout::receipt::kRentField;
        break;
      case Line::kMiscAmount:
        enterMiscLine('C');
        field = layout::journal::kAmountField;
        break;
    }
    EXPECT_EQ(gFields.text(field), c.taken);
    std::vector<std::string> shown;
    for (const char* message :
         {kNoNegative, kNoNegativeReturned, kNeedsAmount, kReceiptNeedsAmount}) {
      for (size_t at = screen.bytes().find(message); at != std::string::npos;
           at = screen.bytes().find(message, at + 1)) {
        shown.emplace_back(message);
      }
    }
    std::vector<std::string> expected(c.refusals.begin(), c.refusals.end());
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
  }
  platform::setOutputSink(nullptr);
}

}  // namespace
