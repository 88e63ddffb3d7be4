// The open unit of work and the files it has changed; the writing itself
// is the pager's (commitStaged).
#include "keyedfile/unit_of_work.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>
#include <vector>

#include "keyedfile/pager.h"

namespace kf {

namespace {

// One thread uses the engine, so one open unit per process.
struct OpenUnit {
  const UnitOfWork* owner = nullptr;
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
  return std::exchange(unit.files, {});
}

}  // namespace

UnitOfWork::UnitOfWork() {
  OpenUnit& unit = openUnit();
  assert(unit.owner == nullptr && "units of work do not nest");
  if (unit.owner == nullptr) unit.owner = this;
}

UnitOfWork::~UnitOfWork() { rollback(); }

bool UnitOfWork::isOpen() const { return openUnit().owner == this; }

Status UnitOfWork::commit() {
  if (!isOpen()) return kNoUnit;
  // Ended first, so that the files released afterwards are folded as
  // files outside any unit.
  const std::vector<std::shared_ptr<Pager>> files = endUnit();
  return commitStaged(files);
}

void UnitOfWork::rollback() {
  if (isOpen()) rollbackOpenUnit();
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
