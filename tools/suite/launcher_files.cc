/*
 * Turns entries of the hand-over and system files into plain strings for the menu, and stores the
 * menu's choice back. A function opens its file, does its work and closes it before returning, so
 * no file stays open between calls. exactText fetches single entries by key, while readSystem
 * walks a whole index. Failures reach the caller as false plus a message built by cannot, except
 * in firstPropertyOf, which answers with an empty string.
 */
#include "tools/suite/launcher_files.h"

#include "console/terminal.h"
#include "keyedfile/keyed_file.h"
#include "keyedfile/unit_of_work.h"
#include "records/layouts.h"
#include "records/records.h"
#include "records/run_state.h"
#include "tools/fle/walk.h"

namespace {

namespace chain = layout::chain;
namespace system = layout::system;

std::string cannot(const char* what, const char* file, kf::Status status) {
  return std::string("cannot ") + what + " " + file + ": " + fle::describeStatus(status);
}

// The data of the entry with exactly this key, up to `size` bytes and its
// first zero byte; empty when there is none.
std::string exactText(kf::KeyedFile& file, int index, const char* key, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  if (file.find(index, key, 0, buffer.data(), size) != kf::kOk) return {};
  // Cut to the bytes read, so the zeros the buffer was filled with are not taken for data.
  buffer.resize(static_cast<std::size_t>(file.bytesRead()));
  return std::string(fieldAt(buffer, 1));
}

}  // namespace

bool readHandOver(HandOver& handOver, std::string& problem) {
  kf::KeyedFile file;
  kf::Status status = file.open(kHandOverFile);
  if (status != kf::kOk) {
    problem = cannot("open", kHandOverFile, status);
    return false;
  }
  handOver.group = exactText(file, chain::kIndex, chain::kGroupKey, chain::kGroupSize);
  handOver.property = exactText(file, chain::kIndex, chain::kPropertyKey, chain::kPropertySize);
  handOver.date = exactText(file, chain::kIndex, chain::kDateKey, chain::kDateSize);
  file.close();
  return true;
}

bool writeHandOver(const HandOver& handOver, std::string& problem) {
  kf::KeyedFile file;
  kf::Status status = file.open(kHandOverFile);
  if (status != kf::kOk) {
    problem = cannot("open", kHandOverFile, status);
    return false;
  }
  const std::pair<const char*, const std::string*> entries[] = {
      {chain::kGroupKey, &handOver.group},
      {chain::kPropertyKey, &handOver.property},
      {chain::kDateKey, &handOver.date}};
  // One unit: one flush, and the module started next finds all three
  // entries or none of them.
  kf::UnitOfWork unit;
  for (const auto& [key, text] : entries) {
    // The zero is stored as part of the data: group "a" goes out as two bytes, and exactText reads
    // back up to that zero.
    std::string data = *text + '\0';
    status = file.store(chain::kIndex, key, 0, data.data(), static_cast<int>(data.size()));
    if (status != kf::kOk) {
      problem = cannot("write", kHandOverFile, status);
      // Undoes the entries already stored: when DATE fails, GROUP and CURPROP go back too.
      unit.rollback();
      file.close();
      return false;
    }
  }
  status = unit.commit();
  if (status != kf::kOk) {
    problem = cannot("write", kHandOverFile, status);
    file.close();
    return false;
  }
  // Closing can fail even after the commit, and that counts as a failed write for the caller.
  status = file.close();
  if (status != kf::kOk) {
    problem = cannot("close", kHandOverFile, status);
    return false;
  }
  return true;
}

bool readSystem(std::vector<GroupRecord>& groups, std::string& drive, bool loadTerminal,
                std::string& problem) {
  kf::KeyedFile file;
  kf::Status status = file.open(kSystemFile);
  if (status != kf::kOk) {
    problem = cannot("open", kSystemFile, status);
    return false;
  }
  if (loadTerminal) loadTerminalDefinition(file);
  drive = exactText(file, system::kSettingIndex, system::kDriveSetting, system::kDriveSize);
  groups.clear();
  char buffer[system::kGroupRecordSize];
  // Any status but kOk ends the walk; kNotFound is its regular end, and the check after the loop
  // reports the rest.
  for (status = file.first(system::kGroupIndex, buffer, sizeof buffer); status == kf::kOk;
       status = file.next(system::kGroupIndex, buffer, sizeof buffer)) {
    std::string_view record(buffer, static_cast<std::size_t>(file.bytesRead()));
    if (file.currentKey().size() != 1) continue;  // a group code is one letter
    GroupRecord group;
    group.letter = file.currentKey().front();
    group.name = fieldAt(record, system::kGroupNameField);
    std::string_view type = fieldAt(record, system::kGroupTypeField);
    // A missing type becomes a blank, not 0, because propertyTypeText shows no text at all for 0.
    group.type = type.empty() ? ' ' : type.front();
    groups.push_back(group);
  }
  file.close();
  if (status != kf::kNotFound) {
    problem = cannot("read", kSystemFile, status);
    return false;
  }
  return true;
}

std::string firstPropertyOf(const std::string& drive, char groupLetter) {
  namespace property = layout::property;
  kf::KeyedFile properties;
  if (properties.open(kf::dataFilePath(drive, property::kBaseName, groupLetter)) != kf::kOk) {
    return {};
  }
  std::string id;
  // Only the key is wanted, so no buffer is passed for the record.
  if (properties.first(property::kIndex, nullptr, 0) == kf::kOk) id = properties.currentKey();
  properties.close();
  return id;
}

std::string propertyTypeText(char type) {
  if (type == 0) return "";
  return propertyTypeName(propertyTypeOf(type));
}
