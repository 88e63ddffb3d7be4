/*
 * Plans the files of one group from its JSON description. planGroup checks the group's letter,
 * fills in what the group leaves out from the company and hands the merged object to a
 * GroupPlanner. The planner gathers the entries of each file in its members, the chart of accounts
 * first because settings and properties are planned against it, and moves them into the plan at
 * the end. Problems are reported through the shared reader, under the place that the nested
 * DescriptionPlace objects give, and false is passed up through the callers.
 */
#include "tools/suite/group_plan.h"

#include <cstdlib>
#include <functional>
#include <map>

#include "keyedfile/keyed_file.h"
#include "posting/posting_keys.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"
#include "tools/suite/ledger_plan.h"
#include "tools/suite/record_layouts.h"

namespace {

constexpr int kCounterIndex = 10;      // checks file: the "NEXT" check number

// Members a group takes from the description's top level when it has none.
constexpr const char* kCompanyDefaults[] = {"ledger", "accounts", "settings", "items", "vendors"};

struct PropertyTypeName {
  std::string_view name;
  char letter;
};

// Any letter but the first three is Commercial; "O" is the one written.
constexpr PropertyTypeName kPropertyTypes[] = {{"Residential", layout::system::kResidential},
                                               {"Condominium", layout::system::kCondominium},
                                               {"Mini-Storage", layout::system::kMiniStorage},
                                               {"Commercial", 'O'}};

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The property type letter of field 2 of the group record: a type name or
// one capital letter (R, C, M, any other letter Commercial).
bool readPropertyType(DescriptionReader& reader, const Json& group, char& letter) {
  std::optional<std::string> type = reader.text(group, "type", 20);
  if (!type) {
    // Reported only if the reader has no problem yet, so that an earlier message about the same
    // member is not followed by a misleading "missing".
    if (reader.ok()) reader.failField("type", "missing");
    return false;
  }
  for (const PropertyTypeName& t : kPropertyTypes) {
    if (sameIgnoringCase(*type, t.name)) {
      letter = t.letter;
      return true;
    }
  }
  // A single capital is stored as given: "X" stays X and counts as Commercial, while the name
  // "commercial" gives O. A small "r" is neither a name nor a capital and is refused.
  if (type->size() == 1 && type->front() >= 'A' && type->front() <= 'Z') {
    letter = type->front();
    return true;
  }
  reader.failField("type", "not Residential, Condominium, Mini-Storage or Commercial");
  return false;
}

// "tenant 3 (SMITH, JOHN)": the place of a list entry in the messages.
std::string entryPlace(std::string_view kind, std::size_t position, const Json& entry,
                       std::string_view nameMember) {
  std::string place(kind);
  place += ' ';
  place += std::to_string(position + 1);
  const Json* name = DescriptionReader::member(entry, nameMember);
  // The entry has not been checked at this point, so the name is added only when it is a string;
  // otherwise the position alone identifies the entry.
  if (name != nullptr && name->is_string()) place += " (" + name->get<std::string>() + ")";
  return place;
}

// Remembers the keys of one file so a second record under the same key is
// reported with the first one's place.
class KeyRegister {
 public:
  explicit KeyRegister(std::string what) : what_(std::move(what)) {}
  bool add(DescriptionReader& reader, const std::string& key, const std::string& place) {
    // emplace leaves an existing entry alone, so on a repeated key it->second is still the place
    // of the first record.
    auto [it, added] = places_.emplace(key, place);
    if (!added) reader.fail(what_ + " is the same as for " + it->second);
    return added;
  }

 private:
  std::string what_;
  std::map<std::string, std::string> places_;
};

// A charge written with a slash is a share; planTenants accepts one only where the property has a
// positive share basis.
bool isShareCharge(std::string_view charge) { return charge.find('/') != std::string_view::npos; }

// Holds the state of one group while it is read. The reader and the context are kept by reference
// and must outlive the planner. plan moves the entry lists out, so a planner serves for one call
// only.
class GroupPlanner {
 public:
  GroupPlanner(DescriptionReader& reader, const GroupContext& context)
      : reader_(reader), context_(context) {}

  bool plan(const Json& group, char letter, DataSetPlan& plan, GroupSummary& summary);

