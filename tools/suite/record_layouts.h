// The records a description names field by field: properties, tenants,
// vendors, owners. Each layout maps the description's names onto the field
// numbers of the record, with the defaults that every record of its kind
// carries, so records made here have the shape of the suite's own.
#ifndef TOOLS_SUITE_RECORD_LAYOUTS_H_
#define TOOLS_SUITE_RECORD_LAYOUTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "tools/suite/description_reader.h"

enum class FieldKind {
  kText,         // printable text up to maxLength
  kKeyText,      // text that keys build on: not empty, no blank at either end
  kAmount,       // two-decimal money text
  kDate,         // MMDDYY
  kNumber,       // decimal text of at least 0
  kFeeTerms,     // "6%", "$50.00", "5% + $25", or empty
  kPendingFlag,  // true: "N" (charges not yet in the balance); false: "Y"
  kAmountList,   // up to `count` amounts in fields field .. field+count-1
  kChargeList,   // up to `count` item charges: amount, "12.5%" or a share "1/1"
};

struct NamedField {
  std::string_view name;
  int field;
  FieldKind kind;
  int maxLength = 79;
  int count = 1;
  bool required = false;
};

struct DefaultField {
  int field;
  std::string_view text;
};

struct RecordLayout {
  int fieldCount;  // fields every record of the kind has
  std::vector<NamedField> fields;
  std::vector<DefaultField> defaults;
  int maxRecordLength;  // the buffer the programs read the record with; 0: none
};

// The layouts of the records a description names field by field.
const RecordLayout& propertyLayout();
// The management company of a property: fields 26 to 29.
const RecordLayout& managementLayout();
const RecordLayout& tenantLayout();
const RecordLayout& vendorLayout();
const RecordLayout& ownerLayout();

// Record fields indexed from 1 (entry 0 unused).
using RecordFields = std::vector<std::string>;

// A record of the layout with its defaults: fieldCount fields.
RecordFields defaultRecord(const RecordLayout& layout);

// Reads the named members of the object and its "extra_fields" ({"12":
// "text"}: fields 1 to 59 that no named member of the object fills) into
// `fields`, which grows for extra fields past its end. Members listed in
// `alsoKnown` are left to the caller; any other member is a problem, and so
// is a required member that is missing. Returns reader.ok().
bool readRecordFields(DescriptionReader& reader, const Json& object, const RecordLayout& layout,
                      const std::vector<std::string_view>& alsoKnown, RecordFields& fields);

// A problem when the packed record is longer than the layout's buffer.
bool checkRecordLength(DescriptionReader& reader, const RecordLayout& layout,
                       const RecordFields& fields);

// The record of the fields as the files hold it: each field and a zero byte.
std::string packRecordFields(const RecordFields& fields);

#endif  // TOOLS_SUITE_RECORD_LAYOUTS_H_
