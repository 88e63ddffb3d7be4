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
//
// Reports for a screen-test harness. When the environment variable named
// by kKeyWaitReportVariable holds the number of a descriptor (the
// harness's end of a socket pair of kind SOCK_SEQPACKET), every process of
// the run that reads keys here sends one message on it after each read of
// its input and one each time it is about to wait for a key with nothing
// read ahead (not during the wait for the rest of an Escape sequence):
//
//   "<kind> <process id> <bytes read> <bytes written>"
//
// kind kReadReport or kKeyWaitReport; the counts are this process's totals
// of bytes read from its input and written to the terminal, everything it
// wrote before the wait included. The harness knows the program waits for
// a key once it has read every byte the program wrote, the programs have
// read every byte it sent, and the last message was a wait. Without the
// variable nothing is sent; a descriptor that cannot take a message ends
// the reports.
#ifndef PLATFORM_CONSOLE_INPUT_H_
#define PLATFORM_CONSOLE_INPUT_H_

namespace platform {

inline constexpr const char* kKeyWaitReportVariable = "CONSOLE_KEY_WAIT_FD";
inline constexpr char kReadReport = 'R';
inline constexpr char kKeyWaitReport = 'W';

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
