// fle dump and fle dump --json.
#include <string>

#include "keyedfile/keyed_file.h"
#include "tools/fle/commands.h"
#include "tools/fle/record_json.h"
#include "tools/fle/walk.h"

namespace fle {

namespace {

// A quoted text for reading: non-printable bytes as \xHH.
void appendQuoted(std::string& line, std::string_view bytes) {
  // The prefix makes a byte such as 1b appear as \x1b.
  appendQuotedBytes(line, bytes, "\\x");
}

// The data as its fields, each quoted; bytes after the last terminator are
// shown as a last field marked as unterminated.
void appendFields(std::string& line, std::string_view data) {
  // Without this case empty data would print nothing after the label and could not be told from a
  // missing column.
  if (data.empty()) {
    line.append("(none)");
    return;
  }
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\0', start);
    if (start > 0) line.push_back(' ');
    // Without a terminator the count is npos, which takes the rest of the data. The bytes 1b 5b 48
    // 22 00 41 thus give a first field of four bytes and then "A" marked as unterminated.
    appendQuoted(line, data.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      line.append(" (unterminated)");
      return;
    }
    start = end + 1;
  }
}

// Entries printed before the failure stay in the output; the status and the message on err tell
// that they are not all.
int reportWalk(kf::Status status, const std::string& path, std::ostream& err) {
  if (status == kf::kOk) return 0;
  err << "fle: " << path << ": reading stopped: " << describeStatus(status) << "\n";
  return 1;
}

}  // namespace

int runDump(const std::string& path, std::ostream& out, std::ostream& err) {
  kf::KeyedFile file;
  if (!openExisting(file, path, err)) return 1;
  // One buffer is reused for all entries; assign() starts it afresh each time.
  std::string line;
  kf::Status status = forEachEntry(file, [&](const Entry& entry) {
    line.assign("index ").append(std::to_string(entry.index)).append("  key ");
    appendQuoted(line, entry.key);
    line.append("  id ").append(std::to_string(entry.id)).append("  data ");
    appendFields(line, entry.data);
    line.push_back('\n');
    out << line;
  });
  out.flush();
  return reportWalk(status, path, err);
}

int runDumpJson(const std::string& path, std::ostream& out, std::ostream& err) {
  kf::KeyedFile file;
  if (!openExisting(file, path, err)) return 1;
  std::string text;
  // Decides whether a comma is due before an entry, and lets an empty file come out as "[]".
  bool any = false;
  out << "[";
  kf::Status status = forEachEntry(file, [&](const Entry& entry) {
    text.assign(any ? ",\n" : "\n");
    appendEntryJson(text, entry);
    out << text;
    any = true;
  });
  // The bracket is closed even if the walk stopped early, so the text stays a complete array and
  // the failure shows in the status.
  out << (any ? "\n]" : "]");
  out.flush();
  return reportWalk(status, path, err);
}

}  // namespace fle
