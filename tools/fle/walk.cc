/*
 * Gives the commands a walk over all entries, an open that explains its failure, a signature check
 * and the wording of counts and statuses. The walk and the open go through KeyedFile, while the
 * signature check reads the raw bytes and never opens the path as a keyed file. Failures travel as
 * kf::Status values and become text in describeStatus.
 */
#include "tools/fle/walk.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "keyedfile/format.h"

namespace fle {

kf::Status forEachEntry(kf::KeyedFile& file, const std::function<void(const Entry&)>& visit) {
  std::vector<char> buffer(kf::kMaxDataLength);
  // One Entry and one buffer serve the whole walk, so a visitor must copy whatever it keeps after
  // its call returns.
  Entry entry;
  for (int index = 1; index <= kf::kMaxIndex; ++index) {
    // An index with no entries yields kNotFound at once, and the walk goes on to the next index.
    kf::Status status = file.first(index, buffer.data(), kf::kMaxDataLength);
    while (status == kf::kOk) {
      entry.index = index;
      // Key and id come from the file's current position, so they are taken before next moves it.
      entry.key = file.currentKey();
      entry.id = file.currentRecordId();
      // The length matters: past it the buffer can still hold the tail of a longer record read
      // earlier.
      entry.data.assign(buffer.data(), static_cast<std::size_t>(file.bytesRead()));
      visit(entry);
      status = file.next(index, buffer.data(), kf::kMaxDataLength);
    }
    // kNotFound is the normal end of an index. Another status ends the whole walk, with the
    // entries before it already visited.
    if (status != kf::kNotFound) return status;
  }
  return kf::kOk;
}

bool openExisting(kf::KeyedFile& file, const std::string& path, std::ostream& err) {
  kf::Status status = file.open(path);
  if (status == kf::kOk) return true;
  err << "fle: " << path << ": cannot open: " << describeStatus(status) << "\n";
  // A second line appears when the file object has a reason to give beyond the status.
  if (!file.whyRefused().empty()) err << "fle: " << file.whyRefused() << "\n";
  return false;
}

std::string counted(long count, const char* one, const char* many) {
  // Exactly 1 takes the singular, so a count of 0 takes the plural.
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool hasKeyedFileHeader(const std::string& path) {
  // Only a regular file is read: opening a pipe to look would wait for a
  // writer.
  std::error_code error;
  // The error_code overload makes a missing or unreachable path answer false instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  char header[kf::kHeaderSize];
  std::ifstream in(path, std::ios::binary);
  // A file shorter than a header fails here, before any byte of the array is compared.
  if (!in.read(header, kf::kHeaderSize)) return false;
  // Each signature letter is compared at its own offset from the table, and one mismatch is enough
  // to refuse.
  for (int i = 0; i < 8; ++i) {
    if (header[kf::kSignatureOffsets[i]] != kf::kSignature[i]) return false;
  }
  return true;
}

std::string describeStatus(kf::Status status) {
  // A status the switch does not list keeps this word; its number is still printed beside it.
  const char* meaning = "error";
  switch (status) {
    case kf::kOk:
      meaning = "success";
      break;
    case kf::kNotFound:
      // The operation is not known here, so the text gives both readings of the status.
      meaning = "not found, or already present";
      break;
    case kf::kBadArgument:
      meaning = "bad index, size or key";
      break;
    case kf::kNotOpen:
      meaning = "file not open";
      break;
    case kf::kWriteFailed:
      meaning = "writing failed";
      break;
    case kf::kBadSignature:
      meaning = "not a keyed file";
      break;
    case kf::kSeekFailed:
      meaning = "positioning failed";
      break;
    case kf::kShortWrite:
      meaning = "disk full";
      break;
    case kf::kShortRead:
      meaning = "file shorter than its header or a node says";
      break;
    case kf::kExists:
      meaning = "file exists";
      break;
    case kf::kDamaged:
      meaning = "damaged tree";
      break;
    case kf::kInUse:
      meaning = "file in use by another program";
      break;
    case kf::kFileFull:
      meaning = "file full";
      break;
    case kf::kSyncFailed:
      meaning = "flushing to disk failed";
      break;
    case kf::kCannotOpen:
      meaning = "file does not exist or cannot be opened";
      break;
    case kf::kNoUnit:
      meaning = "no unit of work open";
      break;
    case kf::kRolledBack:
      meaning = "the unit of work was rolled back";
      break;
    case kf::kLogConflict:
      meaning = "a commit log left beside the file does not fit it and is kept";
      break;
    case kf::kTooManyNodes:
      meaning = "the file counts more nodes than the format can address";
      break;
    default: break;
  }
  return "status " + std::to_string(status) + " (" + meaning + ")";
}

}  // namespace fle
