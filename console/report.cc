/*
 * Builds report lines as text and sends them to the screen or the printer. A template or a text to
 * centre is first turned into a 79-column line, and writeReportLine then picks the device. The
 * printer routines share printerHandle, so a printed report needs openPrinter before its first
 * line and closePrinter after its last. The page header also reads the current date and property
 * from gChain and looks the property up in gPropertyFile, putting that file's position back before
 * it writes.
 */
#include "console/report.h"

#include <algorithm>
#include <string>

#include "console/format.h"
#include "console/input.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/run_state.h"

platform::PrinterDevice printerHandle;

namespace {

constexpr int kCenterWidth = 80;
constexpr int kLastDateColumn = 73;
constexpr int kDateWidth = 8;
constexpr std::string_view kDevicePrompt =
    "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end: ";
constexpr std::string_view kPausePrompt = "Press <Space Bar> to continue or <Return> to end: ";
// The date at column 0 and the page number at column 74.
const std::string kPageTemplate = "@" + std::string(68, ' ') + "page @";
constexpr std::string_view kDateTemplateLine = "@";

// The text up to its first zero byte.
std::string_view terminated(std::string_view text) {
  // Without a zero byte find gives npos, the largest size_t, and min brings it back to the text's
  // own length.
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

// Copies what fits of `bytes` into the line from column p.
void place(std::string& line, int p, std::string_view bytes) {
  // p must not lie beyond the line's end, or the unsigned subtraction wraps. As many columns are
  // replaced as bytes are put in, so the line keeps its length.
  const size_t room = line.size() - static_cast<size_t>(p);
  line.replace(static_cast<size_t>(p), std::min(room, bytes.size()), bytes.substr(0, room));
}

// The width of an "A" field at p: the blanks after the marker up to the next
// text of the line (or its end), less one column.
int textFieldWidth(const std::string& line, int p) {
  // The marker's own column belongs to the field. In kPageTemplate the marker at 0 is followed by
  // text at 69, so the width is 69 - 0 - 1 = 68 and column 68 stays blank. Text directly after the
  // marker gives 0.
  int next = p + 1;
  while (next < static_cast<int>(line.size()) && line[static_cast<size_t>(next)] == ' ') ++next;
  return next - p - 1;
}

}  // namespace

bool openPrinter() { return printerHandle.open(); }

bool closePrinter() { return printerHandle.close(); }

std::string printerErrorMessage() { return ">> Printer error: " + printerHandle.failure(); }

void showPrinterError() { showError(printerErrorMessage()); }

ReportDevice askReportDevice() {
  showPrompt(kDevicePrompt);
  for (;;) {
    // Return is no letter and passes upperCaseKey unchanged, so it can be compared with kNoReport
    // directly.
    int k = upperCaseKey(readPlainKey());
    if (k == kNoReport) return kNoReport;
    if (k == kScreenDevice || k == kPrinterDevice || k == kContinuousDevice) {
      putChar(static_cast<char>(k));
      return static_cast<ReportDevice>(k);
    }
  }
}

void writeReportLine(ReportDevice device, std::string_view line) {
  // Write results are not looked at here: a failed printer write comes to light when closePrinter
  // returns false.
  line = terminated(line);
  if (device == kScreenDevice) {
    putText(line);
    newLine();
  } else if (device == kPrinterDevice || device == kContinuousDevice) {
    printerHandle.write(line);
    printerHandle.write("\r\n");
  }
}

void printerFormFeed() { printerHandle.write("\f\r\n"); }

int centerLine(std::string_view text, std::string& line) {
  text = terminated(text);
  // The text must not be a view into line, which is overwritten here. The centring is done in 80
  // columns before the cut to 79: a text of 20 characters starts at column 30, and one of exactly
  // 80 loses its last character.
  line.assign(kCenterWidth, ' ');
  int offset = 0;
  if (static_cast<int>(text.size()) <= kCenterWidth) {
    offset = (kCenterWidth - static_cast<int>(text.size())) / 2;
    line.replace(static_cast<size_t>(offset), text.size(), text);
  }
  line.resize(kReportWidth);
  return offset;
}

void showCentered(std::string_view text) {
  std::string line;
  centerLine(text, line);
  putText(line);
}

void showTitleLine(std::string_view text) {
  text = terminated(text);
  clearToEndOfLine();
  // One blank fewer than centerLine's offset, because the reversed blank takes that column. From
  // column 0, a text of 20 gets 29 plain blanks and the reversed one, and so starts at column 30
  // as well. A text of 77 or more gets no plain blanks.
  for (int i = (kCenterWidth - static_cast<int>(text.size())) / 2 - 1; i > 0; --i) putChar(' ');
  setReverse();
  putChar(' ');
  putText(text);
  putChar(' ');
  setNormal();
}

void formatTemplateLine(std::string_view templ, std::string& line,
                        const std::vector<FieldSpec>& fields) {
  templ = terminated(templ);
  // The cut comes before the copy so that the replace below cannot make the line longer than
  // kReportWidth.
  templ = templ.substr(0, std::min(templ.size(), static_cast<size_t>(kReportWidth)));
  line.assign(kReportWidth, ' ');
  line.replace(0, templ.size(), templ);

  size_t k = 0;
  // The walk reads the template and not the line being filled, so an "@" inside a field's value is
  // never taken for a marker, and a marker that an earlier wide field has covered still gets its
  // own field.
  for (int p = 0; p < static_cast<int>(templ.size()); ++p) {
    if (templ[static_cast<size_t>(p)] != '@') continue;
    if (k == fields.size()) break;  // markers without a field stay "@"
    // The field is used up even when its kind is unknown or its width comes out as zero, so later
    // markers keep their own fields.
    const FieldSpec& f = fields[k++];
    switch (f.kind) {
      case 'A': {
        // Measured on the padded line, so a last marker has the blanks up to column 78 to use. The
        // page marker at 74 gives 79 - 74 - 1 = 4 columns.
        const int width = textFieldWidth(line, p);
        if (width <= 0) break;
        std::string field(static_cast<size_t>(width), ' ');
        copyPadded(field.data(), terminated(f.value), width);
        place(line, p, field);
        break;
      }
      case 'N':
      case '$': {
        // A width of 12 at column 70 becomes 79 - 70 = 9, and the number is then formatted for 9
        // columns instead of being chopped afterwards.
        const int width = std::min<int>(f.width, kReportWidth - p);
        if (width <= 0) break;
        std::string field(static_cast<size_t>(width), ' ');
        if (f.kind == 'N') {
          formatNumberField(field.data(), terminated(f.value), width, f.decimals);
        } else {
          formatMoneyField(field.data(), terminated(f.value), width, f.decimals);
        }
        place(line, p, field);
        break;
      }
      case 'D': {
        // A return, since a break would only leave the switch and the walk would go on.
        if (p > kLastDateColumn) return;  // this marker and all later ones stay "@"
        char field[kDateWidth];
        formatDateField(field, terminated(f.value));
        place(line, p, std::string_view(field, kDateWidth));
        break;
      }
      case 'P': {
        std::string_view digits = terminated(f.value);
        // formatPhone is given no buffer size, so the field must have room for more than the
        // digits beforehand. A result of zero or less places nothing and leaves the "@".
        std::string field(digits.size() + 32, ' ');
        const int n = formatPhone(field.data(), digits);
        place(line, p, std::string_view(field.data(), static_cast<size_t>(std::max(n, 0))));
        break;
      }
      default:
        break;
    }
  }
}

int checkReportPause() {
  // getKey waits for a key, so it is called only when one is already there; otherwise the listing
  // would stop at each line.
  if (keyWaiting() == 0) return 0;
  int k = getKey();
  if (k == 0) {
    getKey();  // a function or cursor key: both halves are dropped
    return 0;
  }
  if (upperCaseKey(k) != 'S') return 0;
  newLine();
  putText(kPausePrompt);
  if (readPlainKey() == kNoReport) return 1;
  // Ends the line holding the prompt, so that the next report line starts on a line of its own.
  newLine();
  return 0;
}

void writeTemplate(ReportDevice device, std::string_view templ,
                   const std::vector<FieldSpec>& fields) {
  std::string line;
  formatTemplateLine(templ, line, fields);
  writeReportLine(device, line);
}

void writeCentered(ReportDevice device, std::string_view text) {
  std::string line;
  centerLine(text, line);
  writeReportLine(device, line);
}

void writeDateLine(ReportDevice device, int page) {
  if (device == kPrinterDevice) {
    // The fields follow the order of the markers: the date for the one at column 0, the page for
    // the one at column 74.
    writeTemplate(device, kPageTemplate,
                  {{'D', gChain.currentDate, 0, 0}, {'A', std::to_string(page), 0, 0}});
  } else {
    writeTemplate(device, kDateTemplateLine, {{'D', gChain.currentDate, 0, 0}});
  }
}

int printReportHeader(std::string_view title, std::string_view subtitle, int page,
                      ReportDevice device) {
  // The name and address lines of the current property, looked up without
  // disturbing a walk over the property file.
  std::string name, address, cityLine;
  namespace property = layout::property;
  kf::KeyedFile& file = gPropertyFile;
  // A read into no buffer, made only to learn whether the file has a current entry. Key and record
  // id must be saved before the find below, which moves the position; both are needed to find the
  // same entry again.
  const bool positioned = file.readCurrent(property::kIndex, nullptr, 0) >= 0;
  const std::string savedKey = file.currentKey();
  const std::int32_t savedId = file.currentRecordId();
  char record[property::kHeaderRecordSize];
  // When the property is not found the three texts stay empty and are written as blank lines, so
  // the header keeps its height.
  if (file.find(property::kIndex, gChain.currentProperty, 0, record, sizeof record) == 0) {
    const int length = std::clamp(file.bytesRead(), 0, property::kHeaderRecordSize);
    const std::string_view r(record, static_cast<size_t>(length));
    name = fieldAt(r, property::kNameField);
    address = fieldAt(r, property::kAddressField);
    cityLine = std::string(fieldAt(r, property::kCityStateField)) + " " +
               std::string(fieldAt(r, property::kZipField));
  }
  // Back to where the caller stood; should the entry be gone, the index has
  // no position and the caller's next read starts again from the first.
  if (positioned) (void)file.find(property::kIndex, savedKey, savedId, nullptr, 0);

  const std::string rule(kReportWidth, '=');
  std::string line;
  int count = 0;
  auto write = [&](std::string_view text) {
    writeReportLine(device, text);
    ++count;
  };
  // Hides the function of the same name inside this routine, so that centred lines are counted
  // too.
  auto writeCentered = [&](std::string_view text) {
    centerLine(text, line);
    write(line);
  };

  write(rule);
  writeDateLine(device, page);
  // writeDateLine does not go through the counting lambda, so its line is added by hand.
  ++count;
  write("");
  writeCentered(title);
  write("");
  writeCentered(name);
  writeCentered(address);
  writeCentered(cityLine);
  write("");
  if (!terminated(subtitle).empty()) write(subtitle);
  write(rule);
  return count;
}
