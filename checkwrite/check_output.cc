/*
 * Sends sections 0 and 1 of each check to the report printer line by line, then flushes, so that
 * put() answers for the check as a whole.
 */
#include "checkwrite/check_output.h"

#include "console/report.h"

bool PrinterCheckOutput::open() { return openPrinter(); }

bool PrinterCheckOutput::put(const CheckSections& check) {
  for (const std::vector<std::string>* section : {&check.section[0], &check.section[1]}) {
    for (const std::string& line : *section) writeReportLine(kPrinterDevice, line);
  }
  return printerHandle.flush();
}

bool PrinterCheckOutput::close() { return closePrinter(); }

// The handle's own reason only decides whether there is a message at all.
std::string PrinterCheckOutput::failure() const {
  const std::string why = printerHandle.failure();
  return why.empty() ? why : printerErrorMessage();
}
