// suite init's data sets checked record by record: a small company against
// the record layouts field by field, the demo company against the shapes of
// the sample data set another program of the suite wrote, and descriptions
// with one thing wrong against their messages.
#include "tools/suite/company_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "keyedfile/keyed_file.h"
#include "tools/suite/data_set_files.h"
#include "tools/suite/demo_description.h"
#include "tools/suite/test_support.h"

namespace {

using suitetest::fieldsOf;
using suitetest::findEntry;
using suitetest::readEntries;
using Fields = std::vector<std::string>;

// Ends in a slash because file names are appended to it directly.
const std::string kSamples = std::string(SAMPLES_DIR) + "/suite/";

// Uses EXPECT and not ASSERT, which can only be used in functions that return nothing. After a
// failed parse the test therefore goes on with whatever the description holds.
Json loadJson(const std::string& path) {
  Json description;
  std::string problem;
  EXPECT_TRUE(parseDescription(suitetest::readFile(path), description, problem)) << problem;
  return description;
}

// The data set of the description written into dir; the test fails when it
// cannot be made.
void makeDataSet(const Json& description, const std::string& dir) {
  // ASSERT leaves only this helper, not the calling test. The calls in the fixtures' SetUp are
  // covered all the same, because googletest skips the test body after a fatal failure there. The
  // fixed 010126 counts only for descriptions without a date of their own.
  DataSetPlan plan;
  std::string problem;
  ASSERT_TRUE(planDataSet(description, "010126", plan, problem)) << problem;
  ASSERT_TRUE(writeDataSet(dir, plan, problem)) << problem;
}

// Fields of the entry, or a failure naming what was missing.
Fields recordOf(const std::vector<fle::Entry>& entries, int index, const std::string& key) {
  // A missing entry gives an empty list instead of a null dereference, so the comparison in the
  // test fails as well and the run continues.
  const fle::Entry* entry = findEntry(entries, index, key);
  EXPECT_NE(entry, nullptr) << "index " << index << " key \"" << key << "\"";
  return entry == nullptr ? Fields() : fieldsOf(entry->data);
}

// n fields of `fill`, with the given fields (numbered from 1) set.
Fields record(int n, const std::string& fill, std::initializer_list<std::pair<int, std::string>> set) {
  // For example, record(3, "0.00", {{1, "5.00"}}) gives "5.00", "0.00", "0.00". The numbers must
  // lie between 1 and n, as they are used as indexes without a check.
  Fields fields(static_cast<std::size_t>(n), fill);
  for (const auto& [number, text] : set) fields[static_cast<std::size_t>(number - 1)] = text;
  return fields;
}

// Runs each test on its own freshly written copy of the small company, so that a test may open and
// change the files, as the one on tenants does when it asks for a new record id.
class SmallCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDataSet(loadJson(std::string(TESTDATA_DIR) + "/small_company.json"), dir_.path());
  }
  // Reads the file anew on each call; a test that needs pointers to entries keeps the returned
  // list in a variable.
  std::vector<fle::Entry> entries(const std::string& name) { return readEntries(dir_.file(name)); }

  suitetest::TempDir dir_;
};

