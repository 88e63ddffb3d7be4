/*
 * Reads, checks and stores amounts while holding back the first problem met. The methods carry on
 * after a problem, so a caller can do a whole run of sums and ask fault() once, before it writes
 * anything.
 */
#include "receipts/exact_amounts.h"

#include "records/records.h"

Cents ExactAmounts::read(std::string_view text) {
  const std::optional<Cents> cents = readCents(text);
  if (!cents) keepUnreadable(text);
  return cents.value_or(0);
}

Cents ExactAmounts::field(std::string_view record, int n) { return read(fieldAt(record, n)); }

Cents ExactAmounts::checked(Cents amount) {
  if (centsInRange(amount)) return amount;
  keepPastLargest();
  return 0;
}

void ExactAmounts::setField(std::string& record, int n, Cents amount) {
  if (!centsInRange(amount)) {
    keepPastLargest();
    return;
  }
  replaceField(record, n, centsToText(amount));
}

void ExactAmounts::addToField(std::string& record, int n, Cents amount) {
  // An unreadable field counts as 0 here, so adding 5.00 to it stores 5.00 over the old text. The
  // record must therefore not be written while a problem is held.
  setField(record, n, field(record, n) + amount);
}

void ExactAmounts::keepUnreadable(std::string_view text) {
  keep(unreadableAmountDetail(holder_, text));
}

void ExactAmounts::keepPastLargest() { keep(amountPassesLargestDetail(holder_)); }

void ExactAmounts::keep(std::string detail) {
  if (!problem_) problem_ = std::move(detail);
}

MaybeFault ExactAmounts::fault(std::string_view step, std::string_view keyName,
                               std::string keyValue, std::string file) const {
  if (!problem_) return std::nullopt;
  return FileFault{step, keyName, std::move(keyValue), kAmountOutOfRange, std::move(file),
                   *problem_};
}
