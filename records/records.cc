/*
 * Reads, edits and builds records of zero-terminated text fields, either straight in the bytes or
 * by way of a FieldTable. fieldStart finds a field by counting terminators, and fieldAt,
 * replaceField and unpackFields rest on it. unpackFields fills table entries and packFields joins
 * them into a record again; that round trip cuts long fields to the entry size, while replaceField
 * edits the record without such a limit.
 */
#include "records/records.h"

#include <algorithm>
#include <cstring>

namespace {

bool isEntryNumber(int i) { return i >= 0 && i < kFieldTableEntries; }

// Offset of the first byte of field n (from 1), or npos when the record has
// fewer than n - 1 terminators.
std::size_t fieldStart(std::string_view record, int n) {
  std::size_t pos = 0;
  for (int skipped = 1; skipped < n; ++skipped) {
    std::size_t end = record.find('\0', pos);
    if (end == std::string_view::npos) return std::string_view::npos;
    pos = end + 1;
  }
  // This may equal record.size(): in "A\0" field 2 starts at 2, just past the end. Readers
  // therefore check for that as well as for npos.
  return pos;
}

}  // namespace

std::string_view FieldTable::text(int i) const {
  if (!isEntryNumber(i)) return {};
  return std::string_view(entry[i], strnlen(entry[i], kMaxFieldLength));
}

void FieldTable::set(int i, std::string_view value) {
  if (!isEntryNumber(i)) return;
  value = value.substr(0, std::min(value.find('\0'), std::size_t{kMaxFieldLength}));
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!value.empty()) std::memcpy(entry[i], value.data(), value.size());
  entry[i][value.size()] = '\0';
}

void FieldTable::clear() {
  // Ending the text at its first byte is enough, as text() stops there; the old bytes stay behind
  // it.
  for (auto& e : entry) e[0] = '\0';
}

std::string_view fieldAt(std::string_view record, int n) {
  if (n < 1) return {};
  std::size_t start = fieldStart(record, n);
  if (start == std::string_view::npos || start >= record.size()) return {};
  std::string_view rest = record.substr(start);
  return rest.substr(0, rest.find('\0'));
}

int countFields(std::string_view record) {
  int count = static_cast<int>(std::count(record.begin(), record.end(), '\0'));
  if (!record.empty() && record.back() != '\0') ++count;
  return count;
}

int replaceField(std::string& record, int n, std::string_view text) {
  if (n < 1) return static_cast<int>(record.size());
  // A zero byte inside the text would split the field and shift the numbers of those behind it.
  text = text.substr(0, text.find('\0'));
  // A last field without its terminator gets one, so the fields behind it
  // can be added.
  if (!record.empty() && record.back() != '\0') record.push_back('\0');
  int have = countFields(record);
  // With "A\0" and n = 3, two zero bytes are added, which makes fields 2 and 3 empty. Field n then
  // has a terminator, so the find below cannot return npos.
  if (have < n) record.append(static_cast<std::size_t>(n - have), '\0');
  std::size_t start = fieldStart(record, n);
  std::size_t end = record.find('\0', start);
  record.replace(start, end - start, text);
  return static_cast<int>(record.size());
}

void unpackFields(std::string_view record, int first, int count, FieldTable& table) {
  if (count <= 0) return;
  // Walk the record once: the start of field `first`, then field by field.
  std::size_t pos = first >= 1 ? fieldStart(record, first) : std::string_view::npos;
  for (int i = first; i < first + count; ++i) {
    std::string_view field;
    if (pos != std::string_view::npos && pos < record.size()) {
      std::string_view rest = record.substr(pos);
      std::size_t end = rest.find('\0');
      field = rest.substr(0, end);
      pos = end == std::string_view::npos ? std::string_view::npos : pos + end + 1;
    } else {
      pos = std::string_view::npos;
    }
    // Runs for missing fields too, so the entries asked for keep no text from a record unpacked
    // before.
    table.set(i, field);
  }
}

void unpackRecord(std::string_view record, int count, FieldTable& table) {
  unpackFields(record, 1, count, table);
}

std::string packTexts(std::initializer_list<std::string_view> texts) {
  std::string record;
  for (std::string_view text : texts) {
    record.append(text.substr(0, text.find('\0')));
    record.push_back('\0');
  }
  return record;
}

std::string packFields(int first, int count, const FieldTable& table) {
  std::string record;
  for (int i = first; i < first + count; ++i) {
    record.append(table.text(i));
    record.push_back('\0');
  }
  return record;
}

std::string packRecord(int count, const FieldTable& table) { return packFields(1, count, table); }

std::string nameFirstLast(std::string_view name) {
  std::size_t comma = name.find(',');
  if (comma == std::string_view::npos) return std::string(name);
  // Only the first comma divides the name: "SMITH, JOHN, JR" becomes "JOHN, JR SMITH".
  std::size_t given = name.find_first_not_of(' ', comma + 1);
  if (given == std::string_view::npos) return std::string(name);
  std::string result(name.substr(given));
  result.push_back(' ');
  result.append(name.substr(0, comma));
  return result;
}