TEST_F(SmallCompany, HandOverAndSystemFiles) {
  std::vector<fle::Entry> chain = entries("chain.fle");
  ASSERT_EQ(chain.size(), 3u);
  // The lengths are given because a string made from the bare literal would stop before the
  // terminator, which is part of the stored data: "MAPLE" takes 6 bytes with it.
  EXPECT_EQ(findEntry(chain, 1, "GROUP")->data, std::string("a\0", 2));
  EXPECT_EQ(findEntry(chain, 1, "CURPROP")->data, std::string("MAPLE\0", 6));
  // The description's own date, not the 010126 that makeDataSet passes in.
  EXPECT_EQ(findEntry(chain, 1, "DATE")->data, std::string("061595\0", 7));

  std::vector<fle::Entry> system = entries("system.fle");
  // One expected terminal entry. Strings have id 0 and their text in data; numbers have their
  // value in id and no data.
  struct Terminal {
    const char* key;
    std::int32_t id;
    std::string data;
  };
  // The expected lengths include the terminator: ESC [ H ESC [ 2 J is 7 characters and so 8 bytes.
  // Only 11 of the entries are compared in full; the bright and the four cursor strings are
  // covered by the count below.
  const Terminal terminal[] = {
      {"clear", 0, std::string("\x1b[H\x1b[2J\0", 8)}, {"cel", 0, std::string("\x1b[K\0", 4)},
      {"leadin", 0, std::string("\x1b[\0", 3)},        {"bell", 0, std::string("\x07\0", 2)},
      {"normal", 0, std::string("\x1b[0m\0", 5)},      {"reverse", 0, std::string("\x1b[7m\0", 5)},
      {"tertype", 3, ""}, {"curint", 59, ""}, {"curend", 72, ""}, {"offcol", 0, ""},
      {"offrow", 0, ""},
  };
  for (const Terminal& t : terminal) {
    const fle::Entry* entry = findEntry(system, 2, t.key);
    ASSERT_NE(entry, nullptr) << t.key;
    EXPECT_EQ(entry->id, t.id) << t.key;
    EXPECT_EQ(entry->data, t.data) << t.key;
  }
  std::size_t terminalEntries = 0;
  // Adds 1 for each entry of index 2, the terminal definition. The total of 16 is 11 strings plus
  // 5 numbers, and it shows that no further entry slipped in.
  for (const fle::Entry& entry : system) terminalEntries += entry.index == 2;
  EXPECT_EQ(terminalEntries, 16u);
  EXPECT_EQ(findEntry(system, 3, "CHECKTYPE")->data, std::string("9020\0", 5));
  EXPECT_EQ(findEntry(system, 3, "SCRTYPE")->data, std::string("COLOR\0", 6));
  // A description without a drive must leave no DRIVE entry at all, not an empty one.
  EXPECT_EQ(findEntry(system, 3, "DRIVE"), nullptr);
  EXPECT_EQ(recordOf(system, 4, "a"), (Fields{"GROUP A APARTMENTS", "R"}));
}

// The positive-pay layout and the PDF of check runs, as system settings.
TEST(CheckSettings, WrittenAsSystemSettings) {
  // Starts from the small company and adds the two optional objects, so that the rest of the
  // description is known to be valid.
  Json description = loadJson(std::string(TESTDATA_DIR) + "/small_company.json");
  // Format, columns, date form and amounts are given in lower case on purpose: they have to be
  // stored in upper case, while the account, the directory and the codes are stored as written.
  description["positive_pay"] = Json::parse(R"({"account": "000123456789", "directory": "bank",
      "format": "fixed", "columns": "number,amount:10", "date_form": "yyyymmdd",
      "amounts": "cents", "header": true, "trailer": false, "issue_code": "320",
      "void_code": "370"})");
  // 0.1 has one decimal here and must come back as "0.10" in the file; the negative offset shows
  // that the sign is kept.
  description["check_pdf"] = Json::parse(R"({"directory": "laser", "left": 0.1, "top": -0.05})");
  suitetest::TempDir dir;
  makeDataSet(description, dir.path());
  const std::vector<fle::Entry> system = readEntries(dir.path() + "/system.fle");
  // The trailer is given as false and still expected as an entry, "N"; leaving it out of the
  // description would give no entry.
  const std::pair<const char*, const char*> settings[] = {{"PPACCOUNT", "000123456789"},
                                                          {"PPDIR", "bank"},
                                                          {"PPFORMAT", "FIXED"},
                                                          {"PPCOLUMNS", "NUMBER,AMOUNT:10"},
                                                          {"PPDATE", "YYYYMMDD"},
                                                          {"PPAMOUNT", "CENTS"},
                                                          {"PPHEADER", "Y"},
                                                          {"PPTRAILER", "N"},
                                                          {"PPISSUE", "320"},
                                                          {"PPVOID", "370"},
                                                          {"CHECKPDF", "laser"},
                                                          {"PDFLEFT", "0.10"},
                                                          {"PDFTOP", "-0.05"}};
  for (const auto& [key, value] : settings) {
    const fle::Entry* entry = findEntry(system, 3, key);
    ASSERT_NE(entry, nullptr) << key;
    // The terminator is added as a character. Adding the literal "\0" would add nothing, as it
    // reads as an empty string.
    EXPECT_EQ(entry->data, std::string(value) + '\0') << key;
  }
}

