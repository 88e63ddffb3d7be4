// fle check: the structure check of a keyed file, problem by problem.
#include <fstream>
#include <string>

#include "keyedfile/format.h"
#include "keyedfile/verify.h"
#include "tools/fle/commands.h"

namespace fle {

namespace {

// Whether the file starts with a whole header carrying the signature
// letters; without one nothing in it can be read as a keyed file.
bool hasKeyedFileHeader(const std::string& path) {
  char header[kf::kHeaderSize];
  std::ifstream in(path, std::ios::binary);
  if (!in.read(header, kf::kHeaderSize)) return false;
  for (int i = 0; i < 8; ++i) {
    if (header[kf::kSignatureOffsets[i]] != kf::kSignature[i]) return false;
  }
  return true;
}

}  // namespace

int runCheck(const std::string& path, std::ostream& out, std::ostream& err) {
  kf::VerifyReport report = kf::verifyFile(path);
  if (!report.readable) {
    err << "fle: " << path << ": cannot be read\n";
    return kUnreadable;
  }
  for (const kf::Problem& problem : report.problems) {
    if (problem.node < 0) {
      out << "file: ";
    } else {
      out << "node " << problem.node << ": ";
    }
    out << problem.text << "\n";
  }
  if (!hasKeyedFileHeader(path)) {
    err << "fle: " << path << ": not a keyed file (no header with its signature)\n";
    return kUnreadable;
  }
  if (report.problems.empty()) {
    out << path << ": sound\n";
    return kSound;
  }
  out << path << ": damaged, " << report.problems.size() << " problems\n";
  return kDamaged;
}

}  // namespace fle
