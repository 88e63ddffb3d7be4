// The open unit of work and the files it has changed; the writing itself
// is the pager's (commitStaged).
#include "keyedfile/unit_of_work.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "keyedfile/pager.h"

namespace kf {

namespace {

// One thread uses the engine, so one open unit per process: the outermost
// unit, which the units opened inside it join.
struct OpenUnit {
  const UnitOfWork* owner = nullptr;
  // Counts the outermost units ever opened, so that a joined unit can tell
  // whether the unit it joined is still the open one.
  std::uint64_t serial = 0;
  // A joined unit rolled the unit back; its commit writes nothing.
  bool failed = false;
  // Every file with staged changes, in the order of its first change. The
  // references keep each file open in the engine until the unit ends.
  std::vector<std::shared_ptr<Pager>> files;
};

OpenUnit& openUnit() {
  static OpenUnit* unit = new OpenUnit;  // never destroyed: the exit hook may need it
  return *unit;
}

// Ends the open unit and hands over its files.
std::vector<std::shared_ptr<Pager>> endUnit() {
  OpenUnit& unit = openUnit();
  unit.owner = nullptr;
  unit.failed = false;
  return std::exchange(unit.files, {});
}

// Puts back every file of the open unit, which stays open.
void dropUnitChanges() {
  OpenUnit& unit = openUnit();
  const std::vector<std::shared_ptr<Pager>> files = std::exchange(unit.files, {});
  for (const auto& file : files) dropStaged(file.get());
}

}  // namespace

UnitOfWork::UnitOfWork() {
  OpenUnit& unit = openUnit();
  joined_ = unit.owner != nullptr;
  if (!joined_) {
    unit.owner = this;
    ++unit.serial;
  }
  serial_ = unit.serial;
}

UnitOfWork::~UnitOfWork() { rollback(); }

bool UnitOfWork::isOpen() const {
  const OpenUnit& unit = openUnit();
  return !ended_ && unit.owner != nullptr && unit.serial == serial_;
}

Status UnitOfWork::commit() {
  if (!isOpen()) return kNoUnit;
  ended_ = true;
  if (joined_) return openUnit().failed ? kRolledBack : kOk;
  if (openUnit().failed) {
    rollbackOpenUnit();
    return kRolledBack;
  }
  // Ended first, so that the files released afterwards are folded as
  // files outside any unit.
  const std::vector<std::shared_ptr<Pager>> files = endUnit();
  return commitStaged(files);
}

void UnitOfWork::rollback() {
  if (!isOpen()) return;
  ended_ = true;
  if (!joined_) {
    rollbackOpenUnit();
    return;
  }
  dropUnitChanges();
  openUnit().failed = true;
}

void rollbackOpenUnit() {
  if (openUnit().owner == nullptr) return;
  const std::vector<std::shared_ptr<Pager>> files = endUnit();
  for (const auto& file : files) dropStaged(file.get());
}

bool joinOpenUnit(const std::shared_ptr<Pager>& file) {
  OpenUnit& unit = openUnit();
  if (unit.owner == nullptr || file == nullptr) return false;
  if (std::find(unit.files.begin(), unit.files.end(), file) == unit.files.end()) {
    unit.files.push_back(file);
  }
  return true;
}

}  // namespace kf
