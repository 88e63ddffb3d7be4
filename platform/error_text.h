// An error number of the system in plain words, as it follows a colon in a
// message: "no space left on device".
#ifndef PLATFORM_ERROR_TEXT_H_
#define PLATFORM_ERROR_TEXT_H_

#include <string>

namespace platform {

// The system's text for the errno, its first letter in lower case.
std::string errorText(int err);

}  // namespace platform

#endif  // PLATFORM_ERROR_TEXT_H_
