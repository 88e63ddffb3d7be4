/*
 * Turns the JSON text of a description into planned records in two steps: parsing, which also
 * looks for names given twice, and planning, which collects the system file's entries, calls
 * planGroup for each group and then makes the hand-over file. One DescriptionReader is passed
 * through the planners and holds the problem found; several planners return nothing, so
 * planDescription asks reader.ok() before it goes on. The groups come before the hand-over file
 * because that file may only name a group and a property found in the group summaries.
 */
#include "tools/suite/company_plan.h"

#include <filesystem>
#include <set>

#include "keyedfile/keyed_file.h"
#include "records/layouts.h"
#include "records/positive_pay_settings.h"
#include "tools/suite/group_plan.h"

namespace {

namespace system = layout::system;
namespace chain = layout::chain;

// Each read back with its terminator.
constexpr int kControlStringLength = system::kControlStringSize - 1;
// The limit for both check_type and screen_type, one less than the stored size so that the
// terminator still fits.
constexpr int kSettingLength = system::kCheckTypeSize - 1;
constexpr int kDriveLength = system::kDriveSize - 1;

// A string entry of the terminal definition with the text it gets when the description gives none.
struct TerminalString {
  std::string_view name;
  std::string_view ansi;
};

// The control strings of an ANSI terminal (xterm-compatible emulators, the
// Linux console, tmux).
constexpr TerminalString kTerminalStrings[] = {
    {system::kClear, "\x1b[H\x1b[2J"},  {system::kClearToEndOfLine, "\x1b[K"},
    {system::kLeadIn, "\x1b["},         {system::kBell, "\x07"},
    {system::kNormal, "\x1b[0m"},       {system::kBright, "\x1b[1m"},
    {system::kReverse, "\x1b[7m"},      {system::kCursorForward, "\x1b[C"},
    {system::kCursorBack, "\x1b[D"},    {system::kCursorSave, "\x1b[s"},
    {system::kCursorRestore, "\x1b[u"},
};

// A numeric entry with its default, which has to lie in the range 0 to 255 that planTerminal
// accepts from a description.
struct TerminalNumber {
  std::string_view name;
  int ansi;
};

// Cursor addressing method 3: ESC "[" row ";" column "H".
constexpr TerminalNumber kTerminalNumbers[] = {
    {system::kAddressingMethod, 3}, {system::kBetweenRowAndColumn, 59}, {system::kAfterColumn, 72},
    {system::kColumnOffset, 0},     {system::kRowOffset, 0},
};

// The terminator counts as part of the entry's data, so "Y" becomes two bytes. planPositivePay
// relies on it being the last byte when it cuts it off again.
std::string withTerminator(std::string_view text) {
  std::string data(text);
  data += '\0';
  return data;
}

// A control string of the description: 1 to 9 characters, control
// characters included (written "\u001b" in JSON).
std::optional<std::string> readControlString(DescriptionReader& reader, const Json& terminal,
                                             std::string_view name) {
  const Json* value = DescriptionReader::member(terminal, name);
  if (value == nullptr) return std::nullopt;
  // The length is tested in bytes and only after is_string(), since get_ref would throw for a
  // value of another type.
  bool fits = value->is_string() && value->get_ref<const std::string&>().size() <=
                                        static_cast<std::size_t>(kControlStringLength);
  if (fits) {
    // A zero byte would end the string early for a reader that stops at the terminator. Bytes
    // above 126 are refused whether char is signed (they are negative) or not.
    for (char c : value->get_ref<const std::string&>()) fits = fits && c > 0 && c < 127;
  }
  if (!fits) {
    // The caller then falls back to the ANSI text and carries on; it is the problem kept in the
    // reader that makes planDescription give up later.
    reader.failField(name, "not a control string of at most 9 ASCII characters");
    return std::nullopt;
  }
  return value->get<std::string>();
}

// The terminal definition: the ANSI entries, with those the description's
// "terminal" object gives instead. Numbers are stored as record ids.
void planTerminal(DescriptionReader& reader, const Json& description,
                  std::vector<PlannedEntry>& entries) {
  const Json* terminal = DescriptionReader::member(description, "terminal");
  // Stands in for a missing "terminal", so that the loops below find no member and plan the
  // defaults. It is declared out here because the pointer refers to it until the end.
  Json none = Json::object();
  if (terminal == nullptr) terminal = &none;
  // Problems reported from here on start with the field "terminal", as in: field "terminal": field
  // "clear": and so on.
  DescriptionPlace place(reader, fieldLabel("terminal"));
  if (!reader.expectObject(*terminal, "the terminal definition")) return;
  // The accepted names come from the two tables, so a new row there is accepted in descriptions
  // without a change here.
  std::vector<std::string_view> known;
  for (const TerminalString& s : kTerminalStrings) known.push_back(s.name);
  for (const TerminalNumber& n : kTerminalNumbers) known.push_back(n.name);
  reader.checkKnown(*terminal, known);
  // Every row yields an entry, given or not: 11 strings and 5 numbers make 16 entries.
  for (const TerminalString& s : kTerminalStrings) {
    std::string text = readControlString(reader, *terminal, s.name).value_or(std::string(s.ansi));
    entries.push_back({system::kTerminalIndex, std::string(s.name), 0, withTerminator(text)});
  }
  for (const TerminalNumber& n : kTerminalNumbers) {
    // The value goes into the record id and the data stays empty, without even a terminator.
    auto value = reader.integer(*terminal, n.name, 0, 255).value_or(n.ansi);
    entries.push_back(
        {system::kTerminalIndex, std::string(n.name), static_cast<std::int32_t>(value), ""});
  }
}

// The data drive: a directory inside the data directory, so that the data
// set is made where the programs will look for it, and nowhere else.
std::optional<std::string> readDrive(DescriptionReader& reader, const Json& description) {
  std::optional<std::string> drive = reader.text(description, "drive", kDriveLength);
  // No drive and an empty one come to the same for the caller, which then uses an empty drive and
  // writes no drive setting.
  if (!drive || drive->empty()) return drive;
  // The check is made on a whole file path built from the drive, not on the drive's own text:
  // "../elsewhere" becomes "../elsewhere/proprtya.fle". The letter 'a' serves only to complete the
  // name.
  std::filesystem::path path = kf::dataFilePath(*drive, layout::property::kBaseName, 'a');
  bool inside = !path.is_absolute();
  // Compares whole path parts, so a directory called "a..b" passes, while "x/../y" is refused even
  // though it would lead back inside.
  for (const auto& part : path) inside = inside && part != "..";
  if (!inside) {
    reader.failField("drive", "names a place outside the data directory (" + path.string() + ")");
    return std::nullopt;
  }
  return drive;
}

// Plans one setting taken from the top level of the description. A missing or empty value leaves
// no entry at all rather than an empty one.
void planSystemSetting(DescriptionReader& reader, const Json& description, std::string_view member,
                       const char* key, std::vector<PlannedEntry>& entries) {
  std::optional<std::string> value = reader.text(description, member, kSettingLength);
  if (value && !value->empty()) {
    entries.push_back({system::kSettingIndex, key, 0, withTerminator(*value)});
  }
}

// A text setting of a settings object, when given.
void planText(DescriptionReader& reader, const Json& object, std::string_view member,
              const char* key, int maxLength, std::vector<PlannedEntry>& entries,
              bool upperCase = false) {
  std::optional<std::string> value = reader.text(object, member, maxLength);
  if (!value || value->empty()) return;
  if (upperCase) {
    // Changes only the letters a to z, whatever the locale; digits, commas and colons stay, so
    // "number,amount:10" becomes "NUMBER,AMOUNT:10".
    for (char& c : *value) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  entries.push_back({system::kSettingIndex, key, 0, withTerminator(*value)});
}

// The positive-pay file's layout ("positive_pay"): the "PP" settings of the
// system file, checked as paydesk reads them.
void planPositivePay(DescriptionReader& reader, const Json& description,
                     std::vector<PlannedEntry>& entries) {
  const Json* pay = DescriptionReader::member(description, "positive_pay");
  if (pay == nullptr) return;
  DescriptionPlace place(reader, fieldLabel("positive_pay"));
  if (!reader.expectObject(*pay, "the positive pay settings")) return;
  reader.checkKnown(*pay, {"account", "directory", "format", "columns", "date_form", "amounts",
                           "header", "trailer", "issue_code", "void_code"});
  // Collected apart from the system file's entries, because the lookup below must see these
  // settings only and they are added once they have passed the check together.
  std::vector<PlannedEntry> planned;
  planText(reader, *pay, "account", "PPACCOUNT", 20, planned);
  planText(reader, *pay, "directory", "PPDIR", 79, planned);
  planText(reader, *pay, "format", "PPFORMAT", 5, planned, true);
  planText(reader, *pay, "columns", "PPCOLUMNS", 79, planned, true);
  planText(reader, *pay, "date_form", "PPDATE", 8, planned, true);
  planText(reader, *pay, "amounts", "PPAMOUNT", 5, planned, true);
  // A flag given as false is written as "N"; only a flag that is not given leaves no entry.
  for (auto [member, key] : {std::pair{"header", "PPHEADER"}, std::pair{"trailer", "PPTRAILER"}}) {
    if (std::optional<bool> on = reader.flag(*pay, member)) {
      planned.push_back({system::kSettingIndex, key, 0, withTerminator(*on ? "Y" : "N")});
    }
  }
  planText(reader, *pay, "issue_code", "PPISSUE", 5, planned);
  planText(reader, *pay, "void_code", "PPVOID", 5, planned);
  // A value that could not be read is missing from the list, so the joint check below would judge
  // an incomplete set and report something else.
  if (!reader.ok()) return;
  PositivePaySettings settings;
  std::string problem;
  // Looks a setting up by its key and hands it over without the terminator. The substr cannot
  // underflow, since each planned entry ends in one. A setting that was not given comes back as
  // nullopt, not as an empty text.
  auto value = [&planned](std::string_view key) -> std::optional<std::string> {
    for (const PlannedEntry& e : planned) {
      if (e.key == key) return e.data.substr(0, e.data.size() - 1);
    }
    return std::nullopt;
  };
  // The message names the stored key, not the description's member, for example PPACCOUNT for
  // "account".
  if (!positivePaySettingsFrom(value, &settings, &problem)) {
    reader.fail(problem);
    return;
  }
  entries.insert(entries.end(), planned.begin(), planned.end());
}

// Checks as PDF files ("check_pdf"): the directory and the offsets.
void planCheckPdf(DescriptionReader& reader, const Json& description,
                  std::vector<PlannedEntry>& entries) {
  const Json* pdf = DescriptionReader::member(description, "check_pdf");
  if (pdf == nullptr) return;
  DescriptionPlace place(reader, fieldLabel("check_pdf"));
  if (!reader.expectObject(*pdf, "the PDF settings")) return;
  reader.checkKnown(*pdf, {"directory", "left", "top"});
  std::optional<std::string> directory = reader.keyText(*pdf, "directory", 79);
  // Without the ok() test, a directory that was given but refused would be reported as missing.
  if (reader.ok() && !directory) reader.failField("directory", "missing");
  if (!reader.ok()) return;
  entries.push_back({system::kSettingIndex, "CHECKPDF", 0, withTerminator(*directory)});
  // Both offsets are optional and may be negative; they are stored as text with two decimals, 0.1
  // as "0.10".
  for (auto [member, key] : {std::pair{"left", "PDFLEFT"}, std::pair{"top", "PDFTOP"}}) {
    if (std::optional<std::string> inches = reader.amount(*pdf, member)) {
      entries.push_back({system::kSettingIndex, key, 0, withTerminator(*inches)});
    }
  }
}

// The current group and property of the hand-over file.
bool planHandOver(DescriptionReader& reader, const Json& description, const std::string& date,
                  const std::vector<GroupSummary>& groups, PlannedFile& handOver) {
  // Up to 20 characters are let through so that "ab" gets the message about group letters below
  // and not one about its length.
  std::optional<std::string> group = reader.text(description, "current_group", 20);
  // Without a "current_group" the first group is taken, so the list must not be empty;
  // planDescription has refused an empty one by now. With one given, the pointer stays null until
  // a letter matches.
  const GroupSummary* current = group ? nullptr : &groups.front();
  for (const GroupSummary& g : groups) {
    if (group && group->size() == 1 && (*group)[0] == g.letter) current = &g;
  }
  // Comes before the null test so that a problem from reading the field is not followed by a
  // second one about the letter.
  if (!reader.ok()) return false;
  if (current == nullptr) {
    reader.failField("current_group", "not the letter of a group");
    return false;
  }
  std::optional<std::string> property =
      reader.text(description, "current_property", layout::property::kIdWidth);
  if (!reader.ok()) return false;
  // Three cases: not given takes the group's first property, or none if the group has none; given
  // as empty text stays empty; anything else must be an id of the current group, so a property of
  // another group is refused.
  if (!property) {
    property = current->propertyIds.empty() ? "" : current->propertyIds.front();
  } else if (!property->empty()) {
    bool known = false;
    for (const std::string& id : current->propertyIds) known = known || id == *property;
    if (!known) {
      reader.failField("current_property", "not a property of the current group");
      return false;
    }
  }
  const std::string letter(1, current->letter);
  handOver.entries.push_back({chain::kIndex, chain::kPropertyKey, 0, withTerminator(*property)});
  handOver.entries.push_back({chain::kIndex, chain::kDateKey, 0, withTerminator(date)});
  handOver.entries.push_back({chain::kIndex, chain::kGroupKey, 0, withTerminator(letter)});
  return true;
}

// Fills the plan in the order system settings, groups, hand-over file. The plan may hold the files
// of earlier groups when this returns false, so it is of use only after true.
bool planDescription(DescriptionReader& reader, const Json& description, const std::string& today,
                     DataSetPlan& plan) {
  if (!reader.expectObject(description, "the description")) return false;
  reader.checkKnown(
      description, {"date", "drive", "check_type", "screen_type", "terminal", "management",
                    "current_group", "current_property", "groups", "ledger", "accounts", "settings",
                    "items", "vendors", "positive_pay", "check_pdf"});
  GroupContext context;
  // A date that was given but cannot be read also ends up as today here, but the recorded problem
  // stops the planning below.
  context.date = reader.date(description, "date").value_or(today);
  context.drive = readDrive(reader, description).value_or("");
  context.management = DescriptionReader::member(description, "management");
  // The context holds pointers into the description, which therefore has to stay in place until
  // the last planGroup call.
  context.company = &description;
  PlannedFile systemFile{system::kFileName, {}, 1};
  planTerminal(reader, description, systemFile.entries);
  planSystemSetting(reader, description, "check_type", system::kCheckTypeSetting,
                    systemFile.entries);
  planSystemSetting(reader, description, "screen_type", system::kScreenTypeSetting,
                    systemFile.entries);
  planPositivePay(reader, description, systemFile.entries);
  planCheckPdf(reader, description, systemFile.entries);
  if (!context.drive.empty()) {
    systemFile.entries.push_back(
        {system::kSettingIndex, system::kDriveSetting, 0, withTerminator(context.drive)});
  }
  // The planners above only record their problems; this one test covers them all before any group
  // is planned.
  if (!reader.ok()) return false;

  const Json* groups = DescriptionReader::member(description, "groups");
  if (groups == nullptr || !groups->is_array() || groups->empty()) {
    reader.failField("groups", "missing (a list of at least one group)");
    return false;
  }
  std::vector<GroupSummary> summaries;
  std::set<char> letters;
  for (std::size_t i = 0; i < groups->size(); ++i) {
    GroupSummary summary;
    if (!planGroup(reader, (*groups)[i], i, context, plan, summary)) return false;
    // The letter is part of the names of a group's files (proprtya.fle for group a), so two groups
    // with one letter would claim the same files. The insert reports a letter already in the set
    // through its second value.
    if (!letters.insert(summary.letter).second) {
      reader.fail("group " + std::to_string(i + 1) + ": the letter " +
                  std::string(1, summary.letter) + " belongs to an earlier group");
      return false;
    }
    // Uses the summary's letter and record before the summary is moved away two statements later.
    systemFile.entries.push_back(
        {system::kGroupIndex, std::string(1, summary.letter), 0, summary.record});
    summaries.push_back(std::move(summary));
  }

  PlannedFile handOver{chain::kFileName, {}, 1};
  if (!planHandOver(reader, description, context.date, summaries, handOver)) return false;
  // Both go to the front, the hand-over file last, so the final order is hand-over file, system
  // file, then the groups' files.
  plan.files.insert(plan.files.begin(), std::move(systemFile));
  plan.files.insert(plan.files.begin(), std::move(handOver));
  return true;
}

using Event = Json::parse_event_t;

// Watches the parse for an object that names a member twice, which JSON
// readers would otherwise settle silently by keeping one of the values.
class DuplicateWatch {
 public:
  // Called by the parser for each step of the parse. It returns true throughout, since false would
  // make the parser drop the value from the result.
  bool onEvent(Event event, const Json& parsed) {
    if (event == Event::object_start || event == Event::array_start) {
      // The member a container is the value of: the last key of an
      // enclosing object, or the member of an enclosing list.
      std::string member;
      if (!containers_.empty()) {
        // An object in a list takes over the list's member: in "b": [{"y": 1}] the inner object
        // also counts as inside "b". The outermost container gets an empty member.
        member = containers_.back().isObject ? lastKey_ : containers_.back().member;
      }
      containers_.push_back({event == Event::object_start, {}, member});
    } else if ((event == Event::object_end || event == Event::array_end) && !containers_.empty()) {
      containers_.pop_back();
    } else if (event == Event::key && !containers_.empty()) {
      // One variable is enough for all depths: after an inner object closes, the next key event
      // replaces the old name before another container of the same object can open.
      lastKey_ = parsed.get<std::string>();
      // Names are kept per container, so two objects of a list may both have "y". Only the first
      // repeated name is reported.
      if (!containers_.back().names.insert(lastKey_).second && problem_.empty()) {
        problem_ = fieldLabel(lastKey_) + " is given twice in one object";
        if (!containers_.back().member.empty()) {
          problem_ += " (inside " + fieldLabel(containers_.back().member) + ")";
        }
      }
    }
    return true;
  }
  const std::string& problem() const { return problem_; }

 private:
  // An open object or list. For a list, names stays empty, and member is what its elements are
  // reported under.
  struct Container {
    bool isObject;
    std::set<std::string> names;
    std::string member;
  };
  // The open containers, outermost first; the last one is the one being read.
  std::vector<Container> containers_;
  std::string lastKey_;
  std::string problem_;
};

}  // namespace

// A syntax error leaves the description as it was. A repeated name is noticed only after the parse
// has succeeded, so the description is then filled although the result is false.
bool parseDescription(std::string_view text, Json& description, std::string& problem) {
  DuplicateWatch watch;
  try {
    description = Json::parse(text, [&watch](int /*depth*/, Event event, Json& parsed) {
      return watch.onEvent(event, parsed);
    });
  } catch (const Json::exception& e) {
    problem = std::string("not valid JSON: ") + e.what();
    return false;
  }
  // Also clears an old message in problem when nothing was repeated.
  problem = watch.problem();
  return problem.empty();
}

bool planDataSet(const Json& description, const std::string& today, DataSetPlan& plan,
                 std::string& problem) {
  DescriptionReader reader;
  // A plan used before must not carry its old files into this one.
  plan.files.clear();
  bool planned = planDescription(reader, description, today, plan);
  problem = reader.problem();
  // Both are needed: a problem may be recorded in the reader by a step that has no result of its
  // own to report it.
  return planned && reader.ok();
}
