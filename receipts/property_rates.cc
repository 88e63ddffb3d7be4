#include "receipts/property_rates.h"

#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/run_state.h"

PropertyRates ratesOfProperty(std::string_view property) {
  std::vector<char> record(kf::kMaxDataLength);
  if (gPropertyFile.find(kPropertyIndex, property, 0, record.data(),
                         static_cast<int>(record.size())) != kf::kOk) {
    return PropertyRates{};
  }
  return propertyRates(
      std::string_view(record.data(), static_cast<size_t>(gPropertyFile.bytesRead())));
}
