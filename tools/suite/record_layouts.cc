/*
 * Turns JSON objects of a description into the numbered text fields of property, tenant, vendor
 * and owner records. A layout ties member names to field numbers, kinds and defaults;
 * defaultRecord makes the starting fields, readRecordFields lays the object's members over them,
 * and checkRecordLength measures the packed result. Field numbers index the vector directly, so
 * slot 0 is unused and is left out when packing. Problems collect in the DescriptionReader, whose
 * ok() decides the outcome across the steps.
 */
#include "tools/suite/record_layouts.h"

#include <cstddef>

#include "records/layouts.h"
#include "records/records.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"

namespace {

constexpr int kNameLength = 30;  // names and addresses as the entry screens take them
constexpr int kZipLength = 10;
constexpr int kExtraFieldLimit = kFieldTableEntries - 1;  // field 59
constexpr std::string_view kZeroAmount = "0.00";
// One-character texts with a closing NUL, so that the flag characters can be used wherever a
// field's text is expected.
constexpr char kChargesPostedText[] = {layout::tenant::kChargesPosted, '\0'};
constexpr char kChargesPendingText[] = {layout::tenant::kChargesPending, '\0'};

// True when `text` has a digit right before position `at`.
bool digitBefore(std::string_view text, std::size_t at) {
  return at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9';
}

// The bound is tested before the character is read, so a sign at the very end of the text counts
// as having no digit after it.
bool digitAfter(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9';
}

// A percentage, a fixed amount or both, as the management fee reads them:
// the number right before the first "%", the number right after the first
// "$".
bool isFeeTerms(std::string_view text) {
  // Only the first sign of each sort is checked. "5% + $25" passes, since 5 stands before "%" and
  // 2 after "$"; "6 %" fails because a blank comes before the sign, and "$.50" because a point
  // follows it.
  std::size_t percent = text.find('%');
  std::size_t dollar = text.find('$');
  if (percent == text.npos && dollar == text.npos) return false;
  if (percent != text.npos && !digitBefore(text, percent)) return false;
  if (dollar != text.npos && !digitAfter(text, dollar)) return false;
  return true;
}

// An item charge: empty, a share (any text with a slash), a percentage (a
// number right before "%"), or an amount (as two-decimal text).
std::optional<std::string> readCharge(DescriptionReader& reader, const Json& value,
                                      const std::string& label) {
  // Strings are tried as empty text, share and percentage, in that order; the slash test comes
  // first, so "1/2%" is taken as a share. A string with neither sign, like a value that is no
  // string, goes on to the amount conversion.
  if (value.is_string()) {
    std::optional<std::string> text = reader.textValue(value, label, 20);
    if (!text) return text;
    if (text->empty() || text->find('/') != std::string::npos) return text;
    std::size_t percent = text->find('%');
    if (percent != std::string::npos) {
      if (digitBefore(*text, percent)) return text;
      reader.fail(label + ": not an amount, a percentage (12.5%) or a share (1/1)");
      return std::nullopt;
    }
  }
  std::string amount;
  std::string why;
  if (!amountFromJson(value, amount, why)) {
    reader.fail(label + ": not an amount, a percentage (12.5%) or a share (1/1)");
    return std::nullopt;
  }
  return amount;
}

// One named member of the object into the fields; returns false after a
// problem.
bool readNamedField(DescriptionReader& reader, const Json& object, const NamedField& named,
                    RecordFields& fields) {
  // An absent member leaves its field as it was, so the default survives. The result is then the
  // reader's overall state, which means an earlier problem also stops the caller here.
  const Json* value = DescriptionReader::member(object, named.name);
  if (value == nullptr) {
    if (named.required) reader.failField(named.name, "missing");
    return reader.ok();
  }
  std::optional<std::string> text;
  switch (named.kind) {
    case FieldKind::kText:
      text = reader.text(object, named.name, named.maxLength);
      break;
    case FieldKind::kKeyText:
      text = reader.keyText(object, named.name, named.maxLength);
      break;
    case FieldKind::kAmount:
      text = reader.amount(object, named.name);
      break;
    case FieldKind::kDate:
      text = reader.date(object, named.name);
      break;
    case FieldKind::kNumber:
      text = reader.number(object, named.name);
      break;
    case FieldKind::kFeeTerms:
      text = reader.text(object, named.name, named.maxLength);
      // Empty fee terms are accepted; only text that is present has to hold a percentage or an
      // amount.
      if (text && !text->empty() && !isFeeTerms(*text)) {
        reader.failField(named.name,
                         "not fee terms (a percentage such as 6%, an amount such as $50.00, or "
                         "both: 5% + $25)");
        return false;
      }
      break;
    case FieldKind::kPendingFlag: {
      std::optional<bool> pending = reader.flag(object, named.name);
      if (pending) text = *pending ? kChargesPendingText : kChargesPostedText;
      break;
    }
    case FieldKind::kAmountList:
    case FieldKind::kChargeList: {
      // The array test must come first, as the size of another JSON value says nothing about a
      // list. A shorter list is fine: the remaining fields keep what they hold.
      if (!value->is_array() || static_cast<int>(value->size()) > named.count) {
        reader.failField(named.name,
                         "not a list of at most " + std::to_string(named.count) + " values");
        return false;
      }
      for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& element = (*value)[i];
        if (element.is_null()) continue;  // keeps the default
        std::string label = fieldLabel(named.name) + ": item " + std::to_string(i + 1);
        // In an amount list, an empty string clears the field instead of being read as an amount;
        // null, by contrast, leaves the default in place.
        std::optional<std::string> item =
            named.kind == FieldKind::kAmountList
                ? (element.is_string() && element.get_ref<const std::string&>().empty()
                       ? std::optional<std::string>("")
                       : reader.amountValue(element, label))
                : readCharge(reader, element, label);
        if (!item) return false;
        // List items fill consecutive fields: the third item goes to the first field number plus
        // 2. The caller has already made the vector long enough for the full count.
        fields[static_cast<std::size_t>(named.field) + i] = *item;
      }
      return true;
    }
  }
  // The single-value kinds meet here; no text means the value was refused, and the field is left
  // untouched.
  if (!text) return false;
  fields[static_cast<std::size_t>(named.field)] = *text;
  return true;
}

