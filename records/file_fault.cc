/*
 * Builds texts for fault reports: the file's name and the two details about amounts.
 */
#include "records/file_fault.h"

#include "keyedfile/env.h"
#include "records/numbers.h"

std::string fileNameOf(const kf::KeyedFile& file) { return kf::baseOf(file.path()); }

std::string unreadableAmountDetail(std::string_view holder, std::string_view text) {
  constexpr std::size_t kShown = 20;
  std::string shown(text.substr(0, kShown));
  // The dots mark a cut; a text of exactly 20 characters is shown whole without them.
  if (text.size() > kShown) shown += "...";
  return std::string(holder) + ": " + shown + " is more than an amount holds";
}

std::string amountPassesLargestDetail(std::string_view holder) {
  return std::string(holder) + " would pass the largest amount, " + centsToText(kMaxCents);
}
