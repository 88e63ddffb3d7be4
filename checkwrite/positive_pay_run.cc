/*
 * Chooses the checks to tell the bank about, writes them to a file and marks them reported in the
 * issue register. reportToBankAfterPrinting reads the settings and shows the outcome;
 * writePositivePayFile does the work on the list that positivePayRecords gathers. A pending
 * selection takes register entries without a reported date, while a range joins void entries from
 * the register with printed checks from the check records. The file is written before the marks,
 * so a failure between the two leaves entries unmarked rather than marked but never sent.
 */
#include "checkwrite/positive_pay_run.h"

#include <algorithm>
#include <filesystem>

#include "checkwrite/check_pdf.h"
#include "checkwrite/positive_pay_file.h"
#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_record.h"
#include "disburse/one_unit.h"
#include "disburse/run_state.h"
#include "records/dates.h"
#include "records/keys.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/run_end.h"

namespace {

constexpr int kNumberWidth = 10;

// Both ends belong to the range. Dates go through compareDates because MMDDYY does not sort as
// text: 010127 is later than 122226 but would compare lower. A value that is not six characters
// long is in no date range.
bool inRange(std::string_view value, const PaySelection& s) {
  if (s.kind == PaySelection::kDates) {
    return value.size() == 6 && compareDates(value, s.from) >= 0 && compareDates(value, s.to) <= 0;
  }
  // Padding makes text order agree with number order: unpadded, "999" would come after "1990", but
  // 0000000999 comes before 0000001990.
  const std::string key = zeroPadNumber(value, kNumberWidth);
  return key >= zeroPadNumber(s.from, kNumberWidth) && key <= zeroPadNumber(s.to, kNumberWidth);
}

constexpr std::string_view kLocatingCheck = "locating disbursement";
constexpr std::string_view kLocatingEntry = "locating issue record";

// Every entry of an index: record id and data. Only the end of the index
// ends the walk; a file that cannot be read is handed back in the words of
// `step`, since a file written without the checks it stops at would tell
// the bank less than it must know.
template <typename Visit>
MaybeFault walk(kf::KeyedFile& file, int index, std::string_view step, Visit visit) {
  // One buffer serves the whole walk, so the view given to visit holds only until the next record
  // is read; a visitor must copy what it keeps.
  std::string data(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  kf::Status s = file.first(index, data.data(), kf::kMaxDataLength);
  for (; s == kf::kOk; s = file.next(index, data.data(), kf::kMaxDataLength)) {
    visit(file.currentRecordId(),
          std::string_view(data.data(), static_cast<std::size_t>(file.bytesRead())));
  }
  // kNotFound from the first read counts as a normal end too, so an empty index gives no visits
  // and no fault.
  if (s != kf::kNotFound) return FileFault{step, "", "", s, fileNameOf(file)};
  return std::nullopt;
}

// The printed checks of the range, from the number index.
MaybeFault addPrintedChecks(kf::KeyedFile& checks, const PaySelection& selection,
                            std::vector<IssueRecord>* out) {
  // The references are collected before any check is looked up, so the finds below, on the same
  // file, do not come between the walk's first and next calls.
  std::vector<std::pair<std::string, std::int32_t>> refs;
  if (MaybeFault fault = walk(checks, kCheckNumberIndex, kLocatingCheck,
                              [&](std::int32_t id, std::string_view data) {
                                // The data of a number entry is the check's primary key up to a
                                // zero byte; without one the whole data is taken.
                                refs.emplace_back(std::string(data.substr(0, data.find('\0'))), id);
                              })) {
    return fault;
  }
  std::string stored(static_cast<std::size_t>(kMaxPackedCheck), '\0');
  for (const auto& [key, id] : refs) {
    const kf::Status s = checks.find(kCheckPrimaryIndex, key, id, stored.data(), kMaxPackedCheck);
    if (isFileError(s)) return FileFault{kLocatingCheck, "Key", key, s, fileNameOf(checks)};
    if (s != kf::kOk) continue;  // a number entry without its check
    const std::string_view record(stored.data(), static_cast<std::size_t>(checks.bytesRead()));
    // This test must come before the date is read: in a printed check the print status field holds
    // the date of printing, which serves as the issue date, while in others it can hold a mere
    // "Y".
    if (!printedBySystem(record)) continue;
    IssueRecord r;
    r.number = fieldAt(record, kCheckNumber);
    r.issueDate = fieldAt(record, kCheckPrintStatus);
    if (!inRange(selection.kind == PaySelection::kDates ? r.issueDate : r.number, selection))
      continue;
    r.amount = fieldAt(record, kCheckAmount);
    // The payee is fetched only for checks within the range, and a fault there gives up the whole
    // selection.
    if (MaybeFault fault = tryPayeeOf(record, &r.payee)) return fault;
    r.checkId = id;
    out->push_back(std::move(r));
  }
  return std::nullopt;
}

// Puts the year first whatever the settings say, so file names sort by day: 122226 becomes
// 20261222. The argument must be six digits; nothing here checks it.
std::string yyyymmdd(std::string_view mmddyy) {
  const int yy = (mmddyy[4] - '0') * 10 + (mmddyy[5] - '0');
  return std::to_string(fullYear(yy)) + std::string(mmddyy.substr(0, 4));
}

}  // namespace

MaybeFault positivePayRecords(kf::KeyedFile& checks, const PaySelection& selection,
                              std::vector<IssueRecord>* records) {
  records->clear();
  MaybeFault fault =
      walk(checks, kIssueRegisterIndex, kLocatingEntry, [&](std::int32_t id, std::string_view data) {
        IssueRecord r = unpackIssueRecord(data, id);
        // Pending takes issued and void entries alike. A range takes only the voids here, since
        // its issued checks come from addPrintedChecks and would otherwise be listed twice.
        if (selection.kind == PaySelection::kPending) {
          if (r.reported.empty()) records->push_back(std::move(r));
        } else if (r.kind == kVoidEntry &&
                   inRange(selection.kind == PaySelection::kDates ? r.voidDate : r.number,
                           selection)) {
          records->push_back(std::move(r));
        }
      });
  if (!fault && selection.kind != PaySelection::kPending) {
    fault = addPrintedChecks(checks, selection, records);
  }
  // A fault may come after some records were gathered; they are dropped so that no caller works
  // with part of a list.
  if (fault) {
    records->clear();
    return fault;
  }
  // Merges the two sources into register order: by padded number, then by kind, so 0000001990I
  // comes before 0000001990V. Entries with equal keys are ordered by check id.
  std::stable_sort(records->begin(), records->end(),
                   [](const IssueRecord& a, const IssueRecord& b) {
                     const std::string ka = issueRegisterKey(a.number, a.kind);
                     const std::string kb = issueRegisterKey(b.number, b.kind);
                     return ka != kb ? ka < kb : a.checkId < b.checkId;
                   });
  return std::nullopt;
}

PayFileResult writePositivePayFile(kf::KeyedFile& checks, const PositivePaySettings& settings,
                                   const PaySelection& selection, std::string_view today) {
  PayFileResult result;
  std::vector<IssueRecord> records;
  if (MaybeFault fault = positivePayRecords(checks, selection, &records)) {
    result.fault = *fault;
    return result;
  }
  // Nothing to tell is no failure: no file is made, written stays false and problem stays empty.
  if (records.empty()) return result;
  std::string text;
  // positivePayText works out the total again for its own records; this call puts it in the result
  // for the caller.
  if (!positivePayTotal(records, &result.total, &result.problem) ||
      !positivePayText(settings, records, today, &text, &result.problem)) {
    return result;
  }

  std::error_code ignored;  // a directory that cannot be made fails the write
  std::filesystem::create_directories(settings.directory, ignored);
  result.path = freePath(settings.directory, "positive-pay-" + yyyymmdd(today),
                         settings.fixed ? ".txt" : ".csv");
  if (!replaceFileDurably(result.path, text)) {
    result.problem = "the file " + result.path + " could not be written";
    return result;
  }
  // Set before the marking, so that a caller can tell a file whose marks failed from no file at
  // all.
  result.written = true;
  for (const IssueRecord& r : records) (r.kind == kVoidEntry ? result.voids : result.issued) += 1;

  // The reported date takes an entry out of later pending selections. After a range run this also
  // stores the records built from printed checks, not only those read from the register.
  const MaybeFault marked = inOneUnit("adding issue record", [&]() -> MaybeFault {
    for (IssueRecord& r : records) {
      r.reported = today;
      if (MaybeFault fault = tryStoreIssueRecord(checks, r)) return fault;
    }
    return std::nullopt;
  });
  if (!marked) return result;
  // The fault itself is not passed on in result.fault: the file exists, so the caller gets a
  // message to show beside its path.
  result.problem = "the checks in it could not be marked reported; the next file tells them again";
  return result;
}

void reportToBankAfterPrinting() {
  if (!positivePayInUse()) return;
  PositivePaySettings settings;
  std::string problem;
  if (MaybeFault fault = readPositivePaySettings(gSystemFile, &settings, &problem)) {
    reportFault(*fault);
  }
  if (!problem.empty()) {
    showError(">> No positive pay file: " + problem);
    waitForKey();
    return;
  }
  // The current date goes into the file name, the header and trailer, and the reported marks.
  const PayFileResult r = writePositivePayFile(gChecksFile, settings, {}, gChain.currentDate);
  if (r.fault) reportFault(*r.fault);
  // Written without a problem, written but not marked, and not written each get their own message.
  // With nothing to report the function returns at once, without asking for a key.
  if (r.written && r.problem.empty()) {
    showMessage(">> Positive pay file for the bank: " + r.path);
  } else if (r.written) {
    showError(">> Positive pay file " + r.path + " written, but " + r.problem);
  } else if (!r.problem.empty()) {
    showError(">> No positive pay file: " + r.problem);
  } else {
    return;
  }
  waitForKey();
}
