#include "records/system_settings.h"

#include <cstring>

#include "records/numbers.h"

namespace {

constexpr int kPathSize = 256;
constexpr int kNumberSize = 20;

}  // namespace

bool readSystemSetting(kf::KeyedFile& system, std::string_view name, int size, std::string* value) {
  value->assign(static_cast<std::size_t>(size), '\0');
  if (system.find(layout::system::kSettingIndex, name, 0, value->data(), size) != kf::kOk) {
    value->clear();
    return false;
  }
  const std::size_t read = static_cast<std::size_t>(system.bytesRead());
  value->resize(strnlen(value->data(), read));
  return true;
}

PdfPlacement readPdfPlacement(kf::KeyedFile& system) {
  PdfPlacement p;
  readSystemSetting(system, "CHECKPDF", kPathSize, &p.directory);
  std::string offset;
  if (readSystemSetting(system, "PDFLEFT", kNumberSize, &offset)) p.left = textToAmount(offset);
  if (readSystemSetting(system, "PDFTOP", kNumberSize, &offset)) p.top = textToAmount(offset);
  return p;
}
