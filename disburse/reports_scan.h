// The walk over a range of checks in the order of one of the checks file's
// secondary indexes: entry date (index 2), due date (index 3) or check
// number (index 4). Each check is read through its primary key and loaded
// into the working copy (field table and line table), so index 1 of
// gChecksFile stands on it and the caller may rewrite it in place.
//
// Date keys hold the YYMMDD sort form as stored, so in key order the years
// 00 to 49 (2000 to 2049) come before 50 to 99 (1950 to 1999). A date
// range is walked in calendar order all the same: the part of the range in
// the 1900s first, then the part in the 2000s, each compared by calendar.
#ifndef DISBURSE_REPORTS_SCAN_H_
#define DISBURSE_REPORTS_SCAN_H_

#include <string>
#include <string_view>
#include <vector>

class CheckRangeScan {
 public:
  // The checks of `index` (kCheckEntryIndex or kCheckDueIndex: `from` and
  // `to` are MMDDYY dates; kCheckNumberIndex: check numbers as text, which
  // compare as numbers of up to 10 digits) from `from` through `to`. A
  // range whose end lies before its start holds no check.
  CheckRangeScan(int index, std::string_view from, std::string_view to);

  // Moves to the next check of the range and loads it into the working
  // copy; false once the range is done. An index entry whose check no
  // longer has the date or number of the entry's key (a key left behind by
  // an earlier failure) is passed over, so no check is listed twice. An
  // entry whose check is not in index 1, or a file that cannot be read,
  // ends the run through the fatal report ("locating disbursement").
  bool next();

 private:
  // One stretch of the range within one century: entries from startKey on
  // while their key lies within `last` (a date, or a zero-filled number).
  struct Segment {
    std::string startKey;
    std::string last;
  };

  // Is the key of the current entry inside the current segment?
  bool keyInSegment(const std::string& key) const;
  // Does the stored check have the date or number that the key says?
  bool checkMatchesKey(std::string_view packed, const std::string& key) const;

  int index_;
  std::vector<Segment> segments_;
  size_t segment_ = 0;
  bool positioned_ = false;  // the index stands inside the current segment
};

#endif  // DISBURSE_REPORTS_SCAN_H_
