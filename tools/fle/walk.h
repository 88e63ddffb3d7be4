// Reading every entry of a keyed file in order, the way the programs read
// them: first/next over indexes 1 to 20, whole records.
#ifndef TOOLS_FLE_WALK_H_
#define TOOLS_FLE_WALK_H_

#include <functional>
#include <ostream>
#include <string>

#include "keyedfile/keyed_file.h"
#include "tools/fle/record_json.h"

namespace fle {

// Calls visit for every entry of indexes 1 to 20, in index order and in key
// order within an index. Returns 0 when every index was read to its end,
// else the status that stopped the walk.
[[nodiscard]] kf::Status forEachEntry(kf::KeyedFile& file,
                                      const std::function<void(const Entry&)>& visit);

// Opens an existing keyed file; false, with a message naming the path and
// the status on err (and the commit log that refuses it, if one does), when
// it cannot be opened.
bool openExisting(kf::KeyedFile& file, const std::string& path, std::ostream& err);

// A line of text for a keyed-file status: the number and what it means.
std::string describeStatus(kf::Status status);

// "1 entry", "2 entries": the count and the word that goes with it.
std::string counted(long count, const char* one, const char* many);

// Whether `path` is a regular file (through any symbolic link) that starts
// with a whole keyed-file header carrying the signature letters.
bool hasKeyedFileHeader(const std::string& path);

}  // namespace fle

#endif  // TOOLS_FLE_WALK_H_
