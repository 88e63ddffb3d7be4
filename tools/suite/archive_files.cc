/*
 * Scans a live history file in primary key order, gathers records dated before the day into a
 * step, and hands each step to moveDocuments, which writes both files in one unit of work.
 * Secondary entries are loaded by record id before the first move, so a record can take its own
 * along. After each step the scan finds its place again from the last key and id it looked at,
 * because the step may have deleted that entry.
 */
#include "tools/suite/archive_files.h"

#include <map>
#include <memory>
#include <vector>

#include "keyedfile/env.h"
#include "keyedfile/unit_of_work.h"
#include "records/dates.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"
#include "tools/fle/walk.h"

namespace {

namespace trans = layout::trans;
namespace vchecks = layout::vchecks;
namespace tchecks = layout::tchecks;

int gDocumentsPerStep = kDocumentsPerStep;

constexpr char kArchiveSuffix[] = "-archive";
constexpr char kExtension[] = ".fle";

// An entry of a history file.
struct Stored {
  // Key and data are copies, since the read buffer is overwritten by the next record.
  std::string key;
  std::string data;
};

// A document to move: the record and its secondary entries.
struct Document {
  Stored record;
  // The record and its secondary entries share this id, and the archive stores them under the same
  // one.
  std::int32_t id = 0;
  std::vector<Stored> secondary;
};

std::string failed(const std::string& what, const std::string& path, kf::Status status) {
  return what + " " + path + ": " + fle::describeStatus(status);
}

// The entries of the index by record id, read to the end.
bool entriesById(kf::KeyedFile& file, const std::string& path, int index,
                 std::map<std::int32_t, std::vector<Stored>>* out, std::string* problem) {
  std::string buffer(kf::kMaxDataLength, '\0');
  kf::Status s = file.first(index, buffer.data(), kf::kMaxDataLength);
  // Several entries can carry one id, so each is appended to that id's list, in key order.
  for (; s == kf::kOk; s = file.next(index, buffer.data(), kf::kMaxDataLength)) {
    (*out)[file.currentRecordId()].push_back(
        {file.currentKey(), buffer.substr(0, static_cast<std::size_t>(file.bytesRead()))});
  }
  // Running out of entries is success. On another status the map holds just the part read so far.
  if (s == kf::kNotFound) return true;
  *problem = failed("cannot read", path, s);
  return false;
}

bool openOrCreate(kf::KeyedFile& file, const std::string& path, std::string* problem) {
  // The answer picks both the call and the wording of the message, so a failure names what was
  // tried.
  const bool exists = fileExists(path);
  const kf::Status s = exists ? file.open(path) : file.create(path);
  if (s == kf::kOk) return true;
  *problem = failed(exists ? "cannot open" : "cannot create", path, s);
  if (!file.whyRefused().empty()) *problem += " (" + file.whyRefused() + ")";
  return false;
}

// Does `record` belong to the document of `before`, the record ahead of
// it in the primary index?
bool sameDocument(const HistoryLayout& layout, std::string_view before, std::string_view record) {
  // A zero in the first slot means each record is its own document, so a step may end after any
  // record.
  if (layout.documentFields[0] == 0) return false;
  for (int field : layout.documentFields) {
    // Zero slots are skipped. Two transactions equal in source, check number, date and name belong
    // together; a different number alone starts a new document.
    if (field != 0 && fieldAt(before, field) != fieldAt(record, field)) return false;
  }
  return true;
}

// One step: the documents into the archive and out of the live file, in
// one unit of work.
kf::Status moveDocuments(kf::KeyedFile& live, kf::KeyedFile& archive, const HistoryLayout& layout,
                         const std::vector<Document>& documents) {
  // Created before the first store, so that the changes to both files fall under it.
  kf::UnitOfWork unit;
  for (const Document& d : documents) {
    auto move = [&](int index, const Stored& entry) {
      // The entry is stored in the archive first and deleted from the live file only if that
      // succeeded.
      kf::Status s = archive.store(index, entry.key, d.id, entry.data.data(),
                                   static_cast<int>(entry.data.size()));
      if (s == kf::kOk) s = live.deleteEntry(index, entry.key, d.id);
      return s;
    };
    kf::Status s = move(layout.primaryIndex, d.record);
    // The first status other than kOk ends the loop, and the entries after it are not tried.
    for (std::size_t i = 0; s == kf::kOk && i < d.secondary.size(); ++i) {
      s = move(layout.secondaryIndex, d.secondary[i]);
    }
    if (s != kf::kOk) return s;  // the unit's end takes back the whole step
  }
  return unit.commit();
}

}  // namespace

// Empty braces leave documentFields all zero, which sameDocument takes as one record per document.
// The 0 as secondary index of the tenant checks makes archiveHistory skip entriesById.
const HistoryLayout kHistoryFiles[3] = {
    {trans::kBaseName,
     trans::kRecordIndex,
     trans::kKeyIndex,
     trans::kDateField,
     "transactions",
     {trans::kSourceField, trans::kCheckNumberField, trans::kDateField, trans::kNameField}},
    {vchecks::kBaseName, vchecks::kRecordIndex, vchecks::kNumberIndex, vchecks::kDateField,
     "vendor checks", {}},
    {tchecks::kBaseName, tchecks::kIndex, 0, tchecks::kDateField, "tenant checks", {}},
};