// Compares whole records, so a value that lands in the wrong field fails twice: once where it is
// missing and once where a blank was expected.
TEST_F(SmallCompany, PropertyAndLedgerRecords) {
  std::vector<fle::Entry> properties = entries("proprtya.fle");
  ASSERT_EQ(properties.size(), 1u);
  // The fields not listed are expected to be blank, up to the last one, 37; the comparison thus
  // also fixes the number of fields.
  EXPECT_EQ(recordOf(properties, 1, "MAPLE"),
            record(37, "", {{1, "MAPLE"},
                            {2, "MAPLE TOWERS"},
                            {3, "2965 MAPLE AVE"},
                            {5, "CHICAGO, IL"},
                            {6, "60681"},
                            {9, "1000.00"},
                            {19, "6600"},
                            {26, "VELMARK PROPERTY MANAGEMENT"},
                            {27, "200 W ADAMS ST SUITE 1500"},
                            {28, "CHICAGO, IL"},
                            {29, "60606"},
                            {31, "4.5% + $10"},
                            {33, "60.00"}}));

  std::vector<fle::Entry> ledger = entries("ledgera.fle");
  // The ledger definition has an empty key, and its id of 1 is checked separately.
  const fle::Entry* definition = findEntry(ledger, 10, "");
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->id, 1);
  // Five pairs of first and last digit, one for each account class, then the number of digits in
  // an account number. Accounts starting with 5 to 9 are expenses here, and account numbers have
  // at most 4 characters.
  EXPECT_EQ(fieldsOf(definition->data),
            (Fields{"1", "1", "2", "2", "3", "3", "4", "4", "5", "9", "4"}));
  EXPECT_EQ(recordOf(ledger, 1, "4010"), (Fields{"4010", "RENT INCOME"}));

  // One account record per property and account, amounts as given.
  std::size_t accountRecords = 0;
  // Index 2 holds the account records. With a single property, 11 records mean 11 accounts.
  for (const fle::Entry& entry : ledger) accountRecords += entry.index == 2;
  EXPECT_EQ(accountRecords, 11u);
  // The key is the property id filled up with blanks to 10 characters, followed by the account
  // number: MAPLE and five blanks, then 1010. The fill "0.00" covers fields 3 to 28.
  EXPECT_EQ(recordOf(ledger, 2, "MAPLE     1010"),
            record(29, "0.00", {{1, "44911.21"}, {2, "44911.21"}, {29, "060195"}}));
  EXPECT_EQ(recordOf(ledger, 2, "MAPLE     4010"),
            record(29, "0.00", {{1, "7350.00"}, {2, "44100.00"}, {29, "060195"}}));
  // A record is expected here too although each of its amounts is zero; only the date in field 29
  // differs from the fill.
  EXPECT_EQ(recordOf(ledger, 2, "MAPLE     6010"), record(29, "0.00", {{29, "060195"}}));

  // Settings as account numbers; with an item named, all five item
  // accounts are there, the unnamed ones empty.
  const std::pair<const char*, const char*> settings[] = {
      {"CASH", "1010"}, {"ACTP", "2010"}, {"SEC", "2070"}, {"MULTI1", "4040"},
      {"MULTI2", ""},   {"MULTI5", ""},
  };
  for (const auto& [key, account] : settings) {
    // Index 11 holds the account of each setting and index 12, further down, the names of the
    // items.
    const fle::Entry* entry = findEntry(ledger, 11, key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(entry->data, std::string(account) + '\0') << key;
  }
  // PM2 has no entry at all, unlike MULTI2, which is there with an empty account.
  EXPECT_EQ(findEntry(ledger, 11, "PM2"), nullptr);
  EXPECT_EQ(findEntry(ledger, 12, "MULTI1")->data, std::string("Parking\0", 8));
  // An item without a name gets its empty account in index 11 but nothing in index 12.
  EXPECT_EQ(findEntry(ledger, 12, "MULTI2"), nullptr);
}

