/*
 * Checks the conversion between records, strings whose fields each end in a zero byte, and the
 * numbered entries of a FieldTable. The first tests read and replace single fields in a string,
 * the next ones unpack a record into a table and pack it again, and the last ones build a record
 * from texts and turn a name round. Expected records carry the s suffix, because a plain literal
 * would be cut at its first zero byte.
 */
#include "records/records.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// A three-field record as the files hold it.
const std::string kThree = "ACME\0Main St\0Springfield\0"s;

TEST(FieldAt, ReadsOnlyInsideTheRecord) {
  struct Case {
    std::string record;
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {kThree, 1, "ACME"},
      {kThree, 2, "Main St"},
      {kThree, 3, "Springfield"},
      {kThree, 4, ""},                   // fewer fields than asked
      {kThree, 0, ""},
      {"A\0BC"s, 2, "BC"},               // last field cut off without terminator
      {"A\0\0C\0"s, 2, ""},              // an empty field in the middle
      {"A\0\0C\0"s, 3, "C"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldAt(c.record, c.n), c.expected) << "field " << c.n;
  }
  // A view of a buffer that holds more than was read stops at the count read.
  char buffer[] = "X\0Y\0Z";
  // The array holds six bytes, but the view covers only X, a zero byte and Y, so field 2 ends with
  // the view and Z is out of reach.
  EXPECT_EQ(fieldAt(std::string_view(buffer, 3), 2), "Y");
  EXPECT_EQ(fieldAt(std::string_view(buffer, 3), 3), "");
}

TEST(ReplaceField, MovesTheFieldsBehindIt) {
  struct Case {
    std::string record;
    int n;
    std::string text;
    std::string expected;
  };
  // The first expected literal is split after ACME\0 because \0 followed by 12 would be read as
  // the single octal escape \012.
  const Case cases[] = {
      {kThree, 2, "1200 Long Avenue West", "ACME\0" "1200 Long Avenue West\0Springfield\0"s},
      {kThree, 2, "M", "ACME\0M\0Springfield\0"s},
      {kThree, 1, "", "\0Main St\0Springfield\0"s},
      {kThree, 3, "Shelbyville", "ACME\0Main St\0Shelbyville\0"s},
      {kThree, 5, "X", kThree + "\0X\0"s},  // empty field 4 added
      {"", 1, "A", "A\0"s},
      {"A\0B"s, 3, "C", "A\0B\0C\0"s},     // unterminated last field closed first
      {"A\0B"s, 2, "Q", "A\0Q\0"s},
      {kThree, 2, "cut\0here"s, "ACME\0cut\0Springfield\0"s},
      {kThree, 0, "X", kThree},
  };
  for (const Case& c : cases) {
    // replaceField edits the string in place, so each case works on a copy.
    std::string record = c.record;
    int length = replaceField(record, c.n, c.text);
    EXPECT_EQ(record, c.expected) << "field " << c.n << " := " << c.text;
    // The length returned counts the last terminator: "A" put into an empty record gives 2.
    EXPECT_EQ(length, static_cast<int>(c.expected.size()));
  }
}

TEST(UnpackFields, FillsEntriesOfTheSameNumbers) {
  FieldTable table;
  // The old text shows that unpacking empties an entry whose field is missing instead of skipping
  // it.
  table.set(4, "stale");
  unpackRecord(kThree, 4, table);
  EXPECT_EQ(table.text(1), "ACME");
  EXPECT_EQ(table.text(2), "Main St");
  EXPECT_EQ(table.text(3), "Springfield");
  EXPECT_EQ(table.text(4), "");  // the record has no field 4

  // The numbers are the first field and a count: 2, 2 covers fields 2 and 3.
  unpackFields(kThree, 2, 2, table);
  EXPECT_EQ(table.text(2), "Main St");
  table.set(2, "x");
  unpackFields(kThree, 3, 1, table);
  EXPECT_EQ(table.text(2), "x");  // outside the range asked for: untouched
  EXPECT_EQ(table.text(3), "Springfield");
}

TEST(UnpackFields, CutsLongFieldsAndStaysInsideTheTable) {
  FieldTable table;
  // Field 1 is cut to 79 characters, yet field 2 must still be found behind all 200; its own 79
  // just fit.
  std::string record = std::string(200, 'a') + '\0' + std::string(79, 'b') + '\0';
  unpackRecord(record, 2, table);
  EXPECT_EQ(table.text(1), std::string(79, 'a'));
  EXPECT_EQ(table.entry[1][79], '\0');
  EXPECT_EQ(table.text(2), std::string(79, 'b'));

  // Field numbers past entry 59 are skipped, not written beyond the table.
  std::string many;
  for (int i = 1; i <= 70; ++i) many += std::to_string(i) + '\0';
  // Asks for fields 55 to 70, of which only 55 to 59 have an entry.
  unpackFields(many, 55, 16, table);
  EXPECT_EQ(table.text(59), "59");
  EXPECT_EQ(table.text(60), "");
}

TEST(PackFields, RoundTripsThroughTheTable) {
  FieldTable table;
  unpackRecord(kThree, 3, table);
  EXPECT_EQ(packRecord(3, table), kThree);
  EXPECT_EQ(packFields(2, 2, table), "Main St\0Springfield\0"s);
  EXPECT_EQ(packRecord(4, table).size(), kThree.size() + 1);  // empty field 4
  table.set(1, std::string(100, 'z'));
  EXPECT_EQ(fieldAt(packRecord(1, table), 1), std::string(79, 'z'));
}

TEST(PackFields, UsesTheGlobalTableByDefault) {
  // The table outlives the test, so it is cleared before and after to keep tests independent.
  gFields.clear();
  unpackRecord("GROUP\0a\0"s, 2);
  EXPECT_EQ(gFields.text(2), "a");
  EXPECT_EQ(packRecord(2), "GROUP\0a\0"s);
  gFields.clear();
}

TEST(PackTexts, EndsEachTextAtItsFirstZeroByte) {
  using namespace std::string_literals;
  // An empty text still gets its terminator, so the fields behind it keep their numbers.
  EXPECT_EQ(packTexts({"1010", "", "a\0b"s}), "1010\0\0a\0"s);
  EXPECT_EQ(packTexts({}), "");
}

TEST(NameFirstLast, TurnsLastCommaFirst) {
  // The split is at the first comma; with nothing but blanks behind it the name stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"SMITH, JOHN", "JOHN SMITH"},
      {"SMITH,JOHN", "JOHN SMITH"},
      {"SMITH,   JOHN Q.", "JOHN Q. SMITH"},
      {"ACME SUPPLY", "ACME SUPPLY"},
      {"SMITH,", "SMITH,"},
      {"SMITH,   ", "SMITH,   "},
      {"", ""},
      {"A, B, C", "B, C A"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(nameFirstLast(name), expected) << name;
  }
}

}  // namespace
