#include "tools/fle/walk.h"

#include <vector>

namespace fle {

Status forEachEntry(KeyedFile& file, const std::function<void(const Entry&)>& visit) {
  std::vector<char> buffer(kMaxDataLength);
  Entry entry;
  for (int index = 1; index <= kMaxIndex; ++index) {
    Status status = file.first(index, buffer.data(), kMaxDataLength);
    while (status == kfstatus::kOk) {
      entry.index = index;
      entry.key = file.currentKey();
      entry.id = file.currentRecordId();
      entry.data.assign(buffer.data(), static_cast<std::size_t>(file.bytesRead()));
      visit(entry);
      status = file.next(index, buffer.data(), kMaxDataLength);
    }
    if (status != kfstatus::kNotFound) return status;
  }
  return kfstatus::kOk;
}

bool openExisting(KeyedFile& file, const std::string& path, std::ostream& err) {
  Status status = file.open(path);
  if (status == kfstatus::kOk) return true;
  err << "fle: " << path << ": cannot open: " << describeStatus(status) << "\n";
  return false;
}

std::string describeStatus(Status status) {
  const char* meaning = "error";
  switch (status) {
    case kfstatus::kOk: meaning = "success"; break;
    case kfstatus::kNotFound: meaning = "not found, or already present"; break;
    case kfstatus::kBadArgument: meaning = "bad index, size or key"; break;
    case kfstatus::kNotOpen: meaning = "file not open"; break;
    case kfstatus::kWriteFailed: meaning = "writing failed"; break;
    case kfstatus::kBadSignature: meaning = "not a keyed file"; break;
    case kfstatus::kSeekFailed: meaning = "positioning failed"; break;
    case kfstatus::kShortWrite: meaning = "disk full"; break;
    case kfstatus::kShortRead: meaning = "file shorter than its header or a node says"; break;
    case kfstatus::kExists: meaning = "file exists"; break;
    case kfstatus::kDamaged: meaning = "damaged tree"; break;
    case kfstatus::kInUse: meaning = "file in use by another program"; break;
    case kfstatus::kFileFull: meaning = "file full"; break;
    case kfstatus::kSyncFailed: meaning = "flushing to disk failed"; break;
    case kfstatus::kCannotOpen: meaning = "file does not exist or cannot be opened"; break;
    default: break;
  }
  return "status " + std::to_string(status) + " (" + meaning + ")";
}

}  // namespace fle
