#include "receipts/batch_start.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "console/format.h"
#include "console/input.h"
#include "console/screen.h"
#include "keyedfile/env.h"
#include "receipts/batch_file.h"
#include "receipts/receipt_questions.h"
#include "records/numbers.h"
#include "startup/fault_cause.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kGoOnOrDelete = "Enter <C>ontinue with them or <D>elete them: ";
constexpr std::string_view kDeleteOrBack = "Enter <D>elete them or <Return> to go back: ";
constexpr std::string_view kConfirmDelete =
    "They cannot be recovered. Enter 'Y' to delete them or 'N' to keep them: ";

// "Receipts not yet posted from an earlier batch: 2, total $1,250.00".
void showWaitingEntries(const BatchFile& batch, const BatchContents& contents) {
  const std::string_view entries =
      contents.kind == BatchKind::kNsfChecks ? batch.nsfWord : batch.receiptsWord;
  showMessage(std::string(entries) +
              " not yet posted from an earlier batch: " + longToText(contents.count) + ", total " +
              moneyInText(centsToText(contents.total)));
}

// The file refused: named on the message line, with the cause (when there
// is one) on the line below it, then a wait for a key.
BatchStart notStarted(const BatchFile& batch, std::string_view why, std::string_view cause = {}) {
  batch.file->close();
  showError(">> " + std::string(batch.name) + " file " + std::string(why) + ". Cannot continue!");
  if (!cause.empty()) showCause(cause);
  waitForKey();
  clearCauseLine();
  return BatchStart::kNotStarted;
}

BatchStart fresh(const BatchFile& batch, BatchKind kind) {
  if (makeFreshBatch(*batch.file, batch.path, kind) != kf::kOk) {
    return notStarted(batch, "cannot be created");
  }
  return BatchStart::kEmpty;
}

}  // namespace

BatchStart startBatch(const BatchFile& batch, BatchKind kind) {
  kf::KeyedFile& file = *batch.file;
  const kf::Status opened = file.open(batch.path);
  if (opened == kf::kInUse) return notStarted(batch, "in use");
  // Only a file that is not there at all starts afresh. One that is there
  // but does not open (no permission, damaged, or with a commit log beside
  // it that does not fit it) may hold receipts not yet posted: it is kept
  // for the user to look at, never replaced.
  kf::FileId id;
  if (opened == kf::kCannotOpen && kf::Env::defaultEnv()->fileIdOf(batch.path, &id) == ENOENT) {
    return fresh(batch, kind);
  }
  if (opened != kf::kOk) {
    return notStarted(batch, "cannot be opened", openFailureCause(opened, batch.path));
  }
  BatchContents contents;
  if (MaybeFault fault = inspectBatch(file, batch.amountField, &contents)) reportFault(*fault);
  // No mark (the file of a program that keeps posted entries in it), or
  // nothing waiting: a new file, so that a batch numbered by the file's
  // counter starts from 1 again.
  if (!contents.marked || contents.count == 0) return fresh(batch, kind);

  showWaitingEntries(batch, contents);
  const bool sameKind = contents.kind == kind;
  const int answer = sameKind ? askOneOf(kGoOnOrDelete, "CD") : askOneOf(kDeleteOrBack, "D\r");
  clearMessageLine();
  if (answer == 'C') return BatchStart::kContinued;
  if (answer == 'D' && askYesNo(kConfirmDelete) == 'Y') return fresh(batch, kind);
  if (sameKind) return BatchStart::kContinued;
  file.close();
  return BatchStart::kNotStarted;
}
