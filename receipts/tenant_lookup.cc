/*
 * Finds a batch entry's tenant record and works out that tenant's dues. Both functions lean on the
 * receipts globals, so the tenant file must be open and the ledger defaults read before they are
 * called.
 */
#include "receipts/tenant_lookup.h"

#include <vector>

#include "receipts/read_faults.h"
#include "receipts/receipt_keys.h"
#include "receipts/run_state.h"
#include "records/records.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

std::string tenantOfEntry(std::string_view property, std::string_view name,
                          std::int32_t recordId) {
  kf::KeyedFile& tenants = gReceiptFiles.tenant;
  std::vector<char> record(kf::kMaxDataLength);
  const kf::Status s = tenants.find(layout::tenant::kIndex, tenantKey(property, name), recordId,
                                    record.data(), static_cast<int>(record.size()));
  endIfUnreadable(s, kLocatingTenant, "Tenant", name, tenants);
  // Unreadable files were dealt with above, so what is left here means no such tenant.
  if (s != kf::kOk) return {};
  // The buffer has the maximum record size; only the bytes read belong to this record.
  return std::string(record.data(), static_cast<size_t>(tenants.bytesRead()));
}

ReceiptDues duesOfTenant(std::string_view tenantRecord, const PropertyRates& rates) {
  ReceiptDues dues = computeDues(tenantRecord, gLedgerDefaults.itemsInUse, rates);
  if (dues.problem) {
    reportFault(FileFault{"reading tenant record", "Tenant",
                          std::string(fieldAt(tenantRecord, layout::tenant::kNameField)),
                          kAmountOutOfRange, fileNameOf(gReceiptFiles.tenant), *dues.problem});
  }
  return dues;
}
