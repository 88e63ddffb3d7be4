// The item rates of a property, read from the property file.
#ifndef RECEIPTS_PROPERTY_RATES_H_
#define RECEIPTS_PROPERTY_RATES_H_

#include <string_view>

#include "receipts/dues.h"

// The rates and share basis of the property (gPropertyFile, index 1, its
// exact id); all 0 when the property is not there.
PropertyRates ratesOfProperty(std::string_view property);

#endif  // RECEIPTS_PROPERTY_RATES_H_
