// A data set as the records to write: every file with its entries, before
// anything touches the disk.
#ifndef TOOLS_SUITE_DATA_SET_PLAN_H_
#define TOOLS_SUITE_DATA_SET_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

struct PlannedEntry {
  int index = 0;
  std::string key;
  std::int32_t recordId = 0;
  std::string data;  // the packed record, or the raw value with its terminator
};

struct PlannedFile {
  std::string path;  // relative to the data directory, as dataFilePath names it
  std::vector<PlannedEntry> entries;
  std::int32_t nextRecordId = 1;  // the file's record id counter afterwards
};

struct DataSetPlan {
  std::vector<PlannedFile> files;
};

#endif  // TOOLS_SUITE_DATA_SET_PLAN_H_
