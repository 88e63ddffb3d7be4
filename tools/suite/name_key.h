// The 9-character name key that tenant and owner keys are built from.
#ifndef TOOLS_SUITE_NAME_KEY_H_
#define TOOLS_SUITE_NAME_KEY_H_

#include <string>
#include <string_view>

// The name key of a name written last name, comma, blank, first name: the
// text before the comma (the first 9 characters when there is no comma or
// it stands at position 9 or later), blank-padded to 9; when at least two
// characters follow the comma, the ninth character becomes the one two
// places after it (the first letter of the first name). "SMITH, JOHN" gives
// "SMITH   J".
std::string nameKey(std::string_view name);

#endif  // TOOLS_SUITE_NAME_KEY_H_
