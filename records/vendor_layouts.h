// The record layouts of the disbursement module's shared files: vendors,
// owners and the vendor check history. The conventions of every layout
// (fields, key parts, record ids, read sizes) are those of layouts.h.
#ifndef RECORDS_VENDOR_LAYOUTS_H_
#define RECORDS_VENDOR_LAYOUTS_H_

#include "records/layouts.h"

namespace layout {

// "vendor", the vendor file, maintained by the suite's other programs.
// Index 1: one record per vendor, key = the vendor id (entered with up to
// 5 characters), record id 0; a vendor is taken only when found exactly.
// Read whole: check posting rewrites the record.
//
//   field  content
//   1      vendor id
//   2      name
//   3      address
//   4      city and state
//   5      zip code
//   8      payments to date (amount); check posting adds each check
//   10     date of the last payment MMDDYY, set by check posting
namespace vendor {
inline constexpr const char* kBaseName = "vendor";
inline constexpr int kIndex = 1;
inline constexpr int kIdWidth = 5;

inline constexpr int kIdField = 1;
inline constexpr int kNameField = 2;
inline constexpr int kAddressField = 3;
inline constexpr int kCityStateField = 4;
inline constexpr int kZipField = 5;
inline constexpr int kPaymentsField = 8;
inline constexpr int kLastPaymentField = 10;
// Fields up to the last one these programs use (suite init makes this many).
inline constexpr int kFieldCount = kLastPaymentField;
}  // namespace vendor

// "owner", the owner file, maintained by the suite's other programs and
// read by the owner withdrawal checks. Index 1: key = the property id
// padded to 10 followed by the name key of the owner's name (19
// characters), record id 0.
//
//   field  content
//   1      owner name, last name first ("SMITH, JOHN")
//   2      address
//   4      city and state
//   5      zip code
//   8      the owner's share of the property in percent
namespace owner {
inline constexpr const char* kBaseName = "owner";
inline constexpr int kIndex = 1;
inline constexpr int kKeyLength = kPropertyKeyWidth + kNameKeyWidth;
static_assert(kKeyLength == 19);

inline constexpr int kNameField = 1;
inline constexpr int kAddressField = 2;
inline constexpr int kCityStateField = 4;
inline constexpr int kZipField = 5;
inline constexpr int kShareField = 8;
inline constexpr int kFieldCount = kShareField;
}  // namespace owner

// "vchecks", the vendor check history: one record per check posted to a
// known vendor, written by the posting engine (addVendorCheck).
//
//   index  key                                   record id      data
//   1      vendor id padded or cut to 5, sort    a new one per  the record
//          form of the check's entry date (11)   record
//   2      check number zero-padded to 10        the record's   the index-1 key and
//                                                               its terminator (12)
//
//   field  content
//   1      vendor id
//   2      the check's entry date MMDDYY (not the posting date)
//   3      check amount
//   4      check number
//   5      "N" when written; its other values belong to other programs
namespace vchecks {
inline constexpr const char* kBaseName = "vchecks";
inline constexpr int kRecordIndex = 1;
inline constexpr int kNumberIndex = 2;
inline constexpr int kKeyVendorWidth = vendor::kIdWidth;
inline constexpr int kRecordKeyLength = kKeyVendorWidth + kDateKeyWidth;
static_assert(kRecordKeyLength == 11);
inline constexpr int kNumberKeyWidth = 10;

inline constexpr int kVendorIdField = 1;
inline constexpr int kDateField = 2;
inline constexpr int kAmountField = 3;
inline constexpr int kCheckNumberField = 4;
inline constexpr int kMarkField = 5;
inline constexpr int kFieldCount = 5;
inline constexpr const char* kNewMark = "N";
}  // namespace vchecks

}  // namespace layout

#endif  // RECORDS_VENDOR_LAYOUTS_H_