 private:
  // The records of the list `member` of `parent`, each in `index` under the
  // key keyOf makes of its fields, with record id 0; a key given twice is a
  // problem.
  bool planKeyedList(const Json& parent, const char* member, const char* kind, int index,
                     const char* nameMember, const RecordLayout& layout, KeyRegister& keys,
                     const std::function<std::string(const RecordFields&)>& keyOf,
                     std::vector<PlannedEntry>& entries);
  bool planVendors(const Json& group);
  bool planProperties(const Json& group);
  bool planProperty(const Json& property, std::size_t position);
  bool planOwners(const Json& property, const std::string& id);
  bool planTenants(const Json& property, const RecordFields& propertyFields);

  DescriptionReader& reader_;
  const GroupContext& context_;
  // Filled by planChart, then used by planSettings and for the account records of each property.
  LedgerChart chart_;
  std::string openingDate_;
  std::vector<std::string> propertyIds_;
  std::vector<PlannedEntry> properties_;
  std::vector<PlannedEntry> ledger_;
  std::vector<PlannedEntry> vendors_;
  std::vector<PlannedEntry> owners_;
  std::vector<PlannedEntry> tenants_;
  // The registers are members, not locals, so that a repeated key is found across the whole group:
  // planOwners, for one, runs once per property with the same register.
  KeyRegister propertyKeys_{"the property id"};
  KeyRegister vendorKeys_{"the vendor id"};
  KeyRegister ownerKeys_{"the owner key (property and name key)"};
  // Runs on from one property to the next, so no two tenants of the group share a record id. With
  // three tenants the ids are 1, 2 and 3, and the tenant file is planned with 4.
  std::int32_t nextTenantId_ = 1;
};

bool GroupPlanner::plan(const Json& group, char letter, DataSetPlan& plan,
                        GroupSummary& summary) {
  reader_.checkKnown(group, {"letter", "name", "type", "ledger", "accounts", "settings", "items",
                             "next_check", "opening_date", "vendors", "properties"});
  std::optional<std::string> name = reader_.text(group, "name", layout::system::kGroupRecordSize);
  if (!name && reader_.ok()) reader_.failField("name", "missing");
  char type = 0;
  if (!reader_.ok() || !readPropertyType(reader_, group, type)) return false;
  namespace system = layout::system;
  RecordFields record(system::kGroupTypeField + 1);
  record[system::kGroupNameField] = *name;
  record[system::kGroupTypeField] = std::string(1, type);
  // The name was read with the size of the whole record as its limit. Once the type is packed with
  // it the record can still be too long, so the packed size decides.
  if (packRecordFields(record).size() > static_cast<std::size_t>(system::kGroupRecordSize)) {
    reader_.failField("name", "longer than 46 characters (the group record holds 50 bytes)");
    return false;
  }

  // The chart must come first: planSettings takes it as input, and both steps add their entries to
  // the same ledger list.
  if (!planChart(reader_, group, chart_, ledger_)) return false;
  if (!planSettings(reader_, group, chart_, ledger_)) return false;
  // Must be set before planProperties runs, which passes it on with each property's account
  // records. Without one in the description the data set's current date is used.
  openingDate_ = reader_.date(group, "opening_date").value_or(context_.date);
  // The upper limit is the largest signed 32-bit number; a group that gives no number starts at 1.
  std::int64_t nextCheck = reader_.integer(group, "next_check", 1, 2147483647).value_or(1);
  if (!planVendors(group) || !planProperties(group)) return false;

  auto path = [&](const char* base) { return kf::dataFilePath(context_.drive, base, letter); };
  // From here on the lists are moved from and must not be read again. Files without entries are
  // planned as well, so that the group gets its full set.
  plan.files.push_back({path(layout::property::kBaseName), std::move(properties_), 1});
  plan.files.push_back({path(layout::ledger::kBaseName), std::move(ledger_), 1});
  plan.files.push_back({path(layout::trans::kBaseName), {}, 1});
  // The counter's data is the number in decimal digits and a zero byte: 500 becomes four bytes.
  // The zero is added as a string of length one because appending the literal "\0" would add
  // nothing.
  plan.files.push_back(
      {path(layout::checks::kBaseName),
       {{kCounterIndex, "NEXT", 0, std::to_string(nextCheck) + std::string(1, '\0')}},
       1});
  plan.files.push_back({path(layout::vchecks::kBaseName), {}, 1});
  plan.files.push_back({path(layout::vendor::kBaseName), std::move(vendors_), 1});
  plan.files.push_back({path(layout::owner::kBaseName), std::move(owners_), 1});
  plan.files.push_back({path(layout::tenant::kBaseName), std::move(tenants_), nextTenantId_});
  plan.files.push_back({path(layout::tchecks::kBaseName), {}, 1});
  plan.files.push_back({path(layout::journal::kBaseName), {}, 1});

  summary.letter = letter;
  summary.record = packRecordFields(record);
  summary.propertyIds = propertyIds_;
  // opening_date and next_check are not tested where they are read, so a problem with them is
  // reported here at the latest. The plan may then already hold files of this group, and a caller
  // must not use it after false.
  return reader_.ok();
}

bool GroupPlanner::planKeyedList(const Json& parent, const char* member, const char* kind,
                                 int index, const char* nameMember, const RecordLayout& layout,
                                 KeyRegister& keys,
                                 const std::function<std::string(const RecordFields&)>& keyOf,
                                 std::vector<PlannedEntry>& entries) {
  if (!reader_.expectArray(parent, member)) return false;
  const Json* list = DescriptionReader::member(parent, member);
  // A list that is left out is no problem; it just adds no entries.
  if (list == nullptr) return true;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& object = (*list)[i];
    std::string place = entryPlace(kind, i, object, nameMember);
    // Lasts for one pass of the loop, so a bad field and a repeated key are both reported under
    // this entry.
    DescriptionPlace inPlace(reader_, place);
    RecordFields fields = defaultRecord(layout);
    if (!readRecordFields(reader_, object, layout, {}, fields)) return false;
    // The key is made from the fields after reading, not from the JSON, so it agrees with what the
    // record will hold.
    std::string key = keyOf(fields);
    if (!keys.add(reader_, key, place)) return false;
    entries.push_back({index, key, 0, packRecordFields(fields)});
  }
  return true;
}

