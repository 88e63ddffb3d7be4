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

namespace {

constexpr int kNumberWidth = 10;

bool inRange(std::string_view value, const PaySelection& s) {
  if (s.kind == PaySelection::kDates) {
    return value.size() == 6 && compareDates(value, s.from) >= 0 && compareDates(value, s.to) <= 0;
  }
  const std::string key = zeroPadNumber(value, kNumberWidth);
  return key >= zeroPadNumber(s.from, kNumberWidth) && key <= zeroPadNumber(s.to, kNumberWidth);
}

// Every entry of an index: key, record id and data.
template <typename Visit>
void walk(kf::KeyedFile& file, int index, Visit visit) {
  std::string data(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  for (kf::Status s = file.first(index, data.data(), kf::kMaxDataLength); s == kf::kOk;
       s = file.next(index, data.data(), kf::kMaxDataLength)) {
    visit(file.currentRecordId(),
          std::string_view(data.data(), static_cast<std::size_t>(file.bytesRead())));
  }
}

// The printed checks of the range, from the number index.
void addPrintedChecks(kf::KeyedFile& checks, const PaySelection& selection,
                      std::vector<IssueRecord>* out) {
  std::vector<std::pair<std::string, std::int32_t>> refs;
  walk(checks, kCheckNumberIndex, [&](std::int32_t id, std::string_view data) {
    refs.emplace_back(std::string(data.substr(0, data.find('\0'))), id);
  });
  std::string stored(static_cast<std::size_t>(kMaxPackedCheck), '\0');
  for (const auto& [key, id] : refs) {
    if (checks.find(kCheckPrimaryIndex, key, id, stored.data(), kMaxPackedCheck) != kf::kOk)
      continue;
    const std::string_view record(stored.data(), static_cast<std::size_t>(checks.bytesRead()));
    if (!printedBySystem(record)) continue;
    IssueRecord r;
    r.number = fieldAt(record, kCheckNumber);
    r.issueDate = fieldAt(record, kCheckPrintStatus);
    if (!inRange(selection.kind == PaySelection::kDates ? r.issueDate : r.number, selection))
      continue;
    r.amount = fieldAt(record, kCheckAmount);
    r.payee = payeeOf(record);
    r.checkId = id;
    out->push_back(std::move(r));
  }
}

std::string yyyymmdd(std::string_view mmddyy) {
  const int yy = (mmddyy[4] - '0') * 10 + (mmddyy[5] - '0');
  return std::to_string(fullYear(yy)) + std::string(mmddyy.substr(0, 4));
}

}  // namespace

std::vector<IssueRecord> positivePayRecords(kf::KeyedFile& checks, const PaySelection& selection) {
  std::vector<IssueRecord> records;
  walk(checks, kIssueRegisterIndex, [&](std::int32_t id, std::string_view data) {
    IssueRecord r = unpackIssueRecord(data, id);
    if (selection.kind == PaySelection::kPending) {
      if (r.reported.empty()) records.push_back(std::move(r));
    } else if (r.kind == kVoidEntry &&
               inRange(selection.kind == PaySelection::kDates ? r.voidDate : r.number, selection)) {
      records.push_back(std::move(r));
    }
  });
  if (selection.kind != PaySelection::kPending) addPrintedChecks(checks, selection, &records);
  std::stable_sort(records.begin(), records.end(), [](const IssueRecord& a, const IssueRecord& b) {
    const std::string ka = issueRegisterKey(a.number, a.kind);
    const std::string kb = issueRegisterKey(b.number, b.kind);
    return ka != kb ? ka < kb : a.checkId < b.checkId;
  });
  return records;
}

PayFileResult writePositivePayFile(kf::KeyedFile& checks, const PositivePaySettings& settings,
                                   const PaySelection& selection, std::string_view today) {
  PayFileResult result;
  std::vector<IssueRecord> records = positivePayRecords(checks, selection);
  if (records.empty()) return result;
  std::string text;
  if (!positivePayText(settings, records, today, &text, &result.problem)) return result;

  std::error_code ignored;  // a directory that cannot be made fails the write
  std::filesystem::create_directories(settings.directory, ignored);
  result.path = freePath(settings.directory, "positive-pay-" + yyyymmdd(today),
                         settings.fixed ? ".txt" : ".csv");
  if (!replaceFileDurably(result.path, text)) {
    result.problem = "the file " + result.path + " could not be written";
    return result;
  }
  result.written = true;
  for (const IssueRecord& r : records) {
    (r.kind == kVoidEntry ? result.voids : result.issued) += 1;
    result.total += textToAmount(r.amount);
  }

  const MaybeFault marked = inOneUnit("adding issue record", [&]() -> MaybeFault {
    for (IssueRecord& r : records) {
      r.reported = today;
      if (MaybeFault fault = tryStoreIssueRecord(checks, r)) return fault;
    }
    return std::nullopt;
  });
  if (!marked) return result;
  result.problem = "the checks in it could not be marked reported; the next file tells them again";
  return result;
}

void reportToBankAfterPrinting() {
  if (!positivePayInUse()) return;
  PositivePaySettings settings;
  std::string problem;
  if (!readPositivePaySettings(gSystemFile, &settings, &problem)) {
    showError(">> No positive pay file: " + problem);
    waitForKey();
    return;
  }
  const PayFileResult r = writePositivePayFile(gChecksFile, settings, {}, gChain.currentDate);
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
