// The settings of the system file that check writing reads (index 3 of
// system.fle, one entry per setting name, the value as text):
//
//   "CHECKTYPE"  the check form type (check_form.h)
//   "CHECKPDF"   set: check runs are written as PDF files for laser check
//                stock into this directory instead of going to the printer
//   "PDFLEFT",   inches the PDF pages are moved right and down (negative:
//   "PDFTOP"     left and up) to meet the printer's margins; default 0
//   "PP..."      the positive-pay file (positive_pay_settings.h)
#ifndef RECORDS_SYSTEM_SETTINGS_H_
#define RECORDS_SYSTEM_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"
#include "records/layouts.h"

// The value of the setting found exactly, up to its terminator and at most
// `size` bytes of it; empty when the setting is not there. Only a setting
// the file does not have is not set: a system file that cannot be read is
// handed back as the fault "locating system setting" with the setting's
// name (*value then empty), for the caller to report.
MaybeFault readSystemSetting(kf::KeyedFile& system, std::string_view name, int size,
                             std::optional<std::string>* value);
// The same for a setting whose absence means an empty value (the data
// drive, the PDF directory): *value is empty when it is not set.
MaybeFault readSystemText(kf::KeyedFile& system, std::string_view name, int size,
                          std::string* value);

// Where a check run goes as PDF: the directory, and the offsets in inches.
struct PdfPlacement {
  std::string directory;  // empty: check runs go to the printer
  double left = 0;
  double top = 0;
};
// Faults as for readSystemSetting.
MaybeFault readPdfPlacement(kf::KeyedFile& system, PdfPlacement* placement);

#endif  // RECORDS_SYSTEM_SETTINGS_H_
