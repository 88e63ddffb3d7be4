// The layout of the positive-pay file, which banks define each their own
// way. Kept in index 3 of the system file, one setting per name:
//
//   PPACCOUNT  the bank account number; set, it turns positive pay on
//   PPDIR      the directory the files are written to (default: the
//              data directory, where the programs run)
//   PPFORMAT   CSV (RFC 4180 quoting, CR LF line ends) or FIXED (fixed
//              columns, CR LF line ends); default CSV
//   PPCOLUMNS  the columns in order, separated by commas, from ACCOUNT,
//              NUMBER, DATE, AMOUNT, PAYEE and CODE, each with ":width"
//              for FIXED if not the default; default
//              ACCOUNT,NUMBER,DATE,AMOUNT,PAYEE,CODE
//   PPDATE     MMDDYY or YYYYMMDD; default MMDDYY
//   PPAMOUNT   POINT (1234.56) or CENTS (123456); default POINT
//   PPHEADER   Y: a header record first          default N
//   PPTRAILER  Y: a trailer record last          default N
//   PPISSUE    the code of an issued check       default I
//   PPVOID     the code of a void                default V
//
// Fixed columns: ACCOUNT, NUMBER and AMOUNT right-justified with zeros,
// DATE and CODE as they are, PAYEE left-justified with blanks and cut at its
// width; the default widths are 15, 10, 6 or 8 (the date form), 12, 40 and
// 1. A value other than the payee that does not fit its column is refused,
// never cut.
#ifndef RECORDS_POSITIVE_PAY_SETTINGS_H_
#define RECORDS_POSITIVE_PAY_SETTINGS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

enum class PayColumn { kAccount, kNumber, kDate, kAmount, kPayee, kCode };

struct PayColumnSpec {
  PayColumn column;
  int width;  // FIXED only
};

struct PositivePaySettings {
  std::string account;
  std::string directory = ".";
  bool fixed = false;
  std::vector<PayColumnSpec> columns;
  bool fullYear = false;  // YYYYMMDD, else MMDDYY
  bool cents = false;
  bool header = false;
  bool trailer = false;
  std::string issueCode = "I";
  std::string voidCode = "V";
};

// The setting names, in the order above.
extern const std::vector<std::string_view> kPositivePaySettingNames;

// Builds the settings from a lookup of the setting values (nullopt: not
// set). False, with the reason in *problem ("PPFORMAT: XML is neither CSV
// nor FIXED"), when a value is not one the layout knows or PPACCOUNT is
// not set.
bool positivePaySettingsFrom(
    const std::function<std::optional<std::string>(std::string_view)>& value,
    PositivePaySettings* settings, std::string* problem);

// The same from index 3 of the system file: *problem is empty when the
// settings will do, else the reason. A system file that cannot be read is
// handed back as the fault of readSystemSetting (system_settings.h), never
// taken for settings that are not there.
MaybeFault readPositivePaySettings(kf::KeyedFile& system, PositivePaySettings* settings,
                                   std::string* problem);

#endif  // RECORDS_POSITIVE_PAY_SETTINGS_H_