// Whether field n is filled by a member the object names.
std::string_view namedFieldOf(const Json& object, const RecordLayout& layout, int n) {
  for (const NamedField& named : layout.fields) {
    // A list claims its whole range once its member is present, even for items that are null or
    // beyond the end of a short list. When the member is absent, its fields may be given by
    // number.
    if (n >= named.field && n < named.field + named.count &&
        DescriptionReader::member(object, named.name) != nullptr) {
      return named.name;
    }
  }
  return {};
}

bool readExtraFields(DescriptionReader& reader, const Json& object, const RecordLayout& layout,
                     RecordFields& fields) {
  const Json* extra = DescriptionReader::member(object, "extra_fields");
  if (extra == nullptr) return true;
  if (!reader.expectObject(*extra, fieldLabel("extra_fields"))) return false;
  for (auto it = extra->begin(); it != extra->end(); ++it) {
    const std::string& name = it.key();
    std::string label = fieldLabel("extra_fields") + ": field " + name;
    int n = 0;
    // At most two digits are accepted, which keeps the number below 100 before the range test.
    // "07" gives 0 * 10 + 0, then 0 * 10 + 7, so field 7; "0" and "60" are refused.
    bool digits = !name.empty() && name.size() <= 2;
    for (char c : name) {
      digits = digits && c >= '0' && c <= '9';
      if (digits) n = n * 10 + (c - '0');
    }
    if (!digits || n < 1 || n > kExtraFieldLimit) {
      reader.fail(label + ": not a field number from 1 to " + std::to_string(kExtraFieldLimit));
      return false;
    }
    std::string_view named = namedFieldOf(object, layout, n);
    if (!named.empty()) {
      reader.fail(label + ": already given as " + fieldLabel(named));
      return false;
    }
    std::optional<std::string> text = reader.textValue(it.value(), label, kMaxFieldLength);
    if (!text) return false;
    // A number past the end lengthens the record; the fields in between become empty text, which
    // still take a terminator each when packed.
    if (fields.size() <= static_cast<std::size_t>(n)) fields.resize(static_cast<std::size_t>(n) + 1);
    fields[static_cast<std::size_t>(n)] = *text;
  }
  return true;
}

}  // namespace