bool GroupPlanner::planVendors(const Json& group) {
  return planKeyedList(
      group, "vendors", "vendor", layout::vendor::kIndex, "id", vendorLayout(), vendorKeys_,
      [](const RecordFields& fields) { return fields[layout::vendor::kIdField]; }, vendors_);
}

bool GroupPlanner::planProperties(const Json& group) {
  if (!reader_.expectArray(group, "properties")) return false;
  const Json* properties = DescriptionReader::member(group, "properties");
  if (properties == nullptr) return true;
  for (std::size_t i = 0; i < properties->size(); ++i) {
    if (!planProperty((*properties)[i], i)) return false;
  }
  return true;
}

// Fills one set of fields from two sources, the property's own members and then the management
// payee, and packs it once both are in. The account records, owners and tenants follow, since they
// need the property's id or fields.
bool GroupPlanner::planProperty(const Json& property, std::size_t position) {
  std::string place = entryPlace("property", position, property, "id");
  DescriptionPlace inPlace(reader_, place);
  RecordFields fields = defaultRecord(propertyLayout());
  if (!readRecordFields(reader_, property, propertyLayout(),
                        {"management", "balances", "owners", "tenants"}, fields)) {
    return false;
  }
  const Json* management = DescriptionReader::member(property, "management");
  // The property's own payee takes precedence over the company-wide one. If neither is given, the
  // management fields stay as the first reading left them.
  if (management == nullptr) management = context_.management;
  if (management != nullptr) {
    // The management payee fills its fields whole; extra fields may not
    // give them as well.
    const Json* extra = DescriptionReader::member(property, "extra_fields");
    for (const NamedField& named : managementLayout().fields) {
      if (extra != nullptr &&
          DescriptionReader::member(*extra, std::to_string(named.field)) != nullptr) {
        reader_.fail(fieldLabel("extra_fields") + ": field " + std::to_string(named.field) +
                     ": already given as " + fieldLabel("management"));
        return false;
      }
    }
    // Ends with this block, so that later messages name the property without the management
    // member.
    DescriptionPlace inManagement(reader_, fieldLabel("management"));
    if (!readRecordFields(reader_, *management, managementLayout(), {}, fields)) return false;
  }
  // Checked only now because the management payee makes the record longer; a check before it could
  // pass a record that ends up too long.
  if (!checkRecordLength(reader_, propertyLayout(), fields)) return false;
  // Refers into fields, so fields must stay unchanged and in place until the owners and tenants
  // are planned.
  const std::string& id = fields[layout::property::kIdField];
  if (!propertyKeys_.add(reader_, id, place)) return false;
  propertyIds_.push_back(id);
  properties_.push_back({layout::property::kIndex, id, 0, packRecordFields(fields)});
  if (!planAccountRecords(reader_, property, id, chart_, openingDate_, ledger_)) return false;
  return planOwners(property, id) && planTenants(property, fields);
}

