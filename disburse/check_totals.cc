#include "disburse/check_totals.h"

namespace {

char firstOf(std::string_view status) { return status.empty() ? '\0' : status.front(); }

}  // namespace

void CheckTotals::add(std::string_view printStatus, std::string_view postStatus,
                      double checkAmount, bool payablesCountToPost) {
  all.add(checkAmount);

  switch (firstOf(printStatus)) {
    case 'Y': toPrint.add(checkAmount); break;
    case 'N': notToPrint.add(checkAmount); break;
    default: printed.add(checkAmount); break;
  }

  const char post = firstOf(postStatus);
  if (post == 'Y' || (post == 'A' && payablesCountToPost)) {
    toPost.add(checkAmount);
  } else if (post == 'N') {
    notToPost.add(checkAmount);
  } else {
    posted.add(checkAmount);
  }
}
