#include "receipts/batch_start.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/format.h"
#include "console/input.h"
#include "console/screen.h"
#include "receipts/receipt_batch.h"
#include "receipts/receipt_questions.h"
#include "records/numbers.h"

namespace {

constexpr int kMoneyWidth = 14;
constexpr std::string_view kInUse = ">> Receipt file in use. Cannot continue!";
constexpr std::string_view kCannotMake = ">> Receipt file cannot be created. Cannot continue!";
constexpr std::string_view kGoOnOrDelete = "Enter <C>ontinue with them or <D>elete them: ";
constexpr std::string_view kDeleteOrBack = "Enter <D>elete them or <Return> to go back: ";
constexpr std::string_view kConfirmDelete =
    "They cannot be recovered. Enter 'Y' to delete them or 'N' to keep them: ";

std::string_view entriesWord(BatchKind kind) {
  return kind == BatchKind::kNsfChecks ? "NSF checks" : "Receipts";
}

// The money form of an amount with its leading blanks dropped.
std::string moneyOf(double amount) {
  std::string field(kMoneyWidth, ' ');
  formatMoneyField(field.data(), amountToText(amount, 2), kMoneyWidth, 2);
  return field.substr(std::min(field.find_first_not_of(' '), field.size()));
}

// "Receipts not yet posted from an earlier batch: 2, total $1,250.00".
void showWaitingEntries(const BatchContents& contents) {
  showMessage(std::string(entriesWord(contents.kind)) + " not yet posted from an earlier batch: " +
              longToText(contents.count) + ", total " + moneyOf(contents.total));
}

BatchStart fresh(const std::string& path, BatchKind kind) {
  if (makeFreshBatch(gReceiptFiles.batch, path, kind) != kf::kOk) {
    gReceiptFiles.batch.close();
    showError(kCannotMake);
    waitForKey();
    return BatchStart::kNotStarted;
  }
  return BatchStart::kEmpty;
}

}  // namespace

BatchStart startBatch(BatchKind kind) {
  const std::string path = receiptBatchPath();
  kf::KeyedFile& batch = gReceiptFiles.batch;
  const kf::Status opened = batch.open(path);
  if (opened == kf::kInUse) {
    showError(kInUse);
    waitForKey();
    return BatchStart::kNotStarted;
  }
  BatchContents contents;
  if (opened != kf::kOk || inspectBatch(batch, &contents) != kf::kOk || !contents.marked) {
    return fresh(path, kind);
  }
  if (contents.count == 0) {
    if (contents.kind == kind) return BatchStart::kEmpty;
    return markBatch(batch, kind) == kf::kOk ? BatchStart::kEmpty : fresh(path, kind);
  }

  showWaitingEntries(contents);
  const bool sameKind = contents.kind == kind;
  const int answer = sameKind ? askOneOf(kGoOnOrDelete, "CD") : askOneOf(kDeleteOrBack, "D\r");
  clearMessageLine();
  if (answer == 'C') return BatchStart::kContinued;
  if (answer == 'D' && askYesNo(kConfirmDelete) == 'Y') return fresh(path, kind);
  if (sameKind) return BatchStart::kContinued;
  batch.close();
  return BatchStart::kNotStarted;
}