// Covers the three kinds of records about people and firms, and above all how their keys are built
// and what happens when two tenants share one.
TEST_F(SmallCompany, VendorOwnerAndTenantRecords) {
  EXPECT_EQ(recordOf(entries("vendora.fle"), 1, "ACE"),
            (Fields{"ACE", "ACE HARDWARE", "1450 N HALSTED ST", "CHICAGO, IL", "60622",
                    "3125558832", "", "14748.09", "", "051395"}));
  // The key is the property id filled up to 10 characters, the last name filled up to 8 and the
  // first letter of the first name. "LOPEZ, CAROL" would get the same key, which is refused for
  // owners in the table of mutations below.
  EXPECT_EQ(recordOf(entries("ownera.fle"), 1, "MAPLE     LOPEZ   C"),
            (Fields{"LOPEZ, CHARLES", "5573 PARKSIDE ST", "", "OAK PARK, IL", "60394", "", "",
                    "100"}));

  // Both tenants have the key of SMITH, J; their record ids tell them apart.
  std::vector<fle::Entry> tenants = entries("tenanta.fle");
  ASSERT_EQ(tenants.size(), 2u);
  for (const fle::Entry& tenant : tenants) EXPECT_EQ(tenant.key, "MAPLE     SMITH   J");
  // Tenants with equal keys are expected in the order of their ids, which is also their order in
  // the description.
  EXPECT_EQ(tenants[0].id, 1);
  EXPECT_EQ(tenants[1].id, 2);
  // Money fields hold 0.00, the returned-check count 0 and the charges
  // flag Y unless the description says otherwise.
  auto tenant = [](std::initializer_list<std::pair<int, std::string>> set) {
    Fields fields = record(57, "", {});
    // The numbers count from 1 like those in record(), hence the n - 1 below. Field 23 is left out
    // because it holds a date and stays blank when none is given; fields 28 and 42 stay blank too.
    for (int n : {22, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43, 44, 45,
                  46, 47, 48, 49, 50, 51}) {
      fields[static_cast<std::size_t>(n - 1)] = "0.00";
    }
    fields[20 - 1] = "0";
    fields[41 - 1] = "Y";
    for (const auto& [number, text] : set) fields[static_cast<std::size_t>(number - 1)] = text;
    return fields;
  };
  EXPECT_EQ(fieldsOf(tenants[0].data),
            tenant({{1, "101"}, {2, "SMITH, JOHN"}, {3, "7735558961"}, {22, "1350.00"},
                    {23, "072492"}, {26, "1350.00"}, {41, "N"}, {52, "50%"}, {57, "850"}}));
  // Field 31 is the balance, and the minus sign of a credit has to survive. The first tenant has
  // no entry for it above and so is expected to hold 0.00.
  EXPECT_EQ(fieldsOf(tenants[1].data),
            tenant({{1, "102"}, {2, "SMITH, JANE"}, {20, "2"}, {26, "650.00"}, {27, "25.00"},
                    {31, "-385.00"}, {43, "35.00"}, {45, "325.00"}, {46, "25.00"},
                    {47, "12.50"}, {52, "1/1"}, {57, "1250"}}));

  // The next tenant made by the suite's programs takes the next record id.
  kf::KeyedFile file;
  // Goes through the keyed file itself, because the next id is decided there and not by the
  // entries read back. Ids 1 and 2 are taken; a file that handed out one of them again would leave
  // two tenants with the same key and the same id.
  ASSERT_EQ(file.open(dir_.file("tenanta.fle")), kf::kOk);
  ASSERT_EQ(file.newRecordId(), kf::kOk);
  EXPECT_EQ(file.newId(), 3);
}

// Checks the files that are made without any business records in them, and the complete list of
// files.
TEST_F(SmallCompany, CheckCounterAndEmptyFiles) {
  std::vector<fle::Entry> checks = entries("checksa.fle");
  // The counter is the only entry in this file, stored under index 10. Its data is the number as
  // text, with the terminator.
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].index, 10);
  EXPECT_EQ(checks[0].key, "NEXT");
  EXPECT_EQ(checks[0].data, std::string("1001\0", 5));
  // These files hold no entries but still have to be made; that they exist is shown by the listing
  // below.
  for (const char* name : {"transa.fle", "vchecksa.fle", "tchecksa.fle", "journala.fle"}) {
    EXPECT_TRUE(entries(name).empty()) << name;
  }
  // Two shared files and ten for group a, in order of name. Comparing the whole list also catches
  // a file that should not be there.
  EXPECT_EQ(suitetest::listFiles(dir_.path()),
            (std::vector<std::string>{"chain.fle", "checksa.fle", "journala.fle", "ledgera.fle",
                                      "ownera.fle", "proprtya.fle", "system.fle", "tchecksa.fle",
                                      "tenanta.fle", "transa.fle", "vchecksa.fle", "vendora.fle"}));
}

