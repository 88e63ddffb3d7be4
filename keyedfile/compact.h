// Compaction: a keyed file rewritten with every leaf as full as the format
// allows.
//
// The format never gives a node back: a leaf that deletions empty stays in
// the chain, and the split rule (split_rule.h) cannot fill leaves again
// that random arrivals left part empty. A file that has seen many
// deletions, or has come near the node limit, takes far fewer nodes when it
// is built afresh from its entries (bulk_build.h).
//
// Every entry is kept as it is: index, key, record id, chunk byte and data,
// in the same order; so are the header's next record id and reserved bytes
// and every byte of block 0 outside the header, which belong to the
// programs that open files in shared mode. The change counter goes up by
// one. Nothing is written unless the file passes the structure check
// (verify.h): a damaged file is not compacted, as the entries a broken
// tree hides would be lost.
//
// The new file is written beside the old one, as a temporary file of the
// engine's own (create_file.h), flushed, and moved over the old one in one
// step while the old one is still locked, so no other program can change
// it in between. A crash at any instant leaves at the path the old file or
// the new one, whole, and at most the temporary, which the next open in
// the directory removes.
#ifndef KEYEDFILE_COMPACT_H_
#define KEYEDFILE_COMPACT_H_

#include <string>

#include "keyedfile/keyed_file.h"

namespace kf {

struct Compaction {
  int nodesBefore = 0;  // the node blocks the header counted
  int nodesAfter = 0;
};

// Compacts the keyed file at `path` through the default environment,
// recovering an interrupted run first as open() does. Returns 0 once the
// new file is in place and the move is on disk; the statuses of open()
// (kInUse also when a handle of this process has the file open or holds
// changes of it); kDamaged, nothing written, when the structure check finds
// a problem; an I/O status when writing the new file failed, the old one
// then in place; kSyncFailed when the new file is in place but the
// directory could not be flushed.
[[nodiscard]] Status compactFile(const std::string& path, Compaction* out);

}  // namespace kf

#endif  // KEYEDFILE_COMPACT_H_