// The id is padded to a fixed width so that the name key begins at the same position in each owner
// key. Owners of the same name may stand under two properties, but two with the same name key
// under one property are a problem.
bool GroupPlanner::planOwners(const Json& property, const std::string& id) {
  return planKeyedList(
      property, "owners", "owner", layout::owner::kIndex, "name", ownerLayout(), ownerKeys_,
      [&id](const RecordFields& fields) {
        return padKeyText(id, layout::kPropertyKeyWidth) +
               tenantNameKey(fields[layout::owner::kNameField]);
      },
      owners_);
}

// Does not go through planKeyedList, because tenants may share a key and each needs a record id of
// its own.
bool GroupPlanner::planTenants(const Json& property, const RecordFields& propertyFields) {
  if (!reader_.expectArray(property, "tenants")) return false;
  const Json* tenants = DescriptionReader::member(property, "tenants");
  if (tenants == nullptr) return true;
  const std::string& id = propertyFields[layout::property::kIdField];
  // strtod gives 0 for an empty text, so a property without a share basis fails the test below
  // just as one with "0" does.
  double shareBasis =
      std::strtod(propertyFields[layout::property::kShareBasisField].c_str(), nullptr);
  for (std::size_t i = 0; i < tenants->size(); ++i) {
    const Json& tenant = (*tenants)[i];
    DescriptionPlace inPlace(reader_, entryPlace("tenant", i, tenant, "name"));
    RecordFields fields = defaultRecord(tenantLayout());
    if (!readRecordFields(reader_, tenant, tenantLayout(), {}, fields)) return false;
    if (!checkRecordLength(reader_, tenantLayout(), fields)) return false;
    for (int item = 0; item < layout::kChargeItemCount; ++item) {
      const int charge = layout::tenant::kFirstItemChargeField + item;
      // Written as a negation so that a basis that is not a number is refused too; a comparison
      // with <= 0 would let it pass.
      if (isShareCharge(fields[static_cast<std::size_t>(charge)]) &&
          !(shareBasis > 0)) {
        reader_.failField("item_charges", "a share needs the property's \"share_basis\"");
        return false;
      }
    }
    // Tenants with the same key stay apart by their record ids.
    const std::string key = padKeyText(id, layout::kPropertyKeyWidth) +
                            tenantNameKey(fields[layout::tenant::kNameField]);
    // The id is taken before the counter moves on, so the counter is the next free id after each
    // tenant.
    tenants_.push_back({layout::tenant::kIndex, key, nextTenantId_++, packRecordFields(fields)});
  }
  return true;
}

}  // namespace

bool planGroup(DescriptionReader& reader, const Json& group, std::size_t position,
                const GroupContext& context, DataSetPlan& plan, GroupSummary& summary) {
  std::optional<std::string> letter;
  {
    // Until the letter is known to be good the group is named by its position: the first entry is
    // "group 1" here and, with letter a, "group a" after this block.
    DescriptionPlace numbered(reader, "group " + std::to_string(position + 1));
    if (!reader.expectObject(group, "the group")) return false;
    letter = reader.text(group, "letter", 20);
    if (!reader.ok()) return false;
    if (!letter || letter->size() != 1 || (*letter)[0] < 'a' || (*letter)[0] > 'z' ||
        (*letter)[0] == 'n') {
      reader.failField("letter", "one lower-case letter other than n (n means no group)");
      return false;
    }
  }
  DescriptionPlace place(reader, "group " + *letter);
  // What the group leaves out it takes from the company: one chart of
  // accounts, one set of settings and one vendor list can serve every group.
  Json merged = group;
  if (context.company != nullptr) {
    for (const char* name : kCompanyDefaults) {
      const Json* shared = DescriptionReader::member(*context.company, name);
      // Members are taken whole, never combined: a group with its own "vendors", even an empty
      // list, gets none of the company's vendors. The merging is done on a copy, so the
      // description stays as it was.
      if (shared != nullptr && DescriptionReader::member(group, name) == nullptr) {
        merged[name] = *shared;
      }
    }
  }
  GroupPlanner planner(reader, context);
  return planner.plan(merged, (*letter)[0], plan, summary);
}