// The shape of a file's records: index, number of fields, and whether the
// entry carries a record id.
using Shape = std::set<std::tuple<int, std::size_t, bool>>;

// Being a set, a shape counts repeated records once: ten records alike in index, field count and
// having an id add a single tuple. Two data sets of different size can therefore be equal, while a
// kind of record found in only one of them makes the test fail.
Shape shapeOf(const std::vector<fle::Entry>& entries) {
  Shape shape;
  for (const fle::Entry& entry : entries) {
    // Only whether there is an id is kept, since the ids themselves depend on the number of
    // records.
    shape.insert({entry.index, fieldsOf(entry.data).size(), entry.id != 0});
  }
  return shape;
}

// The demo company's data set, made on 01/01/26.
class DemoCompany : public ::testing::Test {
 protected:
  // Reads the description from the text built into the suite rather than from a test file, so the
  // test covers exactly what the suite uses. A failure here or in makeDataSet keeps the test body
  // from running.
  void SetUp() override {
    Json description;
    std::string problem;
    ASSERT_TRUE(parseDescription(kDemoDescription, description, problem)) << problem;
    makeDataSet(description, dir_.path());
  }

  suitetest::TempDir dir_;
};

// Compares the shared files and those of group a with the samples. The file journala.fle is not
// among them, and group b is only looked at through its group record below.
TEST_F(DemoCompany, HasTheShapeOfTheSampleDataSetRecordForRecord) {
  for (const char* name : {"chain.fle", "system.fle", "proprtya.fle", "ledgera.fle", "transa.fle",
                           "checksa.fle", "vchecksa.fle", "vendora.fle", "ownera.fle",
                           "tenanta.fle", "tchecksa.fle"}) {
    EXPECT_EQ(shapeOf(readEntries(dir_.file(name))), shapeOf(readEntries(kSamples + name))) << name;
  }
  // Both groups, one of each kind; the demo shows today.
  std::vector<fle::Entry> system = readEntries(dir_.file("system.fle"));
  // The second field of a group record is its kind. Using at() makes a record with too few fields
  // throw instead of reading past the end.
  EXPECT_EQ(fieldsOf(findEntry(system, 4, "a")->data).at(1), "R");
  EXPECT_EQ(fieldsOf(findEntry(system, 4, "b")->data).at(1), "C");
  // The demo description gives no date of its own, so the date passed to makeDataSet shows up
  // here.
  EXPECT_EQ(findEntry(readEntries(dir_.file("chain.fle")), 1, "DATE")->data,
            std::string("010126\0", 7));
}

// Makes sure the demo has something to show for each account class and for the settings listed, in
// the ledgers of both groups.
TEST_F(DemoCompany, CoversEveryAccountClassAndSetting) {
  for (const char* ledgerFile : {"ledgera.fle", "ledgerb.fle"}) {
    std::vector<fle::Entry> ledger = readEntries(dir_.file(ledgerFile));
    std::set<char> firstDigits;
    for (const fle::Entry& entry : ledger) {
      // Index 1 holds the accounts by number. The test on the index also keeps front() away from
      // the ledger definition, whose key is empty.
      if (entry.index == 1) firstDigits.insert(entry.key.front());
    }
    for (char digit : {'1', '2', '3', '4', '5'}) {
      // A set counts a digit once at most, so 1 means that at least one account starts with it.
      EXPECT_EQ(firstDigits.count(digit), 1u) << ledgerFile << " class " << digit;
    }
    for (const char* key : {"CASH", "ACTP", "OWNW", "MFEE", "PM1", "RENT", "FEE", "LATE", "LAST",
                            "CLEAN", "SEC", "MULTI1", "MULTI2", "MULTI3", "MULTI4", "MULTI5"}) {
      EXPECT_NE(findEntry(ledger, 11, key), nullptr) << ledgerFile << " " << key;
    }
    // Two named items are asked for, although the accounts of all five must be there.
    EXPECT_NE(findEntry(ledger, 12, "MULTI1"), nullptr) << ledgerFile;
    EXPECT_NE(findEntry(ledger, 12, "MULTI2"), nullptr) << ledgerFile;
  }
}

