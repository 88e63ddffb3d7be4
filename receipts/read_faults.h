// Reads of the receipts' files that give no answer. Only "not found" (and
// "no more entries") means that an entry is not there; every other status
// of a find or a walk other than found is a file that cannot be read
// (damaged, or a read the disk refused), which is never taken for a tenant,
// an account or a setting that is not there, nor for the end of a batch:
// it ends the run through the fatal report, in its step text, with the file
// named on the cause line.
#ifndef RECEIPTS_READ_FAULTS_H_
#define RECEIPTS_READ_FAULTS_H_

#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"

// The step text of a batch file (either one) that cannot be read.
inline constexpr std::string_view kLocatingEntry = "locating entry";

// The fault of a read of `file` that gave `status`.
FileFault unreadableFile(std::string_view step, std::string_view keyName, std::string keyValue,
                         kf::Status status, const kf::KeyedFile& file);
// The fault of a read of a batch file ("locating entry").
FileFault unreadableBatch(const kf::KeyedFile& batch, kf::Status status);

// Ends the run through the fatal report when `status`, of a read of
// `file`, is a failure of the file rather than an answer (isFileError);
// returns otherwise.
void endIfUnreadable(kf::Status status, std::string_view step, std::string_view keyName,
                     std::string_view keyValue, const kf::KeyedFile& file);
// The same for a read of a batch file ("locating entry").
void endIfBatchUnreadable(kf::Status status, const kf::KeyedFile& batch);

#endif  // RECEIPTS_READ_FAULTS_H_
