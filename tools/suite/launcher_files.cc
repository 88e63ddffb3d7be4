#include "tools/suite/launcher_files.h"

#include "console/terminal.h"
#include "keyedfile/keyed_file.h"
#include "records/records.h"
#include "records/run_state.h"
#include "tools/fle/walk.h"

namespace {

constexpr int kHandOverIndex = 1;
constexpr int kSettingIndex = 3;
constexpr int kGroupIndex = 4;
constexpr int kGroupRecordSize = 50;  // as the modules read it
constexpr int kDriveSize = 20;
constexpr int kPropertyIdSize = 20;

std::string cannot(const char* what, const char* file, kf::Status status) {
  return std::string("cannot ") + what + " " + file + ": " + fle::describeStatus(status);
}

// The data of the entry with exactly this key, up to `size` bytes and its
// first zero byte; empty when there is none.
std::string exactText(kf::KeyedFile& file, int index, const char* key, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  if (file.find(index, key, 0, buffer.data(), size) != kf::kOk) return {};
  buffer.resize(static_cast<std::size_t>(file.bytesRead()));
  return std::string(fieldAt(buffer, 1));
}

}  // namespace

bool readHandOver(HandOver& handOver, std::string& problem) {
  kf::KeyedFile chain;
  kf::Status status = chain.open(kHandOverFile);
  if (status != kf::kOk) {
    problem = cannot("open", kHandOverFile, status);
    return false;
  }
  handOver.group = exactText(chain, kHandOverIndex, "GROUP", 2);
  handOver.property = exactText(chain, kHandOverIndex, "CURPROP", kPropertyIdSize);
  handOver.date = exactText(chain, kHandOverIndex, "DATE", 7);
  chain.close();
  return true;
}

bool writeHandOver(const HandOver& handOver, std::string& problem) {
  kf::KeyedFile chain;
  kf::Status status = chain.open(kHandOverFile);
  if (status != kf::kOk) {
    problem = cannot("open", kHandOverFile, status);
    return false;
  }
  const std::pair<const char*, const std::string*> entries[] = {
      {"GROUP", &handOver.group}, {"CURPROP", &handOver.property}, {"DATE", &handOver.date}};
  for (const auto& [key, text] : entries) {
    std::string data = *text + '\0';
    status = chain.store(kHandOverIndex, key, 0, data.data(), static_cast<int>(data.size()));
    if (status != kf::kOk) {
      problem = cannot("write", kHandOverFile, status);
      chain.close();
      return false;
    }
  }
  status = chain.close();
  if (status != kf::kOk) {
    problem = cannot("close", kHandOverFile, status);
    return false;
  }
  return true;
}

bool readSystem(std::vector<GroupRecord>& groups, std::string& drive, bool loadTerminal,
                std::string& problem) {
  kf::KeyedFile system;
  kf::Status status = system.open(kSystemFile);
  if (status != kf::kOk) {
    problem = cannot("open", kSystemFile, status);
    return false;
  }
  if (loadTerminal) loadTerminalDefinition(system);
  drive = exactText(system, kSettingIndex, "DRIVE", kDriveSize);
  groups.clear();
  char buffer[kGroupRecordSize];
  for (status = system.first(kGroupIndex, buffer, kGroupRecordSize); status == kf::kOk;
       status = system.next(kGroupIndex, buffer, kGroupRecordSize)) {
    std::string_view record(buffer, static_cast<std::size_t>(system.bytesRead()));
    if (system.currentKey().size() != 1) continue;  // a group code is one letter
    GroupRecord group;
    group.letter = system.currentKey().front();
    group.name = fieldAt(record, 1);
    std::string_view type = fieldAt(record, 2);
    group.type = type.empty() ? ' ' : type.front();
    groups.push_back(group);
  }
  system.close();
  if (status != kf::kNotFound) {
    problem = cannot("read", kSystemFile, status);
    return false;
  }
  return true;
}

std::string firstPropertyOf(const std::string& drive, char groupLetter) {
  kf::KeyedFile properties;
  if (properties.open(kf::dataFilePath(drive, "proprty", groupLetter)) != kf::kOk) return {};
  std::string id;
  if (properties.first(1, nullptr, 0) == kf::kOk) id = properties.currentKey();
  properties.close();
  return id;
}

std::string propertyTypeText(char type) {
  switch (type) {
    case 0: return "";
    case 'R': return propertyTypeName(PropertyType::kResidential);
    case 'C': return propertyTypeName(PropertyType::kCondominium);
    case 'M': return propertyTypeName(PropertyType::kMiniStorage);
    default: return propertyTypeName(PropertyType::kCommercial);
  }
}
