// What the screen tests of the disbursement journal share: checks written
// into a data set that suite init made (it makes no checks), and printed
// output held against a golden file of this folder; the read-back routines
// are the harness's (printed_output.h, golden.h).
#ifndef TESTS_PAYDESK_JOURNAL_FIXTURE_H_
#define TESTS_PAYDESK_JOURNAL_FIXTURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disburse/check_record.h"
#include "tests/harness/printed_output.h"

namespace disbursetest {

// One check as the entry screens leave it. The amount is the sum of the
// lines; the last update is the entry date.
struct CheckSpec {
  std::string number{};
  std::string type = "O";
  std::string entered{};
  std::string due{};
  std::string print = "Y";
  std::string post = "Y";
  std::string vendor{};  // empty: the payee fields below are stored
  std::string payee{};
  std::string address{};
  std::string city{};
  std::string zip{};
  std::string cleared{};
  std::vector<DistributionLine> lines{};
};

// A distribution line (the account name is looked up, never stored).
DistributionLine line(std::string account, std::string amount, std::string description,
                      std::string property);

// Adds the checks, in order and under new record ids, to the checks file
// at `path` with the check record routines. Empty, or what went wrong.
std::string writeChecks(const std::string& path, const std::vector<CheckSpec>& checks);

using golden::printedText;
using golden::readFile;
using screentest::Entry;
using screentest::readIndex;

// Compares printed bytes with the golden file of that name. With
// UPDATE_GOLDEN=1 in the environment the file is written instead (only
// after the new output was checked by eye).
void expectGolden(const std::string& printedBytes, std::string_view goldenName);

}  // namespace disbursetest

#endif  // TESTS_PAYDESK_JOURNAL_FIXTURE_H_
