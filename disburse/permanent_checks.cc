/*
 * Moves permanent checks on to a chosen month: the old record becomes a one-time check, and a copy
 * with a new due date carries the permanent mark on. The run asks for the period, lists the places
 * of the templates, then finds each again, unpacks it into the shared gFields and gLines and
 * passes it to trySetUpCheck. That call needs both the primary index and the working copy to be on
 * the same template.
 */
#include "disburse/permanent_checks.h"

#include <cctype>
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_record.h"
#include "disburse/check_totals.h"
#include "disburse/entry_screen.h"
#include "disburse/run_state.h"
#include "keyedfile/unit_of_work.h"
#include "records/dates.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kTitle = "SET UP CHECKS";
constexpr std::string_view kMonthPrompt = "Enter month to set checks up for (1 to 12): ";
constexpr std::string_view kYearPrompt = "Enter year to set checks up for: ";
constexpr std::string_view kSelectQuestion = "Select Checks (Y/N) ? ";
constexpr std::string_view kCheckQuestion = "Set up this check (Y/N) ? ";
constexpr int kMonthWidth = 2;
constexpr int kYearWidth = 2;
constexpr std::string_view kJanuary = "01";

constexpr std::string_view kLocatingCheck = "locating disbursement";
constexpr std::string_view kUpdatingCheck = "updating check record";
constexpr std::string_view kKeyName = "Key";

// A one- or two-digit answer as two digits; empty for anything else.
std::string twoDigits(std::string_view answer) {
  if (answer.empty() || answer.size() > 2) return "";
  for (char c : answer) {
    // The cast matters because isdigit is undefined for negative char values.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return "";
  }
  return answer.size() == 1 ? "0" + std::string(answer) : std::string(answer);
}

// The last day of the month in the year, by the calendar of every date of
// the suite.
int lastDayOf(std::string_view month, std::string_view year) {
  // Tries 31, 30 and 29 in turn; 28 needs no test, as every month has it. For month 02, year 85
  // refuses all three and gives 28, while year 00 accepts 29.
  for (int day = 31; day > 28; --day) {
    if (isValidDate(std::string(month) + std::to_string(day) + std::string(year)) != 0) return day;
  }
  return 28;
}

// The question until it has an answer the check accepts; empty when the
// user gives the question up with Escape.
std::string askUntil(std::string_view prompt, int width, std::string (*accept)(std::string_view)) {
  for (;;) {
    std::string answer;
    if (promptField(prompt, "", answer, width) == kEscaped) return "";
    std::string value = accept(answer);
    // An empty value means the answer was refused and is asked for again, so an empty result can
    // only come from Escape.
    if (!value.empty()) return value;
  }
}

}  // namespace

// Converting to a number first lets " 9" through as "09", while "0", "13" and "ab" fall outside
// the range and give an empty text.
std::string setUpMonth(std::string_view answer) {
  const std::int32_t month = textToLong(answer);
  if (month < 1 || month > 12) return "";
  return twoDigits(std::to_string(month));
}

// The year stays text throughout, so "00" is a valid answer and comes back unchanged.
std::string setUpYear(std::string_view answer) { return twoDigits(answer); }

// Dates are MMDDYY, so the day sits at offset 2. Due 013185 copied to month 04 of 85 becomes
// 043085, because 31 exceeds April's last day; 021585 copied to 03 keeps its 15.
std::string copyDueDate(std::string_view templateDue, std::string_view month,
                        std::string_view year) {
  std::string day(templateDue.substr(2, 2));
  // The digit tests guard std::stoi, which throws on text that holds no number. A day that is not
  // two digits is carried over as it stands.
  if (day.size() == 2 && std::isdigit(static_cast<unsigned char>(day[0])) != 0 &&
      std::isdigit(static_cast<unsigned char>(day[1])) != 0) {
    const int last = lastDayOf(month, year);
    if (std::stoi(day) > last) day = std::to_string(last);
  }
  return std::string(month) + day + std::string(year);
}

bool alreadySetUp(std::string_view templateDue, std::string_view month, std::string_view year) {
  // The size test must come first: substr throws when its start lies beyond the end of the text.
  return templateDue.size() == 6 && templateDue.substr(0, 2) == month &&
         templateDue.substr(4, 2) == year;
}

// Only collects places and changes nothing. Setting up during the walk would add copies to the
// index being walked, and a copy entered today sorts after its template, so the walk would meet it
// again.
MaybeFault findTemplates(kf::KeyedFile& checks, std::vector<CheckPlace>* templates) {
  templates->clear();
  char record[kMaxPackedCheck];
  kf::Status s = checks.first(kCheckPrimaryIndex, record, sizeof record);
  for (; s == kf::kOk; s = checks.next(kCheckPrimaryIndex, record, sizeof record)) {
    const std::string_view packed(record, static_cast<std::size_t>(checks.bytesRead()));
    if (statusLetter(fieldAt(packed, kCheckType)) == 'P') {
      templates->push_back({checks.currentKey(), checks.currentRecordId()});
    }
  }
  // Running off the end of the index gives kNotFound; any other status that stops the loop is a
  // fault.
  if (s != kf::kNotFound) return FileFault{kLocatingCheck, "", "", s, fileNameOf(checks)};
  return std::nullopt;
}