// The small company with one thing changed: the member at `pointer` set to
// the JSON `value`, or removed when value is nullptr.
struct Mutation {
  // A JSON pointer such as /groups/0/letter; list positions count from 0, while the messages count
  // from 1.
  std::string pointer;
  // JSON text, so a string needs its own quotes inside the C++ literal.
  const char* value;
  // The complete expected message, or nullptr for a change that has to be accepted.
  const char* problem;
};

// The quotes are part of the JSON text. Between them are 80 characters, one more than the 79 a
// field may have.
const char kEightyCharacters[] =
    "\"12345678901234567890123456789012345678901234567890123456789012345678901234567890\"";
// The place that a problem of the first tenant starts with. Rows below that point into this tenant
// may leave it out; the loop puts it in front.
const char kTenant1[] = "group a: property 1 (MAPLE): tenant 1 (SMITH, JOHN): ";

// Each row makes one change to a valid description and expects the exact message, so a change in
// wording or in the order of the checks shows up here.
TEST(BadDescription, IsRefusedWithTheRecordAndTheField) {
  const std::string group = "/groups/0";
  const std::string maple = group + "/properties/0";
  const std::string smith = maple + "/tenants/0";
  // Pointers to existing members replace them, and new ones add to the description, such as
  // /colour or a second vendor at /vendors/1. Some limits come from elsewhere in the small
  // company: account 10100 is too long only because the ledger has 4 digits, and expenses of "4-9"
  // overlap because income is class 4.
  const Mutation mutations[] = {
      {"/date", "\"02/30/95\"", "field \"date\": not a date (MM/DD/YY or MMDDYY)"},
      {"/drive", "\"../elsewhere\"",
       "field \"drive\": names a place outside the data directory (../elsewhere/proprtya.fle)"},
      {"/drive", "\"/srv/books\"",
       "field \"drive\": names a place outside the data directory (/srv/books/proprtya.fle)"},
      {"/terminal", R"({"clear": "\u001b[H\u001b[2J\u001b[3J"})",
       "field \"terminal\": field \"clear\": not a control string of at most 9 ASCII characters"},
      {"/current_group", "\"b\"", "field \"current_group\": not the letter of a group"},
      {"/current_property", "\"OAK\"",
       "field \"current_property\": not a property of the current group"},
      {"/colour", "1", "unknown field \"colour\""},
      {"/positive_pay", R"({"format": "csv"})",
       "field \"positive_pay\": PPACCOUNT: the bank account number is not set"},
      {"/positive_pay", R"({"account": "42", "format": "xml"})",
       "field \"positive_pay\": PPFORMAT: XML is neither CSV nor FIXED"},
      {"/positive_pay", R"({"account": "42", "header": "yes"})",
       "field \"positive_pay\": field \"header\": not true or false"},
      {"/positive_pay", R"({"account": "42", "bank": "x"})",
       "field \"positive_pay\": unknown field \"bank\""},
      {"/check_pdf", R"({"left": 0.25})", "field \"check_pdf\": field \"directory\": missing"},
      {"/groups", "[]", "field \"groups\": missing (a list of at least one group)"},
      {group + "/letter", "\"n\"",
       "group 1: field \"letter\": one lower-case letter other than n (n means no group)"},
      {group + "/type", "\"Farm\"",
       "group a: field \"type\": not Residential, Condominium, Mini-Storage or Commercial"},
      {group + "/name", "\"THE NAME OF THIS GROUP IS FAR TOO LONG FOR ITS RECORD\"",
       "group a: field \"name\": longer than 50 characters"},
      {group + "/ledger/expenses", "\"4-9\"",
       "group a: field \"ledger\": field \"expenses\": overlaps field \"income\""},
      {group + "/ledger/digits", "11",
       "group a: field \"ledger\": field \"digits\": not a whole number from 1 to 10"},
      {group + "/accounts/10100", "\"TOO LONG\"",
       "group a: account \"10100\": an account number is 1 to 4 characters without blanks "
       "(ledger digits)"},
      {group + "/accounts/9010", "\"BANK CHARGES\"", nullptr},  // expenses 5-9
      {group + "/accounts/0100", "\"SUSPENSE\"",
       "group a: account \"0100\": its first digit lies in no class of the ledger definition"},
      {group + "/settings/CASH", "\"1020\"",
       "group a: field \"settings\": field \"CASH\": account \"1020\" is not in \"accounts\""},
      {group + "/settings/ACTP", nullptr,
       "group a: field \"settings\": field \"ACTP\": missing (both programs need it)"},
      {group + "/settings/PM10", "\"4010\"", "group a: field \"settings\": unknown field \"PM10\""},
      {group + "/items/1", "\"Storage\"",
       "group a: field \"items\": item 2 (\"Storage\") needs an account under \"MULTI2\" in "
       "\"settings\""},
      {group + "/vendors/1", R"({"id": "ACE", "name": "ACE AGAIN"})",
       "group a: vendor 2 (ACE): the vendor id is the same as for vendor 1 (ACE)"},
      {group + "/vendors/0/id", "\"ACEHW1\"",
       "group a: vendor 1 (ACEHW1): field \"id\": longer than 5 characters"},
      {maple + "/id", "\"MAPLETOWERS\"",
       "group a: property 1 (MAPLETOWERS): field \"id\": longer than 10 characters"},
      {maple + "/name", "12345",
       "group a: property 1 (MAPLE): field \"name\": not a text (write it in quotes: "
       "\"12345\")"},
      {group + "/settings/CASH", "1010",
       "group a: field \"settings\": field \"CASH\": not a text (write it in quotes: "
       "\"1010\")"},
      {maple + "/fee_terms", "\"seven percent\"",
       "group a: property 1 (MAPLE): field \"fee_terms\": not fee terms (a percentage such as "
       "6%, an amount such as $50.00, or both: 5% + $25)"},
      {maple + "/extra_fields", R"({"27": "PO BOX 1"})",
       "group a: property 1 (MAPLE): field \"extra_fields\": field 27: already given as field "
       "\"management\""},
      {"/current_group", "\"ab\"", "field \"current_group\": not the letter of a group"},
      {maple + "/item_rates", "[1, 2, 3, 4, 5, 6]",
       "group a: property 1 (MAPLE): field \"item_rates\": not a list of at most 5 values"},
      {maple + "/share_basis", nullptr,
       "group a: property 1 (MAPLE): tenant 2 (SMITH, JANE): field \"item_charges\": a share "
       "needs the property's \"share_basis\""},
      {maple + "/balances/1020", "5",
       "group a: property 1 (MAPLE): field \"balances\": account \"1020\": not in \"accounts\""},
      {maple + "/balances/4010/period", "\"7,35\"",
       "group a: property 1 (MAPLE): field \"balances\": account \"4010\": field \"period\": "
       "not an amount"},
      {maple + "/owners/1", R"({"name": "LOPEZ, CAROL", "share": 10})",
       "group a: property 1 (MAPLE): owner 2 (LOPEZ, CAROL): the owner key (property and name "
       "key) is the same as for owner 1 (LOPEZ, CHARLES)"},
      {maple + "/owners/0/share", nullptr,
       "group a: property 1 (MAPLE): owner 1 (LOPEZ, CHARLES): field \"share\": missing"},
      {smith + "/balance", "\"abc\"", "field \"balance\": not an amount"},
      {smith + "/rent", "1350.505", "field \"rent\": more than two decimals"},
      {smith + "/security_deposit_date", "\"07/32/92\"",
       "field \"security_deposit_date\": not a date (MM/DD/YY or MMDDYY)"},
      {smith + "/charges_pending", "\"N\"", "field \"charges_pending\": not true or false"},
      {smith + "/share", "-850", "field \"share\": not a number of at least 0"},
      {smith + "/item_charges/0", "\"half\"",
       "field \"item_charges\": item 1: not an amount, a percentage (12.5%) or a share (1/1)"},
      {smith + "/balanse", "0", "unknown field \"balanse\""},
      {smith + "/name", nullptr, "group a: property 1 (MAPLE): tenant 1: field \"name\": missing"},
      {smith + "/extra_fields/31", "\"5.00\"",
       "field \"extra_fields\": field 31: already given as field \"balance\""},
      {smith + "/extra_fields/60", "\"x\"",
       "field \"extra_fields\": field 60: not a field number from 1 to 59"},
      {smith + "/extra_fields/58", kEightyCharacters,
       "field \"extra_fields\": field 58: longer than 79 characters"},
  };
  const Json base = loadJson(std::string(TESTDATA_DIR) + "/small_company.json");
  for (const Mutation& m : mutations) {
    // A fresh copy for each row, so that changes do not add up and the order of the rows does not
    // matter.
    Json description = base;
    Json::json_pointer pointer(m.pointer);
    if (m.value == nullptr) {
      // Removal goes through the parent, and by name; it works for members of objects only, so a
      // row without a value must not point at a list element.
      description[pointer.parent_pointer()].erase(pointer.back());
    } else {
      // Writing through a pointer creates what is missing. A position just past the end of a list
      // appends, which is how the rows for a second vendor, owner and item work.
      description[pointer] = Json::parse(m.value);
    }
    DataSetPlan plan;
    std::string problem;
    bool planned = planDataSet(description, "010126", plan, problem);
    // Accepted rows end here. The account 9010 is one: its first digit lies within the expenses, 5
    // to 9.
    if (m.problem == nullptr) {
      EXPECT_TRUE(planned) << m.pointer << ": " << problem;
      continue;
    }
    // EXPECT lets the loop go on, so one run shows all the rows that fail; the pointer in the
    // message tells which.
    EXPECT_FALSE(planned) << m.pointer;
    std::string expected = m.problem;
    // Tenant problems carry the tenant's whole place.
    if (m.pointer.rfind(smith, 0) == 0 && expected.rfind("group", 0) != 0) {
      expected = kTenant1 + expected;
    }
    EXPECT_EQ(problem, expected) << m.pointer;
  }
}

// Each field keeps within its own limit of 79 characters, so it is the length of the whole record
// that is refused.
TEST(BadDescription, TooLongATenantRecordForTheProgramsBuffer) {
  Json description = loadJson(std::string(TESTDATA_DIR) + "/small_company.json");
  Json& extra = description["groups"][0]["properties"][0]["tenants"][0]["extra_fields"];
  // Fields 4 to 12 are blank in this tenant's record otherwise. Nine fields of 79 characters add
  // 711 bytes; the rest of the record accounts for the other 205 of the 916 in the message.
  for (int field = 4; field <= 12; ++field) extra[std::to_string(field)] = std::string(79, 'X');
  DataSetPlan plan;
  std::string problem;
  EXPECT_FALSE(planDataSet(description, "010126", plan, problem));
  EXPECT_EQ(problem, std::string(kTenant1) +
                         "the record is 916 bytes long; the programs read at most 640");
}

// Tests the parse alone, without planning: the texts need not describe a company, and names such
// as "x" are not refused here.
TEST(ParseDescription, RefusesMalformedJsonAndNamesGivenTwice) {
  struct Case {
    const char* text;
    const char* problem;
  };
  // The first case has the repeated name in an object inside a list, which is reported under the
  // list's member. The second shows that "y" may appear in two separate objects and is refused
  // only within one. The third lies at the top level, so nothing is named as its surroundings.
  const Case cases[] = {
      {R"({"groups": [{"letter": "a", "letter": "b"}]})",
       "field \"letter\" is given twice in one object (inside field \"groups\")"},
      {R"({"a": {"x": 1}, "b": [{"y": 1}, {"y": 2, "y": 3}]})",
       "field \"y\" is given twice in one object (inside field \"b\")"},
      {R"({"date": "06/15/95", "date": "06/16/95"})", "field \"date\" is given twice in one object"},
  };
  for (const Case& c : cases) {
    Json description;
    std::string problem;
    EXPECT_FALSE(parseDescription(c.text, description, problem)) << c.text;
    EXPECT_EQ(problem, c.problem);
  }
  Json description;
  std::string problem;
  // The list is opened and then closed by a brace. Counting from 1, that brace is the 13th
  // character, the position expected below.
  EXPECT_FALSE(parseDescription("{\"groups\": [}", description, problem));
  // Only the start and the position are compared, because the text between them is the JSON
  // library's own wording.
  EXPECT_EQ(problem.rfind("not valid JSON: ", 0), 0u) << problem;
  EXPECT_NE(problem.find("line 1, column 13"), std::string::npos) << problem;
}

}  // namespace