// The number must be at least 1: once a step has reached it, archiveHistory looks at the step's
// last record.
void setDocumentsPerStep(int documents) { gDocumentsPerStep = documents; }

bool fileExists(const std::string& path) {
  std::unique_ptr<kf::File> file;
  // The test is an actual open, and the handle is dropped on return. Any nonzero result counts as
  // no file.
  return kf::Env::defaultEnv()->openFile(path, kf::OpenMode::kExisting, &file) == 0;
}

std::string archiveFilePath(const std::string& path) {
  // sizeof counts the closing zero byte, so n is 4. "transa.fle" is cut to "transa" before the
  // suffix goes on; a path that is just ".fle" is not longer than n and gets the suffix at its
  // end.
  const std::size_t n = sizeof kExtension - 1;
  if (path.size() > n && path.compare(path.size() - n, n, kExtension) == 0) {
    return path.substr(0, path.size() - n) + kArchiveSuffix + kExtension;
  }
  return path + kArchiveSuffix + kExtension;
}

bool archiveHistory(const std::string& livePath, const std::string& archivePath,
                    const HistoryLayout& layout, std::string_view before, ArchiveRun* run,
                    std::string* problem) {
  *run = ArchiveRun{};
  if (!fileExists(livePath)) return true;
  run->found = true;
  kf::KeyedFile live;
  kf::KeyedFile archive;
  // The archive is left unopened here, so a run that finds nothing to move creates none.
  if (!openOrCreate(live, livePath, problem)) return false;
  std::map<std::int32_t, std::vector<Stored>> secondary;
  if (layout.secondaryIndex != 0 &&
      !entriesById(live, livePath, layout.secondaryIndex, &secondary, problem)) {
    return false;
  }
  // Set before the scan, so that an archive from an earlier run is reported even when this run
  // moves nothing.
  run->archived = fileExists(archivePath);

  std::string buffer(kf::kMaxDataLength, '\0');
  const int index = layout.primaryIndex;
  kf::Status s = live.first(index, buffer.data(), kf::kMaxDataLength);
  while (s == kf::kOk) {
    std::vector<Document> step;
    std::string lastKey;
    std::int32_t lastId = 0;
    // With a limit of 4, a receipt of two transactions followed by a check of four makes a step of
    // 6: the limit is reached inside the check, and the step goes on to its end.
    for (; s == kf::kOk; s = live.next(index, buffer.data(), kf::kMaxDataLength)) {
      const std::string_view record(buffer.data(), static_cast<std::size_t>(live.bytesRead()));
      // A full step ends where a document does.
      if (step.size() >= static_cast<std::size_t>(gDocumentsPerStep) &&
          !sameDocument(layout, step.back().record.data, record)) {
        // This record is not yet noted in lastKey and lastId, so the next round reads it again and
        // decides on it then.
        break;
      }
      lastKey = live.currentKey();
      lastId = live.currentRecordId();
      const std::string_view date = fieldAt(record, layout.dateField);
      // The day itself stays: with 070125, a record of 063025 moves and one of 070125 is kept. A
      // record without a valid date is kept as well, and is never compared.
      if (isValidDate(date) != 1 || compareDates(date, before) >= 0) {
        ++run->kept;
        continue;
      }
      Document d{{lastKey, std::string(record)}, lastId, {}};
      auto found = secondary.find(lastId);
      // A record with no secondary entries keeps an empty list and moves alone.
      if (found != secondary.end()) d.secondary = found->second;
      step.push_back(std::move(d));
    }
    // After a read error the records gathered so far are dropped unmoved and the error is reported
    // below.
    if (s != kf::kOk && s != kf::kNotFound) break;
    const kf::Status ended = s;
    if (!step.empty()) {
      // Opened for the first step that has something to move, then kept open for the later ones.
      if (!archive.isOpen() && !openOrCreate(archive, archivePath, problem)) return false;
      run->archived = true;
      const kf::Status moved = moveDocuments(live, archive, layout, step);
      if (moved != kf::kOk) {
        *problem = failed("cannot move " + std::string(layout.documents) + " out of", livePath, moved);
        return false;
      }
      // Counted after the commit, so the figure never includes a step that was taken back.
      run->moved += static_cast<long>(step.size());
    }
    if (ended == kf::kNotFound) break;
    // On from the last record looked at, which may have moved.
    s = live.find(index, lastKey, lastId, buffer.data(), kf::kMaxDataLength);
    // A find that hits the last record itself, as when it was kept, stands on one already counted,
    // so the scan steps past it.
    if (s == 0) s = live.next(index, buffer.data(), kf::kMaxDataLength);
    if (s == 1 || s == 2) s = kf::kOk;
  }
  // Reached by a failed read in the scan or while finding the place again; steps already committed
  // remain.
  if (s != kf::kOk && s != kf::kNotFound) {
    *problem = failed("cannot read", livePath, s);
    return false;
  }
  // Closed explicitly so that a failure reaches the caller; when nothing was moved there is no
  // open archive to close.
  const kf::Status closed = archive.isOpen() ? archive.close() : kf::kOk;
  if (closed != kf::kOk) {
    *problem = failed("cannot close", archivePath, closed);
    return false;
  }
  return true;
}
