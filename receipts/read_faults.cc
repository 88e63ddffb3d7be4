/*
 * Turns the status of a failed read into a FileFault, and reports it where the caller cannot go
 * on; both batch functions share the step text kLocatingEntry.
 */
#include "receipts/read_faults.h"

#include "startup/run_end.h"

FileFault unreadableFile(std::string_view step, std::string_view keyName, std::string keyValue,
                         kf::Status status, const kf::KeyedFile& file) {
  return FileFault{step, keyName, std::move(keyValue), status, fileNameOf(file)};
}

// Key name and value stay empty, so the fault tells only the step, the status and the file.
FileFault unreadableBatch(const kf::KeyedFile& batch, kf::Status status) {
  return unreadableFile(kLocatingEntry, "", "", status, batch);
}

void endIfUnreadable(kf::Status status, std::string_view step, std::string_view keyName,
                     std::string_view keyValue, const kf::KeyedFile& file) {
  if (isFileError(status)) {
    reportFault(unreadableFile(step, keyName, std::string(keyValue), status, file));
  }
}

void endIfBatchUnreadable(kf::Status status, const kf::KeyedFile& batch) {
  if (isFileError(status)) reportFault(unreadableBatch(batch, status));
}
