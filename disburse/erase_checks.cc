#include "disburse/erase_checks.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_record.h"
#include "disburse/check_totals.h"
#include "disburse/issue_register.h"
#include "disburse/reports.h"
#include "disburse/run_state.h"
#include "keyedfile/env.h"
#include "keyedfile/unit_of_work.h"
#include "records/dates.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kCreating = "Creating new check journal";
constexpr std::string_view kErasing = "Erasing checks from journal";
constexpr std::string_view kNotCreated =
    ">> Could not create new Disbursement file. Checks not erased!";
constexpr std::string_view kNotFound = ">> Disbursement file not found. Cannot continue!";

constexpr std::string_view kCounterKey = "NEXT";
constexpr int kWriteMode = 3;
// The new journal is made under this name beside the old one.
constexpr std::string_view kNewJournalSuffix = ".new";

constexpr std::string_view kLocatingCheck = "locating disbursement";
constexpr std::string_view kDeletingCheck = "deleting primary data";

void eraseRange(char rule) {
  std::string from;
  std::string to;
  askDateRange(from, to);  // of entry dates, asked as the listing asks them
  showMessage(kErasing);
  char record[kMaxPackedCheck];
  kf::Status s = gChecksFile.first(kCheckPrimaryIndex, record, sizeof record);
  for (; s == kf::kOk; s = gChecksFile.next(kCheckPrimaryIndex, record, sizeof record)) {
    const std::string_view packed(record, static_cast<std::size_t>(gChecksFile.bytesRead()));
    if (!isErasable(packed, rule, from, to)) continue;
    if (MaybeFault fault = tryEraseCheck(gChecksFile)) reportFault(*fault);
  }
  if (s != kf::kNotFound) reportFileError(kLocatingCheck, "", "", s, fileNameOf(gChecksFile));
  clearMessageLine();
}

void eraseAll() {
  showMessage(kCreating);
  const std::string path = kf::dataFilePath(gChain.dataDrive, "checks", gChain.groupLetter);
  switch (renewJournal(gChecksFile, path)) {
    case Renewal::kDone: clearMessageLine(); return;
    case Renewal::kNotCreated: showError(kNotCreated); break;
    case Renewal::kNotReopened: showError(kNotFound); break;
  }
  waitForKey();
}

}  // namespace

bool isErasable(std::string_view packed, char rule, std::string_view from, std::string_view to) {
  const std::string_view entered = fieldAt(packed, kCheckEntryDate);
  if (compareDates(entered, from) < 0 || compareDates(entered, to) > 0) return false;
  if (statusLetter(fieldAt(packed, kCheckType)) != 'O') return false;
  const char post = statusLetter(fieldAt(packed, kCheckPostStatus));
  if (post == 'Y' || post == 'A') return false;
  return rule != kEraseCleared || statusLetter(fieldAt(packed, kCheckCleared)) == 'Y';
}

MaybeFault tryEraseCheck(kf::KeyedFile& checks) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = tryDeleteCheckRecord(checks)) {
    unit.rollback();
    return fault;
  }
  const kf::Status committed = unit.commit();
  if (committed != kf::kOk) {
    return FileFault{kDeletingCheck, "", "", committed, fileNameOf(checks)};
  }
  return std::nullopt;
}

namespace {

// One entry to carry over into the new journal.
struct KeptEntry {
  int index;
  std::string key;
  std::int32_t id;
  std::string data;
};

// What the new journal keeps of the old one: the check-number counter, so
// that no number the bank has paid is given again, and the issue register,
// so that a void or an issue the bank has not been told of yet still
// reaches the next positive-pay file.
kf::Status entriesToKeep(kf::KeyedFile& checks, std::vector<KeptEntry>* kept) {
  std::string data(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  auto take = [&](int index) {
    kept->push_back({index, checks.currentKey(), checks.currentRecordId(),
                     data.substr(0, static_cast<std::size_t>(checks.bytesRead()))});
  };
  if (checks.find(kCheckControlIndex, kCounterKey, 0, data.data(), kf::kMaxDataLength) == kf::kOk) {
    take(kCheckControlIndex);
  }
  kf::Status s = checks.first(kIssueRegisterIndex, data.data(), kf::kMaxDataLength);
  for (; s == kf::kOk; s = checks.next(kIssueRegisterIndex, data.data(), kf::kMaxDataLength)) {
    take(kIssueRegisterIndex);
  }
  return s == kf::kNotFound ? kf::kOk : s;
}

}  // namespace

Renewal renewJournal(kf::KeyedFile& checks, const std::string& path) {
  std::vector<KeptEntry> kept;
  if (entriesToKeep(checks, &kept) != kf::kOk) return Renewal::kNotCreated;

  // A file of that name can only be left from an erase that was cut off:
  // the journal is ours alone while we hold it open.
  const std::string fresh = path + std::string(kNewJournalSuffix);
  kf::Env* env = kf::Env::defaultEnv();
  (void)env->removeFile(fresh);  // there is usually none
  {
    kf::KeyedFile journal;
    kf::Status s = journal.create(fresh);
    for (const KeptEntry& e : kept) {
      if (s != kf::kOk) break;
      s = journal.add(e.index, e.key, e.id, e.data.data(), static_cast<int>(e.data.size()));
    }
    if (journal.close() != kf::kOk && s == kf::kOk) s = kf::kWriteFailed;
    if (s != kf::kOk) {
      (void)env->removeFile(fresh);  // best effort: the old journal stays either way
      return Renewal::kNotCreated;
    }
  }

  (void)checks.close();
  const kf::Status moved = kf::moveFileOver(fresh, path);
  if (moved == kf::kWriteFailed) (void)env->removeFile(fresh);
  if (kf::openDataFile(checks, path, kWriteMode) != kf::kOk) return Renewal::kNotReopened;
  return moved == kf::kWriteFailed ? Renewal::kNotCreated : Renewal::kDone;
}

void eraseChecks(char rule) {
  if (rule == kEraseAll) {
    eraseAll();
  } else {
    eraseRange(rule);
  }
}