MaybeFault trySetUpCheck(kf::KeyedFile& checks, std::string_view stored, std::string_view month,
                         std::string_view year) {
  // Both writes share one unit, so a failure cannot leave the old check one-time without a
  // permanent successor.
  kf::UnitOfWork unit;
  auto giveUp = [&unit](FileFault fault) -> MaybeFault {
    unit.rollback();
    return fault;
  };

  std::string oneTime(stored);
  std::string type(fieldAt(stored, kCheckType));
  type[0] = 'O';
  replaceField(oneTime, kCheckType, type);
  // updateCurrent rewrites the entry the primary index stands on, so nothing may move that
  // position between the caller's find and this call.
  const kf::Status updated =
      checks.updateCurrent(kCheckPrimaryIndex, oneTime.data(), static_cast<int>(oneTime.size()));
  if (updated != kf::kOk) return giveUp(FileFault{kUpdatingCheck, "", "", updated, fileNameOf(checks)});

  FieldTable& f = gFields;
  const std::string& today = gChain.currentDate;
  // Fields not set here, such as type P, payee and amount, pass to the copy as unpacked. The old
  // check keeps its number and cleared mark, because its new text was built from stored and not
  // from gFields.
  f.set(kCheckNumber, "");
  f.set(kCheckCleared, "");
  f.set(kCheckDueDate, copyDueDate(fieldAt(stored, kCheckDueDate), month, year));
  f.set(kCheckEntryDate, today);
  f.set(kCheckLastUpdate, today);
  // Y marks the copy as still to be printed and posted; the template may hold the dates on which
  // that was done.
  f.set(kCheckPrintStatus, "Y");
  f.set(kCheckPostStatus, "Y");
  if (MaybeFault fault = tryAddCheckRecord(checks, gLines.count)) return giveUp(*fault);

  const kf::Status committed = unit.commit();
  if (committed != kf::kOk) {
    return FileFault{kUpdatingCheck, "", "", committed, fileNameOf(checks)};
  }
  return std::nullopt;
}

void setUpPermanentChecks() {
  showScreenTitle(kTitle);
  clearWorkArea();
  const std::string month = askUntil(kMonthPrompt, kMonthWidth, setUpMonth);
  if (month.empty()) return;
  // January may belong to the coming year, so only it asks for one. Other months take the last two
  // digits of the current date: on 022085, month 03 means 03/85.
  const std::string year = month == kJanuary ? askUntil(kYearPrompt, kYearWidth, setUpYear)
                                             : gChain.currentDate.substr(4, 2);
  if (year.empty()) return;
  const std::string period = month + "/" + year;
  if (askYesNo("Set up checks for " + period + " (Y/N) ? ") != 'Y') return;
  const bool select = askYesNo(kSelectQuestion) == 'Y';
  if (select) showCheckLabels(true);

  std::vector<CheckPlace> templates;
  if (MaybeFault fault = findTemplates(gChecksFile, &templates)) reportFault(*fault);
  int setUp = 0;
  int passedOver = 0;
  char record[kMaxPackedCheck];
  for (const CheckPlace& place : templates) {
    // Searches by key and record id together, since checks with the same payee and entry date
    // share a key. It also puts the index back on the template for the update.
    const kf::Status found =
        gChecksFile.find(kCheckPrimaryIndex, place.key, place.id, record, sizeof record);
    if (found != kf::kOk) {
      reportFileError(kLocatingCheck, kKeyName, place.key, found, fileNameOf(gChecksFile));
    }
    const std::string stored(record, static_cast<std::size_t>(gChecksFile.bytesRead()));
    // This makes a second run for the same month harmless: the copies from the first are permanent
    // and already due in it, so they are counted and skipped.
    if (alreadySetUp(fieldAt(stored, kCheckDueDate), month, year)) {
      ++passedOver;
      continue;
    }
    // Fills gFields and gLines, which both the display and trySetUpCheck work from.
    unpackCheckRecord(stored);
    if (select) {
      showCheck(false);
      // A declined check stays unchanged and enters neither count.
      if (askYesNo(kCheckQuestion) != 'Y') {
        clearCheck(false);
        continue;
      }
    }
    if (MaybeFault fault = trySetUpCheck(gChecksFile, stored, month, year)) reportFault(*fault);
    ++setUp;
    if (select) clearCheck(false);
  }
  showMessage(">> Checks set up for " + period + ": " + std::to_string(setUp) +
              ". Already set up, passed over: " + std::to_string(passedOver) + ".");
  waitForKey();
}