// The layout is built on the first call and shared afterwards, so the reference stays valid. No
// defaults are given: a reserve or item rate that the object omits stays empty, not "0.00".
const RecordLayout& propertyLayout() {
  namespace property = layout::property;
  static const RecordLayout shape{
      property::kFieldCount,
      {
          {"id", property::kIdField, FieldKind::kKeyText, property::kIdWidth, 1, true},
          {"name", property::kNameField, FieldKind::kText, 40},
          {"address", property::kAddressField, FieldKind::kText, 40},
          {"city_state", property::kCityStateField, FieldKind::kText, 40},
          {"zip", property::kZipField, FieldKind::kText, kZipLength},
          {"reserve", property::kReserveField, FieldKind::kAmount},
          {"share_basis", property::kShareBasisField, FieldKind::kNumber},
          {"fee_terms", property::kFeeTermsField, FieldKind::kFeeTerms, 40},
          {"item_rates", property::kFirstItemRateField, FieldKind::kAmountList, 79,
           layout::kChargeItemCount},
      },
      {},
      property::kRecordSize,
  };
  return shape;
}

// These field numbers come from the property layout, not from a record of their own. The field
// count of 0 makes defaultRecord return only the unused slot, and readRecordFields grows the
// vector as needed. The length limit of 0 switches the length check off.
const RecordLayout& managementLayout() {
  namespace property = layout::property;
  static const RecordLayout shape{
      0,
      {
          {"name", property::kManagerNameField, FieldKind::kText, kNameLength},
          {"address", property::kManagerAddressField, FieldKind::kText, kNameLength},
          {"city_state", property::kManagerCityStateField, FieldKind::kText, kNameLength},
          {"zip", property::kManagerZipField, FieldKind::kText, kZipLength},
      },
      {},
      0,
  };
  return shape;
}

// Built by a function run once, because the zero amounts are added in loops after the members and
// the two defaults that are no amounts. A new amount member needs its field in the loop below as
// well, or it starts out empty.
const RecordLayout& tenantLayout() {
  namespace tenant = layout::tenant;
  static const RecordLayout shape = [] {
    RecordLayout made{
        tenant::kFieldCount,
        {
            {"unit", tenant::kUnitField, FieldKind::kText, 10},
            {"name", tenant::kNameField, FieldKind::kKeyText, kNameLength, 1, true},
            {"nsf_checks", tenant::kReturnedChecksField, FieldKind::kNumber},
            {"security_deposit", tenant::kSecurityDepositField, FieldKind::kAmount},
            {"security_deposit_date", tenant::kSecurityDepositDateField, FieldKind::kDate},
            {"last_month_rent", tenant::kLastMonthRentField, FieldKind::kAmount},
            {"cleaning_deposit", tenant::kCleaningDepositField, FieldKind::kAmount},
            {"rent", tenant::kBaseRentField, FieldKind::kAmount},
            {"fees", tenant::kOtherFeesField, FieldKind::kAmount},
            {"received", tenant::kReceivedToDateField, FieldKind::kAmount},
            {"balance", tenant::kBalanceField, FieldKind::kAmount},
            {"charges_pending", tenant::kChargesPendingField, FieldKind::kPendingFlag},
            {"late_fee", tenant::kLateFeeDueField, FieldKind::kAmount},
            {"total_received", tenant::kTotalReceivedField, FieldKind::kAmount},
            {"rent_due", tenant::kRentDueField, FieldKind::kAmount},
            {"fees_due", tenant::kOtherFeesDueField, FieldKind::kAmount},
            {"item_dues", tenant::kFirstItemDueField, FieldKind::kAmountList, 79,
             layout::kChargeItemCount},
            {"item_charges", tenant::kFirstItemChargeField, FieldKind::kChargeList, 20,
             layout::kChargeItemCount},
            {"share", tenant::kShareField, FieldKind::kNumber},
        },
        {
            {tenant::kReturnedChecksField, "0"},
            {tenant::kChargesPendingField, kChargesPostedText},
        },
        tenant::kRecordSize,
    };
    // Every amount of the record starts at 0.00: those named above and
    // those the suite's other programs keep.
    for (int field : {tenant::kSecurityDepositField, tenant::kLastMonthRentField,
                      tenant::kCleaningDepositField, tenant::kBaseRentField,
                      tenant::kOtherFeesField, tenant::kReceivedToDateField, tenant::kBalanceField,
                      tenant::kLateFeeDueField, tenant::kTotalReceivedField, tenant::kRentDueField,
                      tenant::kOtherFeesDueField}) {
      made.defaults.push_back({field, kZeroAmount});
    }
    // Only the item dues start at zero; the item charges get no default here, so an omitted charge
    // is empty text.
    for (int i = 0; i < layout::kChargeItemCount; ++i) {
      made.defaults.push_back({tenant::kFirstItemDueField + i, kZeroAmount});
    }
    for (int field : tenant::kOtherAmountFields) made.defaults.push_back({field, kZeroAmount});
    return made;
  }();
  return shape;
}

