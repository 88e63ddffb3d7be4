#include "tools/suite/record_layouts.h"

#include <cstddef>

#include "records/records.h"

namespace {

constexpr int kNameLength = 30;  // names and addresses as the entry screens take them
constexpr int kZipLength = 10;
constexpr int kExtraFieldLimit = kFieldTableEntries - 1;  // field 59

// True when `text` has a digit right before position `at`.
bool digitBefore(std::string_view text, std::size_t at) {
  return at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9';
}

bool digitAfter(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9';
}

// A percentage, a fixed amount or both, as the management fee reads them:
// the number right before the first "%", the number right after the first
// "$".
bool isFeeTerms(std::string_view text) {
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
      if (text && !text->empty() && !isFeeTerms(*text)) {
        reader.failField(named.name,
                         "not fee terms (a percentage such as 6%, an amount such as $50.00, or "
                         "both: 5% + $25)");
        return false;
      }
      break;
    case FieldKind::kPendingFlag: {
      std::optional<bool> pending = reader.flag(object, named.name);
      if (pending) text = *pending ? "N" : "Y";
      break;
    }
    case FieldKind::kAmountList:
    case FieldKind::kChargeList: {
      if (!value->is_array() || static_cast<int>(value->size()) > named.count) {
        reader.failField(named.name,
                         "not a list of at most " + std::to_string(named.count) + " values");
        return false;
      }
      for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& element = (*value)[i];
        if (element.is_null()) continue;  // keeps the default
        std::string label = fieldLabel(named.name) + ": item " + std::to_string(i + 1);
        std::optional<std::string> item =
            named.kind == FieldKind::kAmountList
                ? (element.is_string() && element.get_ref<const std::string&>().empty()
                       ? std::optional<std::string>("")
                       : reader.amountValue(element, label))
                : readCharge(reader, element, label);
        if (!item) return false;
        fields[static_cast<std::size_t>(named.field) + i] = *item;
      }
      return true;
    }
  }
  if (!text) return false;
  fields[static_cast<std::size_t>(named.field)] = *text;
  return true;
}

// Whether field n is filled by a member the object names.
std::string_view namedFieldOf(const Json& object, const RecordLayout& layout, int n) {
  for (const NamedField& named : layout.fields) {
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
    if (fields.size() <= static_cast<std::size_t>(n)) fields.resize(static_cast<std::size_t>(n) + 1);
    fields[static_cast<std::size_t>(n)] = *text;
  }
  return true;
}

}  // namespace

const RecordLayout& propertyLayout() {
  static const RecordLayout layout{
      37,
      {
          {"id", 1, FieldKind::kKeyText, 10, 1, true},
          {"name", 2, FieldKind::kText, 40},
          {"address", 3, FieldKind::kText, 40},
          {"city_state", 5, FieldKind::kText, 40},
          {"zip", 6, FieldKind::kText, kZipLength},
          {"reserve", 9, FieldKind::kAmount},
          {"share_basis", 19, FieldKind::kNumber},
          {"fee_terms", 31, FieldKind::kFeeTerms, 40},
          {"item_rates", 33, FieldKind::kAmountList, 79, 5},
      },
      {},
      500,
  };
  return layout;
}

const RecordLayout& managementLayout() {
  static const RecordLayout layout{
      0,
      {
          {"name", 26, FieldKind::kText, kNameLength},
          {"address", 27, FieldKind::kText, kNameLength},
          {"city_state", 28, FieldKind::kText, kNameLength},
          {"zip", 29, FieldKind::kText, kZipLength},
      },
      {},
      0,
  };
  return layout;
}

