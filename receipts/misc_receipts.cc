/*
 * Takes a miscellaneous batch from entry to posting, for receipts and for returned checks alike.
 * runMiscFunction sets the shared state, opens the files and starts the batch; runMiscBatch then
 * asks for the cash account, takes entries, lists them, allows corrections and offers to post.
 * gFields holds the entry being worked on, and gReceipt tells which filed entry is on the screen.
 * Corrections run through the shared correctShownEntries, which reaches this batch through the
 * functions in kMiscCorrection.
 */
#include "receipts/misc_receipts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "keyedfile/keyed_file.h"
#include "receipts/batch_start.h"
#include "receipts/entry_correction.h"
#include "receipts/misc_batch.h"
#include "receipts/misc_list.h"
#include "receipts/misc_posting.h"
#include "receipts/misc_screen.h"
#include "receipts/posting_steps.h"
#include "receipts/read_faults.h"
#include "receipts/receipt_files.h"
#include "receipts/receipt_questions.h"
#include "receipts/run_state.h"
#include "records/numbers.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace journal = layout::journal;

namespace {

constexpr std::string_view kReceiptsTitle = "MISCELLANEOUS RECEIPTS";
constexpr std::string_view kNsfTitle = "NSF - MISCELLANEOUS RECIEPTS";
constexpr std::string_view kCorrectionTitle = "CHANGE/DELETE ENTRIES";
constexpr std::string_view kCashQuestion =
    "Enter account to post cash to or <Return> for common act: ";
constexpr std::string_view kNumberQuestion = "Enter entry number or <Return> to end: ";
constexpr int kNumberWidth = 3;
constexpr char kEntryNumberLine = ' ';

kf::KeyedFile& batch() { return gReceiptFiles.journal; }

// Entries entered one after the other until the user ends, each under the
// number the file's counter gives it when it is started.
void enterMiscEntries() {
  do {
    // The number is taken before anything is typed, because it is shown with the blank entry and
    // is later the key it is filed under.
    const kf::Status taken = batch().newRecordId();
    if (taken != kf::kOk) reportFileError(kAddingRecord, "", "", taken, fileNameOf(batch()));
    const std::int32_t number = batch().newId();
    gFields.set(journal::kEntryNumberField, longToText(number));
    showMiscLine(kEntryNumberLine);
    clearMessageLine();
    for (char letter = kFirstMiscLetter; letter <= kLastMiscLetter; ++letter) {
      enterMiscLine(letter);
    }
    (void)changeMiscLines();
    // Until this answer the entry exists only in gFields; any answer but Y leaves nothing of it in
    // the batch file.
    if (askYesNo(kAddEntryQuestion) == 'Y') {
      addMiscEntry(number, gFields);
    } else {
      noteEntryNotAdded();
    }
    // Empties gFields as well as the screen, so the next entry does not inherit a value from this
    // one.
    clearMiscEntry();
  } while (askToEnterMore());
}

// The entry the batch is positioned on, shown.
void showEntryReached(const std::vector<char>& record) {
  // bytesRead() and currentRecordId() refer to the batch's last read, so the batch must not be
  // read again between the move and these calls.
  unpackMiscEntry(std::string_view(record.data(), static_cast<size_t>(batch().bytesRead())),
                  gFields);
  gReceipt.entryShown = true;
  gReceipt.entryId = batch().currentRecordId();
  showMiscEntry();
}

// The entry of that number shown; false when there is none.
bool showEntryNumbered(std::int32_t number) {
  // A number the batch lacks leaves gFields, gReceipt and the screen as they were.
  if (!readMiscEntry(number, gFields)) return false;
  gReceipt.entryShown = true;
  gReceipt.entryId = number;
  showMiscEntry();
  return true;
}

bool entryShown() { return gReceipt.entryShown; }

// N or P from the entry shown (or from where the batch stands).
void moveInBatch(int key) {
  // Finding the shown entry again, without fetching its data, puts the batch back on it, so that
  // the step below starts from what the user sees. With no entry shown, the step starts from the
  // batch's present position.
  if (gReceipt.entryShown) {
    endIfBatchUnreadable(
        batch().find(journal::kIndex, journal::kEntryKey, gReceipt.entryId, nullptr, 0), batch());
  }
  std::vector<char> record(kf::kMaxDataLength);
  const int size = static_cast<int>(record.size());
  const kf::Status s = key == 'N' ? batch().next(journal::kIndex, record.data(), size)
                                  : batch().previous(journal::kIndex, record.data(), size);
  endIfBatchUnreadable(s, batch());
  if (s == kf::kOk) {
    showEntryReached(record);
  } else {
    // Also drops entryShown, so the next move does not return to the entry that was left.
    clearMiscEntry();
    showMessage(kNoMoreRecords);
  }
}

bool confirmChange() { return askYesNo(kSaveChangeQuestion) == 'Y'; }

// Files gFields under the id of the shown entry. The entry number in the record still agrees with
// that id, since changeMiscLines offers just A to F.
void saveChange() {
  const std::string record = packRecord(journal::kFieldCount, gFields);
  const kf::Status s = batch().replace(journal::kIndex, journal::kEntryKey, gReceipt.entryId,
                                       record.data(), static_cast<int>(record.size()));
  if (s != kf::kOk) reportFileError(kChangingRecord, "", "", s, fileNameOf(batch()));
}

// Reading the entry from the batch again overwrites changes in gFields that were not saved.
void showAgain() { (void)showEntryNumbered(gReceipt.entryId); }

void deleteShown() {
  const kf::Status s = batch().deleteEntry(journal::kIndex, journal::kEntryKey, gReceipt.entryId);
  if (s != kf::kOk) reportFileError(kDeletingRecord, "", "", s, fileNameOf(batch()));
}

// The functions are matched by position. The last four share one signature, as do entryShown,
// changeMiscLines and confirmChange, so swapping two of them would still compile.
constexpr EntryCorrection kMiscCorrection{entryShown, moveInBatch, changeMiscLines, confirmChange,
                                          saveChange, showAgain,   deleteShown,     clearMiscEntry};

// The number typed at the entry number question; 0 (no entry has it) for
// anything but digits.
std::int32_t entryNumberOf(std::string_view answer) {
  // "12" passes and gives 12, while "1a" or "-1" gives 0 and is refused by the caller as an
  // unknown entry.
  for (const char c : answer) {
    if (c < '0' || c > '9') return 0;
  }
  return textToLong(answer);
}

// The change-or-delete loop: an entry found by its number, then the
// question over it. True when anything was saved or deleted.
bool correctMiscBatch() {
  drawMiscScreen(kCorrectionTitle);
  clearMiscEntry();
  bool changed = false;
  for (;;) {
    std::string answer;
    if (promptField(kNumberQuestion, "", answer, kNumberWidth) <= 0) return changed;
    if (!showEntryNumbered(entryNumberOf(answer))) {
      showError(">> Entry number " + answer + " is invalid. Please re-enter.");
      continue;
    }
    clearMessageLine();
    // The call stands left of || on purpose: the other way round, once changed is true, later
    // entries would no longer be offered for correction.
    changed = correctShownEntries(kMiscCorrection) || changed;
  }
}

void runMiscBatch() {
  const bool returned = gBatchKind == BatchKind::kNsfChecks;
  drawMiscScreen(returned ? kNsfTitle : kReceiptsTitle);
  // Comes first because posting needs receiptCashAccount to be set.
  askCashAccount(returned ? "" : kCashWarning, kCashQuestion);
  enterMiscEntries();
  printMiscList();
  // Listed again after a change, so that the last list agrees with the batch about to be posted.
  if (correctMiscBatch()) printMiscList();
  askToPost("", postMiscBatch);
}

void runMiscFunction(BatchKind kind) {
  // Set before any other step, since the titles, the list and the posting sides depend on it.
  gBatchKind = kind;
  gReceipt = ReceiptInWork{};
  gFields.clear();
  if (!openLedgerFiles()) return;
  // A batch that was not started skips the work but still reaches the closing of the files opened
  // above.
  if (startBatch(miscBatchFile(), kind) != BatchStart::kNotStarted) runMiscBatch();
  closeReceiptFiles();
}

}  // namespace

void enterMiscReceipts() { runMiscFunction(BatchKind::kReceipts); }

void enterNsfMiscReceipts() { runMiscFunction(BatchKind::kNsfChecks); }
