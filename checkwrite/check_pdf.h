// Checks as a PDF for laser check stock: a letter-size page per check, cut
// in three parts of 3 2/3 inches. Each part takes one 21-line section of the
// continuous form at 6 lines and 10 columns to the inch (Courier at 12
// points), in the order the form type gives them; the third part is a
// second copy of the stub for the office's records. A page carries exactly
// the texts of the continuous form.
//
// Column c of line n (from 1) of part k (from 0) has its text at
//   x = 18 + 7.2 c + 72 left             points from the left edge
//   baseline 264 k + 6 + 12 n - 3 + 72 top   points from the top edge
// (the section centred in its part, the 80 columns in the 8 1/2 inches),
// `left` and `top` being the settable offsets in inches.
//
// The file is saved after every check, through a new file made durable and
// then put in the place of the old one, so that after a crash the PDF holds
// every check marked printed and is never half written.
#ifndef CHECKWRITE_CHECK_PDF_H_
#define CHECKWRITE_CHECK_PDF_H_

#include <memory>
#include <string>

#include "checkwrite/check_output.h"
#include "records/system_settings.h"

// Points of the placement above.
inline constexpr double kPdfPageWidth = 612;
inline constexpr double kPdfPageHeight = 792;
inline constexpr double kPdfPartHeight = 264;
inline constexpr double kPdfLeftMargin = 18;
inline constexpr double kPdfTopMargin = 6;
inline constexpr double kPdfColumnWidth = 7.2;
inline constexpr double kPdfLineHeight = 12;
inline constexpr double kPdfDescent = 3;
inline constexpr double kPointsPerInch = 72;

class PdfCheckOutput : public CheckOutput {
 public:
  // The run goes to `path` (a file there is replaced), placed as given.
  PdfCheckOutput(std::string path, const PdfPlacement& placement);
  ~PdfCheckOutput() override;
  bool open() override;
  bool put(const CheckSections& check) override;
  bool close() override;
  std::string doneNote() const override;

 private:
  struct Document;
  bool save();

  std::string path_;
  PdfPlacement placement_;
  std::unique_ptr<Document> doc_;
  int pages_ = 0;
};

// A path in the directory for a new file: name + extension when no such
// file is there, else name-2, name-3, ... + extension.
std::string freePath(const std::string& directory, const std::string& name,
                     const std::string& extension);

// Writes bytes to `path` through a new file beside it that is made durable
// and then put in its place (with the directory made durable too): the file
// at `path` is the old one or the new one, whole. False on any failure, the
// old file then left as it was.
bool replaceFileDurably(const std::string& path, const std::string& bytes);

#endif  // CHECKWRITE_CHECK_PDF_H_
