/*
 * Lets the user look up a property by typing its id or by paging through a list, and change the
 * current property and date held in gChain. Every lookup and every list page goes through the one
 * shared gPropertyFile, whose position in the index is what carries the list from one page to the
 * next. An answer is stored after the file has confirmed it, so a mistyped id never reaches gChain
 * or a caller's variable. A read fault on the property file ends the run instead of counting as an
 * unknown id.
 */
#include "startup/property_select.h"

#include <vector>

#include "console/input.h"
#include "console/report.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "records/file_fault.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/run_state.h"
#include "startup/header.h"
#include "startup/run_end.h"

namespace {

namespace property = layout::property;

constexpr int kListTitleRow = 4;
constexpr int kListHeadingRow = 6;
constexpr int kFirstListRow = 8;

constexpr std::string_view kSelectTitle = "SET CURRENT PROPERTY";
constexpr std::string_view kListHint = "Press ? for List of Properties";
constexpr std::string_view kMoreHint = "Press ? for more Properties";
constexpr std::string_view kAskCurrent = "Enter Property to be Current or <Return> for no change: ";
constexpr std::string_view kAskAgain =
    "Enter Property to be Current or <Return> for no change (? for list): ";
constexpr std::string_view kListTitle = "List of Properties";
constexpr std::string_view kListHeading =
    "Property ID                 Name                          Address";
constexpr std::string_view kListRule =
    "-----------       ---------------------------   ---------------------------";
constexpr std::string_view kListTemplate = "@                 @                             @";
constexpr std::string_view kDateQuestion = "Enter new date or <Return> for no change: ";

// A property file that cannot be read is no answer: the fatal report. One
// that did not open at start-up has no properties, which the start-up
// leaves the questions to say.
void reportUnreadableProperties(kf::Status s, std::string_view id) {
  if (isFileError(s) && s != kf::kNotOpen) {
    reportFileError("locating property", "Property", id, s, fileNameOf(gPropertyFile));
  }
}

// False covers both an id that is absent and a property file that never opened; other file errors
// do not return from here.
bool propertyExists(const std::string& id) {
  char record[property::kRecordSize];
  const kf::Status s = gPropertyFile.find(property::kIndex, id, 0, record, sizeof record);
  reportUnreadableProperties(s, id);
  return s == kf::kOk;
}

std::string notInGroupMessage(const std::string& id) {
  return "Property name " + id + " is not in current group. Please re-enter.";
}

}  // namespace

bool showPropertyListPage(bool fromStart) {
  clearWorkArea();
  gotoXY(0, kListTitleRow);
  showTitleLine(kListTitle);
  putAt(kListHeading, 0, kListHeadingRow);
  putAt(kListRule, 0, kListHeadingRow + 1);

  char record[property::kRecordSize];
  // Continuing relies on the position the previous page left in gPropertyFile, so no other lookup
  // may come between two pages of one listing.
  kf::Status s = fromStart ? gPropertyFile.first(property::kIndex, record, sizeof record)
                           : gPropertyFile.next(property::kIndex, record, sizeof record);
  std::string line;
  // The read at the end of each pass fetches the record for the next one. With 15 properties, the
  // first page shows 1 to 12 and has read 13, so s is still kOk and more follow; the second shows
  // 13 to 15 and its last read fails. With exactly 12, the read after the twelfth fails and the
  // first page is also the last.
  for (int shown = 0; s == kf::kOk && shown < kPropertiesPerPage; ++shown) {
    // The view is cut to the bytes of this record, so fields cannot pick up remains of a longer
    // record read before it.
    std::string_view data(record, static_cast<size_t>(gPropertyFile.bytesRead()));
    formatTemplateLine(kListTemplate, line,
                       {FieldSpec{'A', std::string(fieldAt(data, property::kIdField))},
                        FieldSpec{'A', std::string(fieldAt(data, property::kNameField))},
                        FieldSpec{'A', std::string(fieldAt(data, property::kAddressField))}});
    putAt(line, 0, kFirstListRow + shown);
    s = gPropertyFile.next(property::kIndex, record, sizeof record);
  }
  reportUnreadableProperties(s, gPropertyFile.currentKey());
  if (s != kf::kOk) return false;
  // A thirteenth property was read to learn that more follow; step back so
  // that the next page starts with it. Should the step fail, the next page
  // merely starts one property later.
  (void)gPropertyFile.previous(property::kIndex, nullptr, 0);
  return true;
}

int selectCurrentProperty() {
  showScreenTitle(kSelectTitle);
  clearWorkArea();
  showMessage(kListHint);
  std::string answer;
  int result = promptFieldOrList(kAskCurrent, "", answer, kPropertyIdWidth);
  bool afterUnknown = false;
  for (;;) {
    // Set again after each unknown id, so a new list request begins at the first property and not
    // where the earlier listing stopped.
    bool fromStart = true;
    while (result == kListRequested) {
      const bool more = showPropertyListPage(fromStart);
      fromStart = false;
      if (more) {
        showMessage(kMoreHint);
        result = promptFieldOrList(afterUnknown ? kAskAgain : kAskCurrent, "", answer,
                                   kPropertyIdWidth);
      } else {
        // After the last page the plain prompt is used, which offers no further list, so this
        // answer leaves the paging loop.
        result = promptField(kAskCurrent, "", answer, kPropertyIdWidth);
      }
    }
    if (result <= 0) return 0;  // empty or given up: no change
    if (propertyExists(answer)) {
      gChain.currentProperty = answer;
      clearMessageLine();
      return 1;
    }
    showMessage(notInGroupMessage(answer));
    result = promptFieldOrList(kAskAgain, "", answer, kPropertyIdWidth);
    afterUnknown = true;
  }
}

// The destination is written for a known id alone; on an empty answer it keeps what the caller had
// in it.
int askProperty(std::string_view prompt, std::string& destination) {
  std::string answer;
  for (;;) {
    if (promptField(prompt, "", answer, kPropertyIdWidth) <= 0) {
      clearMessageLine();
      return 0;
    }
    if (propertyExists(answer)) {
      destination = answer;
      clearMessageLine();
      return 1;
    }
    showMessage(notInGroupMessage(answer));
  }
}

void setCurrentDate() {
  std::string date;
  // Returning here leaves both gChain.currentDate and the date in the header as they were.
  if (promptDate(kDateQuestion, date) == 0) return;
  gChain.currentDate = date;
  showDate(gChain.currentDate);
}

void runSetCurrentProperty() {
  // The result is not needed: redrawing the header with an unchanged property does no harm, and
  // the work area has to be cleared of the list either way.
  selectCurrentProperty();
  showCurrentProperty(gChain.currentProperty);
  clearWorkArea();
}
