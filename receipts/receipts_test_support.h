// Records for the receipts tests: a tenant record with the fields a case
// gives (every other field empty) and a receipt in a field table.
#ifndef RECEIPTS_RECEIPTS_TEST_SUPPORT_H_
#define RECEIPTS_RECEIPTS_TEST_SUPPORT_H_

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "receipts/file_layouts.h"
#include "records/records.h"

namespace receiptstest {

using Fields = std::map<int, std::string>;

// A record of `count` fields, those of `fields` set and the others empty.
inline std::string recordOf(const Fields& fields, int count = 57) {
  std::string record;
  for (int i = 1; i <= count; ++i) {
    const auto it = fields.find(i);
    if (it != fields.end()) record += it->second;
    record += '\0';
  }
  return record;
}

// A receipt as the entry screen leaves it: C, D, E and the five items at
// "0.00" unless given, everything else as given.
inline FieldTable receiptOf(const Fields& fields) {
  FieldTable r;
  for (int field : {kReceiptRent, kReceiptOtherFees, kReceiptLateFee}) r.set(field, "0.00");
  for (int i = 0; i < kItemCount; ++i) r.set(kReceiptFirstItem + i, "0.00");
  for (const auto& [field, text] : fields) r.set(field, text);
  return r;
}

// The fields of a record that differ from another record's, by number.
inline Fields changedFields(const std::string& before, const std::string& after) {
  Fields changed;
  const int count = std::max(countFields(before), countFields(after));
  for (int i = 1; i <= count; ++i) {
    if (fieldAt(before, i) != fieldAt(after, i)) changed[i] = std::string(fieldAt(after, i));
  }
  return changed;
}

}  // namespace receiptstest

#endif  // RECEIPTS_RECEIPTS_TEST_SUPPORT_H_
