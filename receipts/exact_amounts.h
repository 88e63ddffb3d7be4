// Amounts of the tenant records and of the receipts, read and added
// exactly in whole cents (records/numbers.h). A stored amount text that
// holds more than an amount may, or a sum that would pass the largest
// amount, is never guessed at: the first one met is kept as the problem,
// the sums go on with 0 for it, and the caller writes nothing and reports
// it (status kAmountOutOfRange, the problem as the fault's detail).
#ifndef RECEIPTS_EXACT_AMOUNTS_H_
#define RECEIPTS_EXACT_AMOUNTS_H_

#include <optional>
#include <string>
#include <string_view>

#include "records/file_fault.h"
#include "records/numbers.h"

class ExactAmounts {
 public:
  // `holder` names what the amounts belong to in a problem's words
  // ("tenant ADAMS, AMY").
  explicit ExactAmounts(std::string holder) : holder_(std::move(holder)) {}

  // The amount text in cents; empty reads as 0. A text that does not read
  // exactly reads as 0 and becomes the problem.
  Cents read(std::string_view text);
  // Field n of a record, read as above.
  Cents field(std::string_view record, int n);
  // The amount itself, or 0 with the problem kept when it lies beyond the
  // largest amount either way.
  Cents checked(Cents amount);
  // Field n of the record becomes the amount as two-decimal text; an
  // amount beyond the largest leaves the field as it was and becomes the
  // problem.
  void setField(std::string& record, int n, Cents amount);
  // Field n of the record plus the amount, as setField.
  void addToField(std::string& record, int n, Cents amount);
  // Keeps as the problem, unless there is one already: a text that does
  // not read as what it stands for, or a figure past the largest amount.
  void keepUnreadable(std::string_view text);
  void keepPastLargest();

  const std::optional<std::string>& problem() const { return problem_; }
  // The problem as the fault of `step` (kAmountOutOfRange); none without
  // a problem.
  MaybeFault fault(std::string_view step, std::string_view keyName, std::string keyValue,
                   std::string file) const;

 private:
  void keep(std::string detail);

  std::string holder_;
  std::optional<std::string> problem_;
};

#endif  // RECEIPTS_EXACT_AMOUNTS_H_
