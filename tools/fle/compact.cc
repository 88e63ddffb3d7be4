// fle compact: the file rebuilt with every leaf as full as the format
// allows (keyedfile/compact.h), and the nodes it took before and after.
#include <string>

#include "keyedfile/compact.h"
#include "tools/fle/commands.h"
#include "tools/fle/walk.h"

namespace fle {

int runCompact(const std::string& path, std::ostream& out, std::ostream& err) {
  kf::Compaction done;
  const kf::Status status = kf::compactFile(path, &done);
  if (status == kf::kOk) {
    out << "fle: " << path << ": compacted from " << done.nodesBefore << " nodes to "
        << done.nodesAfter << "\n";
    return 0;
  }
  if (status == kf::kSyncFailed) {
    out << "fle: " << path << ": compacted from " << done.nodesBefore << " nodes to "
        << done.nodesAfter << "\n";
    err << "fle: " << path << ": the directory could not be flushed; a power cut now may "
        << "bring the old file back\n";
    return 1;
  }
  err << "fle: " << path << ": not compacted: " << describeStatus(status) << "\n";
  if (status == kf::kDamaged) err << "fle: run fle check on it to see what is wrong\n";
  return 1;
}

}  // namespace fle
