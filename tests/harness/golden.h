// Printed output held against a golden file: the bytes a printer received,
// made readable ("\r\n" as a line end, a form feed as "<FF>"), compared with
// the file, or written to it with UPDATE_GOLDEN=1 in the environment (only
// after the new output was checked by eye).
#ifndef TESTS_HARNESS_GOLDEN_H_
#define TESTS_HARNESS_GOLDEN_H_

#include <string>

namespace golden {

// Printed bytes as a golden file holds them: "\r\n" line ends as "\n", a
// form feed as "<FF>". Adds a failure when a line does not end in "\r\n".
std::string printedText(const std::string& bytes);

// Compares printed bytes with the golden file at `path`, or writes it.
void expectGolden(const std::string& printedBytes, const std::string& path);

// The whole content of a file; empty when there is none.
std::string readFile(const std::string& path);

}  // namespace golden

#endif  // TESTS_HARNESS_GOLDEN_H_
