// Where the checks of a run go: the printer on continuous check forms, or
// a PDF for laser check stock. Either way a check is handed over whole
// before it is marked printed, so a check marked printed has gone out.
#ifndef CHECKWRITE_CHECK_OUTPUT_H_
#define CHECKWRITE_CHECK_OUTPUT_H_

#include <string>

#include "checkwrite/check_form.h"

class CheckOutput {
 public:
  virtual ~CheckOutput() = default;
  // Starts the run; false when it cannot be started (nothing is then open).
  virtual bool open() = 0;
  // Puts out one check and hands it over (flushed to the printer, or the
  // PDF saved with it); false when that failed, and the check is then not
  // to be marked printed.
  virtual bool put(const CheckSections& check) = 0;
  // Ends the run; false when it did not end whole.
  virtual bool close() = 0;
  // What the user is told when the run is done (the PDF's path), or empty.
  virtual std::string doneNote() const { return {}; }
  // Why a put() or the close() failed, as the message line says it, or
  // empty when the output does not know.
  virtual std::string failure() const { return {}; }
};

// The printer ("PRN") on continuous forms: each check as its 42 lines.
class PrinterCheckOutput : public CheckOutput {
 public:
  bool open() override;
  bool put(const CheckSections& check) override;
  bool close() override;
  // ">> Printer error: " and why the printer did not take the checks.
  std::string failure() const override;
};

#endif  // CHECKWRITE_CHECK_OUTPUT_H_
