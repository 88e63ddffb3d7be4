/*
 * Splits a range into at most two segments when built, then walks them one index entry per step.
 * Each step reads the entry first, then the check it names, and loads that check only if it still
 * agrees with the key. The scan keeps just the segment number and a flag; the place within the
 * index is held by gChecksFile.
 */
#include "disburse/reports_scan.h"

#include <cstring>

#include "disburse/check_record.h"
#include "disburse/module_files.h"
#include "records/dates.h"
#include "records/keys.h"
#include "records/records.h"
#include "startup/run_end.h"

namespace {

constexpr int kNumberKeyWidth = 10;
constexpr std::string_view kLastDayOf1999 = "123199";
constexpr std::string_view kFirstDayOf2000 = "010100";
constexpr std::string_view kLocatingCheck = "locating disbursement";
constexpr std::string_view kKeyName = "Key";

bool isDateIndex(int index) { return index == kCheckEntryIndex || index == kCheckDueIndex; }

bool in2000s(std::string_view mmddyy) { return compareDates(mmddyy, kFirstDayOf2000) >= 0; }

// The MMDDYY date of a YYMMDD key.
std::string keyDate(std::string_view key) {
  // Returned as it stands, since substr would throw on a key under two characters.
  if (key.size() < 6) return std::string(key);
  // 991231 gives 123199.
  return std::string(key.substr(2, 4)) + std::string(key.substr(0, 2));
}

}  // namespace

CheckRangeScan::CheckRangeScan(int index, std::string_view from, std::string_view to)
    : index_(index) {
  if (isDateIndex(index)) {
    if (compareDates(from, to) > 0) return;
    // 121599 to 011500 becomes 991215 through 123199, then 000101 through 011500. Starts are in
    // sort form to be sought in the index; ends stay MMDDYY for compareDates.
    if (!in2000s(from) && in2000s(to)) {
      segments_.push_back({dateSortForm(from), std::string(kLastDayOf1999)});
      segments_.push_back({dateSortForm(kFirstDayOf2000), std::string(to)});
    } else {
      segments_.push_back({dateSortForm(from), std::string(to)});
    }
  } else {
    // At equal width text order is number order: 0000000999 sorts before 0000001500.
    std::string first = zeroPadNumber(from, kNumberKeyWidth);
    std::string last = zeroPadNumber(to, kNumberKeyWidth);
    if (first <= last) segments_.push_back({std::move(first), std::move(last)});
  }
}

bool CheckRangeScan::keyInSegment(const std::string& key) const {
  const std::string& last = segments_[segment_].last;
  if (!isDateIndex(index_)) return key <= last;
  const std::string date = keyDate(key);
  // Key 500101 follows the 2000s in the index, yet 010150 compares earlier than an end of 123110;
  // only the century test stops the walk there.
  return in2000s(date) == in2000s(last) && compareDates(date, last) <= 0;
}

bool CheckRangeScan::checkMatchesKey(std::string_view packed, const std::string& key) const {
  switch (index_) {
    case kCheckEntryIndex: return dateSortForm(fieldAt(packed, kCheckEntryDate)) == key;
    case kCheckDueIndex: return dateSortForm(fieldAt(packed, kCheckDueDate)) == key;
    default: return zeroPadNumber(fieldAt(packed, kCheckNumber), kNumberKeyWidth) == key;
  }
}

bool CheckRangeScan::next() {
  char entry[kf::kMaxKeyLength + 1];
  char record[kMaxPackedCheck];
  while (segment_ < segments_.size()) {
    const Segment& segment = segments_[segment_];
    const kf::Status moved =
        positioned_ ? gChecksFile.next(index_, entry, sizeof entry)
                    : gChecksFile.find(index_, segment.startKey, 0, entry, sizeof entry);
    if (moved < kf::kNotFound) {
      reportFileError(kLocatingCheck, kKeyName, segment.startKey, moved, fileNameOf(gChecksFile));
    }
    const std::string key = gChecksFile.currentKey();
    // The start key need not exist: a range from 13 can begin at 999.
    if (moved == kf::kNotFound || !keyInSegment(key)) {
      ++segment_;
      // Makes the next segment begin with a find on its own start key.
      positioned_ = false;
      continue;
    }
    positioned_ = true;

    // The entry's data is the check's primary key and its terminator.
    const int length = gChecksFile.bytesRead();
    const std::string primaryKey(entry, strnlen(entry, static_cast<size_t>(length)));
    const kf::Status found = gChecksFile.find(kCheckPrimaryIndex, primaryKey,
                                              gChecksFile.currentRecordId(), record, sizeof record);
    if (found != kf::kOk) {
      reportFileError(kLocatingCheck, kKeyName, primaryKey, found, fileNameOf(gChecksFile));
    }
    const std::string_view packed(record, static_cast<size_t>(gChecksFile.bytesRead()));
    // Key 991201 is skipped when its check is now due 122099.
    if (!checkMatchesKey(packed, key)) continue;
    unpackCheckRecord(packed);
    return true;
  }
  return false;
}
