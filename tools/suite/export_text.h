// The texts of the records as suite export writes them. The files hold
// texts in the PC character set; what the export writes is UTF-8, which
// spreadsheets and accounting tools read.
#ifndef TOOLS_SUITE_EXPORT_TEXT_H_
#define TOOLS_SUITE_EXPORT_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

// The text in UTF-8: PC character set bytes 128 to 255 as their Unicode
// characters, control characters (a line end or a tab among them) as
// blanks, so that a field never breaks a line of the output.
std::string utf8Text(std::string_view pcText);

// utf8Text with every run of blanks made one blank and none at either end:
// the form the journal's names and descriptions take, where two blanks
// would end an account name.
std::string singleSpaced(std::string_view pcText);

// The text with every character of `from` replaced by the character at the
// same position of `to` (which has as many).
std::string replaceCharacters(std::string_view text, std::string_view from, std::string_view to);

// The number of characters of a UTF-8 text, for lining up columns.
std::size_t displayWidth(std::string_view utf8);

// The text with blanks after it (padRight) or before it (padLeft) up to
// `width` characters; a wider text as it is.
std::string padRight(std::string text, std::size_t width);
std::string padLeft(const std::string& text, std::size_t width);

#endif  // TOOLS_SUITE_EXPORT_TEXT_H_
