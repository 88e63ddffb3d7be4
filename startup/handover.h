// The hand-over file chain.fle: the current group, property and date that
// the suite's main menu passes to a module and the module passes on to the
// next one. Three entries of index 1, record id 0:
//
//   key        data
//   "GROUP"    the group letter and its terminator (2 bytes)
//   "CURPROP"  the current property id and its terminator
//   "DATE"     the current date MMDDYY and its terminator (7 bytes)
//
// The file is read at start-up through gChainFile and written back at the
// end of a run through a second handle opened afresh (saveHandOver in
// run_end.h).
#ifndef STARTUP_HANDOVER_H_
#define STARTUP_HANDOVER_H_

#include <string>
#include <string_view>

inline constexpr const char* kChainFileName = "chain.fle";
inline constexpr const char* kSystemFileName = "system.fle";

inline constexpr int kHandOverIndex = 1;
inline constexpr std::string_view kGroupEntry = "GROUP";
inline constexpr std::string_view kPropertyEntry = "CURPROP";
inline constexpr std::string_view kDateEntry = "DATE";

// Bytes read for each entry, terminator included.
inline constexpr int kGroupSize = 2;
inline constexpr int kPropertySize = 20;
inline constexpr int kDateSize = 7;

// The text in the first `copied` bytes of a buffer that a read filled, up
// to its first zero byte (a text that fills the buffer has none).
std::string copiedText(const char* buffer, int copied);

// The text of the hand-over entry `key` of gChainFile, cut at its first zero
// byte and at `size` bytes; empty, with *found false, unless the entry is
// there exactly.
std::string readHandOverEntry(std::string_view key, int size, bool* found);

#endif  // STARTUP_HANDOVER_H_