// Both the id and the name are required. Payments start at "0.00", while the date of the last
// payment stays empty unless given.
const RecordLayout& vendorLayout() {
  namespace vendor = layout::vendor;
  static const RecordLayout shape{
      vendor::kFieldCount,
      {
          {"id", vendor::kIdField, FieldKind::kKeyText, vendor::kIdWidth, 1, true},
          {"name", vendor::kNameField, FieldKind::kText, kNameLength, 1, true},
          {"address", vendor::kAddressField, FieldKind::kText, kNameLength},
          {"city_state", vendor::kCityStateField, FieldKind::kText, kNameLength},
          {"zip", vendor::kZipField, FieldKind::kText, kZipLength},
          {"ytd_payments", vendor::kPaymentsField, FieldKind::kAmount},
          {"last_payment", vendor::kLastPaymentField, FieldKind::kDate},
      },
      {{vendor::kPaymentsField, kZeroAmount}},
      0,
  };
  return shape;
}

// The share has no default and is required. The 79 and the 1 before the last value merely fill the
// places ahead of the required flag; a number is read without a length limit from here.
const RecordLayout& ownerLayout() {
  namespace owner = layout::owner;
  static const RecordLayout shape{
      owner::kFieldCount,
      {
          {"name", owner::kNameField, FieldKind::kKeyText, kNameLength, 1, true},
          {"address", owner::kAddressField, FieldKind::kText, kNameLength},
          {"city_state", owner::kCityStateField, FieldKind::kText, kNameLength},
          {"zip", owner::kZipField, FieldKind::kText, kZipLength},
          {"share", owner::kShareField, FieldKind::kNumber, 79, 1, true},
      },
      {},
      0,
  };
  return shape;
}

// One slot more than the field count, so that field n is at index n: a layout of 3 fields gives 4
// slots. Default field numbers must not exceed the field count, as the assignment does not grow
// the vector.
RecordFields defaultRecord(const RecordLayout& layout) {
  RecordFields fields(static_cast<std::size_t>(layout.fieldCount) + 1);
  for (const DefaultField& d : layout.defaults) fields[static_cast<std::size_t>(d.field)] = d.text;
  return fields;
}

bool readRecordFields(DescriptionReader& reader, const Json& object, const RecordLayout& layout,
                      const std::vector<std::string_view>& alsoKnown, RecordFields& fields) {
  if (!reader.expectObject(object, "the entry")) return false;
  std::vector<std::string_view> known = alsoKnown;
  known.push_back("extra_fields");
  for (const NamedField& named : layout.fields) known.push_back(named.name);
  // The result is not tested at this point; a problem recorded here shows in the reader's ok() at
  // the end.
  reader.checkKnown(object, known);
  for (const NamedField& named : layout.fields) {
    // The vector must reach the last field of the member before anything is stored: a list of 3
    // that starts at field 10 ends at 10 + 3 - 1 = 12 and needs 13 slots.
    std::size_t last = static_cast<std::size_t>(named.field + named.count - 1);
    if (fields.size() <= last) fields.resize(last + 1);
    if (!readNamedField(reader, object, named, fields)) return false;
  }
  // Read after the named members, whose fields it refuses to fill a second time. Its result can be
  // dropped because the reader's state is returned.
  readExtraFields(reader, object, layout, fields);
  return reader.ok();
}

bool checkRecordLength(DescriptionReader& reader, const RecordLayout& layout,
                       const RecordFields& fields) {
  // After an earlier problem the length is not judged, so no second message comes from a
  // half-filled record.
  if (!reader.ok()) return false;
  // The length includes the terminators, so empty fields count too. A limit of 0 in the layout
  // means no limit.
  std::size_t length = packRecordFields(fields).size();
  if (layout.maxRecordLength > 0 && length > static_cast<std::size_t>(layout.maxRecordLength)) {
    reader.fail("the record is " + std::to_string(length) + " bytes long; the programs read at most " +
                std::to_string(layout.maxRecordLength));
    return false;
  }
  return true;
}

// Each field, the last and the empty ones included, is followed by a NUL, which keeps the field
// positions countable. Fields 1 to 3 holding "A", "" and "BC" give 2 + 1 + 3 = 6 bytes. A vector
// with only slot 0 gives an empty record.
std::string packRecordFields(const RecordFields& fields) {
  std::string record;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    record += fields[i];
    record += '\0';
  }
  return record;
}
