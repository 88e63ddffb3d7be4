/*
 * Books one listed check three ways, so the counts of the three print buckets, like those of the
 * three post buckets, add up to `all`.
 */
#include "disburse/check_totals.h"

void CheckTotals::add(std::string_view printStatus, std::string_view postStatus,
                      Cents checkAmount, bool payablesCountToPost) {
  all.add(checkAmount);

  switch (statusLetter(printStatus)) {
    case 'Y': toPrint.add(checkAmount); break;
    case 'N': notToPrint.add(checkAmount); break;
    // An empty status gives '\0' and counts as printed.
    default: printed.add(checkAmount); break;
  }

  const char post = statusLetter(postStatus);
  if (post == 'Y' || (post == 'A' && payablesCountToPost)) {
    toPost.add(checkAmount);
  } else if (post == 'N') {
    notToPost.add(checkAmount);
  } else {
    posted.add(checkAmount);
  }
}
