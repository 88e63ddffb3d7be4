// fle dump and fle dump --json.
#include <string>

#include "keyedfile/keyed_file.h"
#include "tools/fle/commands.h"
#include "tools/fle/record_json.h"
#include "tools/fle/walk.h"

namespace fle {

namespace {

// A quoted text: printable ASCII as it is, '"' and '\' escaped, every
// other byte as \xHH.
void appendQuoted(std::string& line, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  line.push_back('"');
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      line.push_back('\\');
      line.push_back(c);
    } else if (byte >= 0x20 && byte < 0x7f) {
      line.push_back(c);
    } else {
      line.append("\\x");
      line.push_back(kHex[byte >> 4]);
      line.push_back(kHex[byte & 0xf]);
    }
  }
  line.push_back('"');
}

// The data as its fields, each quoted; bytes after the last terminator are
// shown as a last field marked as unterminated.
void appendFields(std::string& line, std::string_view data) {
  if (data.empty()) {
    line.append("(none)");
    return;
  }
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\0', start);
    if (start > 0) line.push_back(' ');
    appendQuoted(line, data.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      line.append(" (unterminated)");
      return;
    }
    start = end + 1;
  }
}

int reportWalk(Status status, const std::string& path, std::ostream& err) {
  if (status == kfstatus::kOk) return 0;
  err << "fle: " << path << ": reading stopped: " << describeStatus(status) << "\n";
  return 1;
}

}  // namespace

int runDump(const std::string& path, std::ostream& out, std::ostream& err) {
  KeyedFile file;
  if (!openExisting(file, path, err)) return 1;
  std::string line;
  Status status = forEachEntry(file, [&](const Entry& entry) {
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
  KeyedFile file;
  if (!openExisting(file, path, err)) return 1;
  std::string text;
  bool any = false;
  out << "[";
  Status status = forEachEntry(file, [&](const Entry& entry) {
    text.assign(any ? ",\n" : "\n");
    appendEntryJson(text, entry);
    out << text;
    any = true;
  });
  out << (any ? "\n]" : "]");
  out.flush();
  return reportWalk(status, path, err);
}

}  // namespace fle
