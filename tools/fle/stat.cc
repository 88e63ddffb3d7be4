// fle stat: the header values, the size of the tree, the entries of each
// index, how full the leaves are and how near the file is to the node
// limit.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "keyedfile/format.h"
#include "keyedfile/keyed_file.h"
#include "tools/fle/commands.h"
#include "tools/fle/walk.h"

namespace fle {

// Counts the entries of each index in one walk and measures node usage while the file is open,
// then closes it and reads the header straight from the file. A failure to open, close or read the
// header returns 1 with nothing on out. A walk or measurement that fails does not stop the report:
// what was gathered is printed first, then the status goes to err and the result is 1.
int runStat(const std::string& path, std::ostream& out, std::ostream& err) {
  // The index number is the subscript, so slot 0 stays unused.
  std::array<int, kf::kMaxIndex + 1> entries{};
  kf::Status walked = kf::kOk;
  kf::FileUsage usage;
  kf::Status measured = kf::kOk;
  {
    kf::KeyedFile file;
    if (!openExisting(file, path, err)) return 1;
    walked = forEachEntry(file, [&entries](const Entry& entry) { ++entries[entry.index]; });
    measured = file.usage(&usage);
    kf::Status closed = file.close();
    if (closed != kf::kOk) {
      err << "fle: " << path << ": closing: " << describeStatus(closed) << "\n";
      return 1;
    }
  }

  // Closing folded every change into the file, so its header is current.
  std::uint8_t header[kf::kHeaderSize];
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header), kf::kHeaderSize)) {
    err << "fle: " << path << ": cannot read the header\n";
    return 1;
  }
  std::error_code ec;
  auto length = std::filesystem::file_size(path, ec);
  // One block is taken off before the figure is set beside the header's node count: 10 blocks give
  // 9. The division drops a partial block at the end, and -1 stands for a length that could not be
  // read.
  long blocksInFile = ec ? -1 : static_cast<long>(length / kf::kBlockSize) - 1;

  out << "file            " << path << "\n"
      << "root node       " << static_cast<std::int16_t>(kf::get16(header + kf::kHdrRoot)) << "\n"
      << "height          " << kf::get16(header + kf::kHdrHeight) << "\n"
      << "next node       " << kf::get16(header + kf::kHdrNextNode) << "\n"
      << "next record id  " << static_cast<std::int32_t>(kf::get32(header + kf::kHdrNextRecordId))
      << "\n"
      << "node count      " << kf::get16(header + kf::kHdrNodeCount) << " (header), "
      << blocksInFile << " (file length)\n"
      << "change counter  " << kf::get32(header + kf::kHdrChangeCounter) << "\n";
  int total = 0;
  for (int index = 1; index <= kf::kMaxIndex; ++index) {
    if (entries[index] == 0) continue;
    // One space less from index 10 on keeps the counts in the column of the other lines.
    out << "index " << index << (index < 10 ? "         " : "        ")
        << counted(entries[index], "entry", "entries") << "\n";
    total += entries[index];
  }
  out << "all indexes     " << counted(total, "entry", "entries") << "\n";
  // Without a measurement both lines are left out, since usage may not be filled.
  if (measured == kf::kOk) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "leaf fill       %.1f%% (%d leaves, %d of them empty; %d inner nodes)\n"
                  "node limit      %.1f%% used (%d of %d nodes)\n",
                  usage.fill() * 100, usage.leaves, usage.emptyLeaves, usage.innerNodes,
                  usage.ofLimit() * 100, usage.nodeCount, kf::kNodeLimit);
    out << line;
  }
  // A failed walk takes precedence; the measurement's status is reported when the walk itself
  // succeeded.
  if (walked == kf::kOk && measured != kf::kOk) walked = measured;
  if (walked != kf::kOk) {
    err << "fle: " << path << ": reading stopped: " << describeStatus(walked) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace fle
