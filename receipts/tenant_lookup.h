// The tenant of a batch entry, looked up in the tenant file for the
// screens and the lists.
#ifndef RECEIPTS_TENANT_LOOKUP_H_
#define RECEIPTS_TENANT_LOOKUP_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "receipts/dues.h"

// The step text of a tenant file that cannot be read while a tenant is
// looked up or browsed.
inline constexpr std::string_view kLocatingTenant = "locating tenant";

// The record of the tenant of the property under the name (as stored) and
// the record id, in gReceiptFiles.tenant; empty when that tenant is no
// longer there. A tenant file that cannot be read ends the run through the
// fatal report ("locating tenant").
std::string tenantOfEntry(std::string_view property, std::string_view name, std::int32_t recordId);

// computeDues of the tenant record with the property's rates, items
// counting when they are in use (gLedgerDefaults). A tenant amount that
// does not read exactly, or a due past the largest amount, ends the run
// through the fatal report ("reading tenant record", kAmountOutOfRange),
// since no figure shown or printed for the tenant could be right.
ReceiptDues duesOfTenant(std::string_view tenantRecord, const PropertyRates& rates);

#endif  // RECEIPTS_TENANT_LOOKUP_H_
