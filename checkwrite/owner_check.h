// The special checks' "Owner Check": a check paying an owner of the
// current property his share of the cash the property holds above its
// reserve.
#ifndef CHECKWRITE_OWNER_CHECK_H_
#define CHECKWRITE_OWNER_CHECK_H_

#include <string>
#include <string_view>

#include "records/numbers.h"

// The amount offered to an owner: (cash - reserve) x share / 100 as
// two-decimal text, the difference taken exactly in cents and the share of
// it rounded to the nearest cent (a half cent away from zero). Empty when
// that is not at least 0.01: the property has no cash above its reserve to
// share out, and nothing is offered.
std::string ownerWithdrawalDefault(Cents cash, Cents reserve, double share);

// The amount a withdrawal takes: an amount typed of at least 0.01, as
// two-decimal text; otherwise the offered one, which may be empty (no
// amount, and so no check).
std::string ownerWithdrawalAmount(std::string_view typed, std::string_view offered);

// Under the title "OWNER CHECK", with the owner file open for its length:
// owners of the current property looked up by name and browsed, the one
// selected offered his share as a one-line check (completeSpecialCheck),
// until the user ends; once a check was added, today's entries and the
// accounts payable question. Requires the module files open and the
// account settings read. Returns -1 when "OWNW" is not set (nothing is
// written), else 0, also when the owner file does not open.
int ownerWithdrawalCheck();

#endif  // CHECKWRITE_OWNER_CHECK_H_
