// Records as every keyed file of the suite stores them: a row of text
// fields, each followed by one zero byte, numbered from 1. Numbers, amounts,
// dates and flags are all text.
//
// Records come from files that other programs wrote, so every routine here
// is bounded by the record's length: a record with fewer fields than asked
// for gives empty fields, and a last field without its terminator ends at
// the record's end. Nothing is ever read past the end of a record.
//
// A record being read can be passed as std::string_view(buffer, bytesRead);
// a record being built or edited is a std::string of bytes (the zero bytes
// between the fields are part of it).
#ifndef RECORDS_RECORDS_H_
#define RECORDS_RECORDS_H_

#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr int kFieldTableEntries = 60;
inline constexpr int kFieldEntrySize = 80;                     // text and terminator
inline constexpr int kMaxFieldLength = kFieldEntrySize - 1;    // 79 characters

// The record being worked on, unpacked: entry i holds field i (entry 0 is
// unused after unpacking from field 1). Every entry is a terminated text of
// at most 79 characters.
struct FieldTable {
  char entry[kFieldTableEntries][kFieldEntrySize] = {};

  // The text of entry i (0 to 59); empty for any other i.
  std::string_view text(int i) const;
  // Sets entry i (0 to 59) to text, cut to 79 characters and at its first
  // zero byte; any other i is ignored.
  void set(int i, std::string_view text);
  // Makes every entry empty.
  void clear();
};

// The one field table of a run (defined with the run state, run_state.cc).
// A routine that reads or fills it says so in its contract.
extern FieldTable gFields;

// Field n (from 1) of the record: the bytes after its n-1st terminator up
// to the next terminator or the record's end. Empty when the record has
// fewer than n fields or n is below 1.
std::string_view fieldAt(std::string_view record, int n);

// Number of fields in the record: its terminators, plus one for trailing
// bytes that have none.
int countFields(std::string_view record);

// Replaces field n (from 1) of the record with text (taken up to its first
// zero byte) and moves the fields behind it; a record with fewer than n
// fields first gets empty fields up to n. Returns the new length. n below 1
// leaves the record as it is.
int replaceField(std::string& record, int n, std::string_view text);

// Copies fields first..first+count-1 of the record into the table entries
// of the same numbers, each cut to 79 characters; fields the record lacks
// become empty entries. Entry numbers outside 0 to 59 are skipped.
void unpackFields(std::string_view record, int first, int count, FieldTable& table = gFields);
// unpackFields from field 1.
void unpackRecord(std::string_view record, int count, FieldTable& table = gFields);

// The record made of table entries first..first+count-1, each followed by
// a zero byte; its size is the record's length. Entry numbers outside 0 to
// 59 give empty fields.
std::string packFields(int first, int count, const FieldTable& table = gFields);
// packFields from entry 1.
std::string packRecord(int count, const FieldTable& table = gFields);

// A record of the texts in order, each taken up to its first zero byte and
// followed by one.
std::string packTexts(std::initializer_list<std::string_view> texts);

// "SMITH, JOHN" as "JOHN SMITH": the text after the first comma and the
// blanks behind it, one blank, the text before the comma. A name without a
// comma, or with nothing after the comma and its blanks, comes back as is.
std::string nameFirstLast(std::string_view name);

#endif  // RECORDS_RECORDS_H_
