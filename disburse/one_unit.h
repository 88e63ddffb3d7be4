// Steps that write several entries, made one unit of work: all of them
// reach the disk together, or, when a step hands a fault back or the
// commit fails, none of them.
#ifndef DISBURSE_ONE_UNIT_H_
#define DISBURSE_ONE_UNIT_H_

#include <string_view>

#include "keyedfile/unit_of_work.h"
#include "records/file_fault.h"

// Runs the steps inside a unit of work (joining one that is open). The
// fault of the first step that fails, after everything is rolled back; a
// commit that fails is reported in the words of `commitStep`.
template <typename Steps>
MaybeFault inOneUnit(std::string_view commitStep, Steps steps) {
  kf::UnitOfWork unit;
  if (MaybeFault fault = steps()) {
    unit.rollback();
    return fault;
  }
  const kf::Status committed = unit.commit();
  if (committed != kf::kOk) return FileFault{commitStep, "", "", committed};
  return std::nullopt;
}

#endif  // DISBURSE_ONE_UNIT_H_
