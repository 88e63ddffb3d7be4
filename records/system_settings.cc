/*
 * Reads named settings from the system file as text and gathers three of them into the PDF
 * placement. Every lookup goes through readSystemSetting, which keeps a file error (a fault) apart
 * from a setting that is not there (an empty optional).
 */
#include "records/system_settings.h"

#include <cstring>
#include <utility>

#include "records/numbers.h"

namespace {

constexpr int kPathSize = 256;
constexpr int kNumberSize = 20;

}  // namespace

MaybeFault readSystemSetting(kf::KeyedFile& system, std::string_view name, int size,
                             std::optional<std::string>* value) {
  value->reset();
  std::string text(static_cast<std::size_t>(size), '\0');
  const kf::Status s = system.find(layout::system::kSettingIndex, name, 0, text.data(), size);
  if (isFileError(s)) {
    return FileFault{"locating system setting", "Setting", std::string(name), s,
                     fileNameOf(system)};
  }
  // File errors are already returned above, so any other failure counts as not set.
  if (s != kf::kOk) return std::nullopt;
  const std::size_t read = static_cast<std::size_t>(system.bytesRead());
  // The search stops at the bytes read, as a value cut at size may lack its terminator.
  text.resize(strnlen(text.data(), read));
  *value = std::move(text);
  return std::nullopt;
}

MaybeFault readSystemText(kf::KeyedFile& system, std::string_view name, int size,
                          std::string* value) {
  std::optional<std::string> setting;
  MaybeFault fault = readSystemSetting(system, name, size, &setting);
  *value = setting.value_or("");
  return fault;
}

MaybeFault readPdfPlacement(kf::KeyedFile& system, PdfPlacement* placement) {
  // Filled locally, so a fault leaves *placement unchanged.
  PdfPlacement p;
  std::optional<std::string> left, top;
  if (MaybeFault fault = readSystemText(system, "CHECKPDF", kPathSize, &p.directory)) return fault;
  if (MaybeFault fault = readSystemSetting(system, "PDFLEFT", kNumberSize, &left)) return fault;
  if (MaybeFault fault = readSystemSetting(system, "PDFTOP", kNumberSize, &top)) return fault;
  if (left) p.left = textToAmount(*left);
  if (top) p.top = textToAmount(*top);
  *placement = p;
  return std::nullopt;
}
