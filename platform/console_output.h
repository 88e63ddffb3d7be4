// Console output in place of the direct console output service: every byte
// the screens write is collected here and handed to the output sink at once
// when the user must see it (before the program waits for a key, when it
// ends, and whenever the collection fills), so the screen behaves as
// unbuffered without one system call per character.
//
// Two kinds of bytes go out. Text (names, prompts, figures, data from the
// files) never reaches the terminal as a control character: a byte below 32
// or 127 is shown as a visible substitute, and in UTF-8 mode the bytes 128
// to 255 of the PC character set are sent as their Unicode characters.
// Control bytes (the terminal definition's strings, cursor addressing and
// the program's own line ends) go out exactly as given.
#ifndef PLATFORM_CONSOLE_OUTPUT_H_
#define PLATFORM_CONSOLE_OUTPUT_H_

#include <cstdint>
#include <string_view>

namespace platform {

class OutputSink;

// Shown in place of a control byte of text: a middle dot in UTF-8 mode.
inline constexpr std::string_view kUtf8ControlSubstitute = "\xC2\xB7";
// The same in any other mode.
inline constexpr std::string_view kPlainControlSubstitute = ".";

// Sends the collected bytes to the sink.
void flushOutput();

// The bytes written to the standard output so far (flushed, not collected).
std::uint64_t standardOutputBytesWritten();

// Makes `sink` the destination (nullptr: standard output again) after
// flushing what is collected for the old one. The sink must outlive its use.
void setOutputSink(OutputSink* sink);

// UTF-8 mode: the upper half of the PC character set is converted. Off by
// default; startConsole() sets it from the terminal's locale. Outside it the
// upper half goes out as it is, except 128 to 159, which are shown as the
// plain substitute.
void setUtf8Mode(bool on);
bool utf8Mode();

// One byte of text, with the substitutions above.
void writeTextByte(unsigned char byte);
// Bytes that must reach the terminal unchanged.
void writeControl(std::string_view bytes);

}  // namespace platform

#endif  // PLATFORM_CONSOLE_OUTPUT_H_
