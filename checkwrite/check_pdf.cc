/*
 * Builds the checks of a run as one PDF in memory, a page per check, and writes the whole file
 * again after each page. open() makes the Document, put() draws a page and calls save(), which
 * turns the document into bytes and gives them to replaceFileDurably(). Errors of the PDF library
 * arrive in the Document's failed flag through a callback, so the drawing calls are not checked
 * one by one. Nothing clears the flag, so after one such error put() and close() answer false
 * until open() makes a new Document.
 */
#include "checkwrite/check_pdf.h"

#include <fcntl.h>
#include <hpdf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace {

constexpr const char* kFont = "Courier";
constexpr const char* kEncoding = "WinAnsiEncoding";
constexpr double kFontSize = 12;
constexpr int kParts = 3;

// A text of the forms in the PDF's character set: printable ASCII as it
// is, a PC character that Latin-1 has as that character, anything else
// "?".
std::string pdfText(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (unsigned char c : line) {
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const std::string_view utf8 = c >= 128 ? platform::pcByteAsUtf8(c) : std::string_view("?");
    // U+00A0 to U+00FF are two bytes, C2 or C3 and the rest.
    if (utf8.size() == 2 && (utf8[0] == '\xC2' || utf8[0] == '\xC3')) {
      // The low five bits of the lead byte and the low six of the second make the code: C3 A9
      // gives 3 * 64 + 41 = 233 (E9), which is the same character in WinAnsiEncoding.
      const unsigned code = ((static_cast<unsigned char>(utf8[0]) & 0x1Fu) << 6) |
                            (static_cast<unsigned char>(utf8[1]) & 0x3Fu);
      // Codes 80 to 9F are control codes in Latin-1 but other characters in WinAnsiEncoding, so
      // they fall through to "?".
      if (code >= 0xA0) {
        out.push_back(static_cast<char>(code));
        continue;
      }
    }
    out.push_back('?');
  }
  return out;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take fewer bytes than offered; what is left goes out on the next round, and an
    // interrupted call is repeated.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The rename of a file lasts through a crash only once its directory is synced. A bare file name
// has no parent path, hence the ".".
bool syncDirectoryOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

struct PdfCheckOutput::Document {
  HPDF_Doc pdf = nullptr;
  HPDF_Font font = nullptr;
  bool failed = false;

  static void onError(HPDF_STATUS, HPDF_STATUS, void* self) {
    static_cast<Document*>(self)->failed = true;
  }
  Document() {
    pdf = HPDF_New(onError, this);
    if (pdf == nullptr) {
      failed = true;
      return;
    }
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    font = HPDF_GetFont(pdf, kFont, kEncoding);
  }
  ~Document() {
    if (pdf != nullptr) HPDF_Free(pdf);
  }
  // The library keeps this object's address for onError, so the object must not be copied.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The whole document as bytes.
  bool bytes(std::string* out) {
    if (HPDF_SaveToStream(pdf) != HPDF_OK) return false;
    HPDF_ResetStream(pdf);  // read from the start of what was just saved
    out->clear();
    char buffer[8192];
    for (;;) {
      HPDF_UINT32 length = sizeof buffer;
      const HPDF_STATUS s = HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(buffer), &length);
      // The final read can bring bytes together with the end status, so they are appended before
      // the status is looked at.
      out->append(buffer, length);
      if (s == HPDF_STREAM_EOF) break;
      if (s != HPDF_OK) return false;
    }
    return !failed;
  }
};

PdfCheckOutput::PdfCheckOutput(std::string path, const PdfPlacement& placement)
    : path_(std::move(path)), placement_(placement) {}

PdfCheckOutput::~PdfCheckOutput() = default;

bool PdfCheckOutput::open() {
  doc_ = std::make_unique<Document>();
  pages_ = 0;
  if (doc_->failed || doc_->font == nullptr) {
    doc_.reset();
    return false;
  }
  return true;
}

bool PdfCheckOutput::put(const CheckSections& check) {
  if (!doc_) return false;
  HPDF_Page page = HPDF_AddPage(doc_->pdf);
  HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, doc_->font, kFontSize);
  const std::vector<std::string>* parts[kParts] = {&check.section[0], &check.section[1],
                                                   &check.section[check.stub]};
  const double x = kPdfLeftMargin + placement_.left * kPointsPerInch;
  for (int k = 0; k < kParts; ++k) {
    const double partTop = kPdfPartHeight * k + kPdfTopMargin + placement_.top * kPointsPerInch;
    int n = 0;
    for (const std::string& line : *parts[k]) {
      // Blank lines draw nothing but are counted, so that the lines below them keep their place.
      ++n;
      const std::size_t end = line.find_last_not_of(' ');
      if (end == std::string::npos) continue;
      const double baseline = partTop + kPdfLineHeight * n - kPdfDescent;
      HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x),
                        static_cast<HPDF_REAL>(kPdfPageHeight - baseline),
                        pdfText(line.substr(0, end + 1)).c_str());
    }
  }
  HPDF_Page_EndText(page);
  ++pages_;
  return !doc_->failed && save();
}

bool PdfCheckOutput::close() {
  const bool whole = doc_ != nullptr && !doc_->failed;
  // Nothing is written here, since put() saves the document each time. pages_ stays as it is, so
  // doneNote() still works once the document is gone.
  doc_.reset();
  return whole;
}

std::string PdfCheckOutput::doneNote() const {
  if (pages_ == 0) return {};
  return ">> Checks are in " + path_;
}

bool PdfCheckOutput::save() {
  std::string bytes;
  return doc_->bytes(&bytes) && replaceFileDurably(path_, bytes);
}

std::string freePath(const std::string& directory, const std::string& name,
                     const std::string& extension) {
  for (int n = 1;; ++n) {
    const std::string file = n == 1 ? name + extension : name + "-" + std::to_string(n) + extension;
    const std::string path = (std::filesystem::path(directory) / file).string();
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) return path;
  }
}

bool replaceFileDurably(const std::string& path, const std::string& bytes) {
  // Being in the same directory, the new file can take the old one's place by a single rename.
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
  // The descriptor is closed even after a failed write, and an error from close() counts as a
  // failed write too.
  written = ::close(fd) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return syncDirectoryOf(path);
}
