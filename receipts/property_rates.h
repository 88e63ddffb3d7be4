// The item rates of a property, read from the property file.
#ifndef RECEIPTS_PROPERTY_RATES_H_
#define RECEIPTS_PROPERTY_RATES_H_

#include <string_view>

#include "receipts/dues.h"
#include "records/file_fault.h"

// The rates and share basis of the property (gPropertyFile, index 1, its
// exact id) into *rates; all 0 when the property is not there. Faults:
// "locating property" when the property file cannot be read, "reading
// property record" (kAmountOutOfRange) when a rate or the share basis does
// not read exactly.
MaybeFault tryRatesOfProperty(std::string_view property, PropertyRates* rates);

// tryRatesOfProperty; a fault ends the run through the fatal report.
PropertyRates ratesOfProperty(std::string_view property);

#endif  // RECEIPTS_PROPERTY_RATES_H_