const RecordLayout& tenantLayout() {
  static const RecordLayout layout{
      57,
      {
          {"unit", 1, FieldKind::kText, 10},
          {"name", 2, FieldKind::kKeyText, kNameLength, 1, true},
          {"nsf_checks", 20, FieldKind::kNumber},
          {"security_deposit", 22, FieldKind::kAmount},
          {"security_deposit_date", 23, FieldKind::kDate},
          {"last_month_rent", 24, FieldKind::kAmount},
          {"cleaning_deposit", 25, FieldKind::kAmount},
          {"rent", 26, FieldKind::kAmount},
          {"fees", 27, FieldKind::kAmount},
          {"received", 30, FieldKind::kAmount},
          {"balance", 31, FieldKind::kAmount},
          {"charges_pending", 41, FieldKind::kPendingFlag},
          {"late_fee", 43, FieldKind::kAmount},
          {"total_received", 44, FieldKind::kAmount},
          {"rent_due", 45, FieldKind::kAmount},
          {"fees_due", 46, FieldKind::kAmount},
          {"item_dues", 47, FieldKind::kAmountList, 79, 5},
          {"item_charges", 52, FieldKind::kChargeList, 20, 5},
          {"share", 57, FieldKind::kNumber},
      },
      {
          {20, "0"},     {22, "0.00"}, {24, "0.00"}, {25, "0.00"}, {26, "0.00"}, {27, "0.00"},
          {29, "0.00"},  {30, "0.00"}, {31, "0.00"}, {32, "0.00"}, {33, "0.00"}, {34, "0.00"},
          {35, "0.00"},  {36, "0.00"}, {37, "0.00"}, {38, "0.00"}, {39, "0.00"}, {40, "0.00"},
          {41, "Y"},     {43, "0.00"}, {44, "0.00"}, {45, "0.00"}, {46, "0.00"}, {47, "0.00"},
          {48, "0.00"},  {49, "0.00"}, {50, "0.00"}, {51, "0.00"},
      },
      640,
  };
  return layout;
}

const RecordLayout& vendorLayout() {
  static const RecordLayout layout{
      10,
      {
          {"id", 1, FieldKind::kKeyText, 5, 1, true},
          {"name", 2, FieldKind::kText, kNameLength, 1, true},
          {"address", 3, FieldKind::kText, kNameLength},
          {"city_state", 4, FieldKind::kText, kNameLength},
          {"zip", 5, FieldKind::kText, kZipLength},
          {"ytd_payments", 8, FieldKind::kAmount},
          {"last_payment", 10, FieldKind::kDate},
      },
      {{8, "0.00"}},
      0,
  };
  return layout;
}

const RecordLayout& ownerLayout() {
  static const RecordLayout layout{
      8,
      {
          {"name", 1, FieldKind::kKeyText, kNameLength, 1, true},
          {"address", 2, FieldKind::kText, kNameLength},
          {"city_state", 4, FieldKind::kText, kNameLength},
          {"zip", 5, FieldKind::kText, kZipLength},
          {"share", 8, FieldKind::kNumber, 79, 1, true},
      },
      {},
      0,
  };
  return layout;
}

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
  reader.checkKnown(object, known);
  for (const NamedField& named : layout.fields) {
    std::size_t last = static_cast<std::size_t>(named.field + named.count - 1);
    if (fields.size() <= last) fields.resize(last + 1);
    if (!readNamedField(reader, object, named, fields)) return false;
  }
  readExtraFields(reader, object, layout, fields);
  return reader.ok();
}

bool checkRecordLength(DescriptionReader& reader, const RecordLayout& layout,
                       const RecordFields& fields) {
  if (!reader.ok()) return false;
  std::size_t length = packRecordFields(fields).size();
  if (layout.maxRecordLength > 0 && length > static_cast<std::size_t>(layout.maxRecordLength)) {
    reader.fail("the record is " + std::to_string(length) + " bytes long; the programs read at most " +
                std::to_string(layout.maxRecordLength));
    return false;
  }
  return true;
}

std::string packRecordFields(const RecordFields& fields) {
  std::string record;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    record += fields[i];
    record += '\0';
  }
  return record;
}
