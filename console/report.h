// Report output: the destination, the printer channel, one line, the form
// feed, centring, "@" template lines, the pause between the lines of a
// screen listing and cashdesk's standard page header. Every report line is
// plain text of 79 columns.
#ifndef CONSOLE_REPORT_H_
#define CONSOLE_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

// The destination of a report: one letter.
using ReportDevice = char;
inline constexpr ReportDevice kScreenDevice = 'S';
inline constexpr ReportDevice kPrinterDevice = 'P';      // paged
inline constexpr ReportDevice kContinuousDevice = 'C';   // printer without page breaks
inline constexpr ReportDevice kNoReport = 13;            // the Return key: no report

inline constexpr int kReportWidth = 79;

// The printer while a "P" or "C" report runs.
extern platform::PrinterDevice printerHandle;

// Opens the printer device "PRN" into printerHandle for a job. False when
// it cannot be opened (the caller tells the user).
bool openPrinter();
// Ends the printer job. False when the job did not reach the printer whole:
// a write failed or the printer command did not end with status 0. The job
// then does not count as printed, and the caller tells the user with
// showPrinterError.
bool closePrinter();
// ">> Printer error: " and why the job failed (printerHandle's failure);
// showPrinterError shows it highlighted on the message line.
std::string printerErrorMessage();
void showPrinterError();

// "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end: " on the
// prompt line; keys (upper-cased) until S, P, C or Return. The letter is
// echoed. Returns it, or kNoReport.
ReportDevice askReportDevice();

// "S": the line and CR LF on the screen; "P" or "C": the line and "\r\n" to
// the printer; any other device: nothing. The line ends at its first zero
// byte.
void writeReportLine(ReportDevice device, std::string_view line);

// A form feed and "\r\n" to the printer.
void printerFormFeed();

// Fills line with the text centred in 80 columns, at offset (80 - length)
// / 2, and cuts the line to 79 columns; returns the offset. A text longer
// than 80 characters gives 79 blanks and 0.
int centerLine(std::string_view text, std::string& line);
// The centred line at the current position.
void showCentered(std::string_view text);
// Clears to the end of the line, writes (80 - length) / 2 - 1 blanks, then
// the text between blanks in reverse video.
void showTitleLine(std::string_view text);

// One "@" marker of a template line, in the order of the markers.
struct FieldSpec {
  char kind = 'A';             // 'A' text, 'N' number, '$' money, 'D' date, 'P' telephone
  std::string value;           // numbers and money as decimal text, dates as MMDDYY
  std::int16_t width = 0;      // 'N' and '$'
  std::int16_t decimals = 0;   // 'N' and '$'
};

// Builds a line of exactly 79 columns from the template (cut to 79), the
// k-th marker taking the k-th field:
// - 'A': left-aligned, cut or padded, over the blanks that follow the
//   marker up to the next text of the line, less one column (one blank
//   always stays before the next text);
// - 'N' / '$': the number / money form with the field's width (cut to the
//   end of the line) and decimals;
// - 'D': MM/DD/YY; a 'D' marker beyond column 73 ends the walk, leaving it
//   and every later marker as "@";
// - 'P': the telephone form;
// - any other kind, and a marker without a field, stays "@".
// Nothing is ever written beyond column 78.
void formatTemplateLine(std::string_view templ, std::string& line,
                        const std::vector<FieldSpec>& fields);

// The template line built from the fields, to the device.
void writeTemplate(ReportDevice device, std::string_view templ,
                   const std::vector<FieldSpec>& fields);
// The text centred in the line, to the device.
void writeCentered(ReportDevice device, std::string_view text);
// The date line of a report header: the current date, and on "P" the page
// number at column 74.
void writeDateLine(ReportDevice device, int page);

// Between the lines of a screen listing: 1 when the user asked to stop,
// else 0. A waiting key other than S (either case) is dropped silently; S
// asks "Press <Space Bar> to continue or <Return> to end: " on a new line,
// and Return then stops while any other key goes on.
int checkReportPause();

// cashdesk's page header: a "=" rule, the date (and on "P" the page number
// at column 74), the centred title, the current property's name and two
// address lines centred, the subtitle when not empty, a "=" rule, with
// empty lines between. The property comes from index 1 of gPropertyFile,
// whose current entry is found again afterwards. Returns the number of
// lines written: 11 with a subtitle, else 10.
int printReportHeader(std::string_view title, std::string_view subtitle, int page,
                      ReportDevice device);

#endif  // CONSOLE_REPORT_H_
