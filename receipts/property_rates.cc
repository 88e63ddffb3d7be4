/*
 * Finds one property's record and reads its rates; tryRatesOfProperty hands a fault back, while
 * ratesOfProperty reports it.
 */
#include "receipts/property_rates.h"

#include <string>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "startup/run_end.h"

namespace property = layout::property;

MaybeFault tryRatesOfProperty(std::string_view id, PropertyRates* rates) {
  *rates = PropertyRates{};
  std::vector<char> record(kf::kMaxDataLength);
  const kf::Status s = gPropertyFile.find(property::kIndex, id, 0, record.data(),
                                          static_cast<int>(record.size()));
  if (isFileError(s)) {
    return FileFault{"locating property", "Property", std::string(id), s,
                     fileNameOf(gPropertyFile)};
  }
  // File errors are gone by here, so this is a property that is not there: the zeros set at the
  // start stand, and there is no fault.
  if (s != kf::kOk) return std::nullopt;
  ExactAmounts amounts("property " + std::string(id));
  const PropertyRates read = propertyRates(
      std::string_view(record.data(), static_cast<size_t>(gPropertyFile.bytesRead())), amounts);
  // `amounts` has noted during propertyRates whether an amount failed to read exactly. *rates is
  // assigned only after this check, so a fault leaves it all 0.
  if (MaybeFault fault = amounts.fault("reading property record", "Property", std::string(id),
                                       fileNameOf(gPropertyFile))) {
    return fault;
  }
  *rates = read;
  return std::nullopt;
}

PropertyRates ratesOfProperty(std::string_view id) {
  PropertyRates rates;
  if (MaybeFault fault = tryRatesOfProperty(id, &rates)) reportFault(*fault);
  return rates;
}
