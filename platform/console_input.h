// Console input in place of the direct console input service: keys from
// the standard input (or a descriptor a test chooses), decoded as
// key_decoder.h describes, never echoed.
//
// End of input is not a key. When the input ends (end of file, or the
// terminal went away) or a termination signal is waiting while the program
// asks for a key, the run ends through the handler the program installed;
// without one, or if the handler returns, the terminal is restored and the
// process exits with status 1. The input routines therefore never see an
// end and never loop on it.
#ifndef PLATFORM_CONSOLE_INPUT_H_
#define PLATFORM_CONSOLE_INPUT_H_

namespace platform {

// Waits for one key and returns its code (0 to 255; 0 is the first half of
// an extended key). Everything written so far is flushed first. Does not
// return at the end of input.
int readKey();

// 1 when a key is waiting, else 0; consumes nothing and never waits. A
// waiting termination signal ends the run here too.
int keyWaiting();

// The program's orderly end for a run whose input ended: it should save
// what must be saved, close its files and exit. Called at most once.
void setEndOfRunHandler(void (*handler)());

// Reads keys from fd instead of the standard input, forgetting anything
// read ahead (tests; the descriptor stays the caller's).
void setInputFd(int fd);

// Ends the run as the end of input does.
[[noreturn]] void endRunForLostInput();

}  // namespace platform

#endif  // PLATFORM_CONSOLE_INPUT_H_
