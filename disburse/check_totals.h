// The totals of a disbursement listing: how many checks were listed and
// for how much, and how they split by print status and by post status.
#ifndef DISBURSE_CHECK_TOTALS_H_
#define DISBURSE_CHECK_TOTALS_H_

#include <cstdint>
#include <string_view>

#include "records/numbers.h"

// The letter a print, post or cleared status is tested by: its first
// character ('\0' for an empty status).
inline char statusLetter(std::string_view status) { return status.empty() ? '\0' : status.front(); }

// One count and the sum of the check amounts counted in it, exact in
// cents. The count is 32-bit: a journal of more than 32,767 checks still
// adds up.
struct CheckBucket {
  std::int32_t count = 0;
  Cents amount = 0;

  void add(Cents checkAmount) {
    ++count;
    amount = addToTotal(amount, checkAmount);
  }
};

struct CheckTotals {
  CheckBucket all;
  CheckBucket printed;
  CheckBucket posted;
  CheckBucket toPrint;
  CheckBucket toPost;
  CheckBucket notToPrint;
  CheckBucket notToPost;

  // Adds one listed check to `all`, to one print bucket and to one post
  // bucket, by the first character of each status:
  // - print: "Y" to print, "N" not to print, anything else (a print date)
  //   printed;
  // - post: "Y" to post, and "A" (posted to accounts payable) also to post
  //   when `payablesCountToPost` (the lists of checks to print and to
  //   post); otherwise "N" not to post and anything else (a posting date,
  //   "A" in the other lists) posted.
  void add(std::string_view printStatus, std::string_view postStatus, Cents checkAmount,
           bool payablesCountToPost);
};

#endif  // DISBURSE_CHECK_TOTALS_H_
