/*
 * Builds the list of data files a program works on and stops for a key on each one that opens and
 * is close to its node limit.
 */
#include "startup/node_limit.h"

#include "console/input.h"
#include "console/screen.h"
#include "keyedfile/env.h"
#include "keyedfile/keyed_file.h"
#include "records/layouts.h"
#include "records/run_state.h"

std::vector<std::string> startUpFilePaths(std::initializer_list<const char*> groupBaseNames) {
  std::vector<std::string> paths = {layout::chain::kFileName, layout::system::kFileName};
  if (gChain.groupLetter == 'n') return paths;
  for (const char* base : groupBaseNames) {
    const std::string path = kf::dataFilePath(gChain.dataDrive, base, gChain.groupLetter);
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

void warnOfFilesNearTheNodeLimit(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    kf::KeyedFile file;
    if (file.open(path) != kf::kOk || !kf::nearNodeLimit(file)) continue;
    // 30,500 nodes of 32,767 give 3,050,000 / 32,767 = 93, rounded down; the product stays far
    // inside an int.
    const int percent = file.nodeCount() * 100 / kf::kNodeLimit;
    // Closed before the wait, so this handle is not held while the user reads the message.
    file.close();
    showMessage(">> " + kf::baseOf(path) + " is " + std::to_string(percent) +
                "% full: run fle compact on it");
    waitForKey();
    clearMessageLine();
  }
}
