// The hand-over file chain.fle: the current group, property and date that
// the suite's main menu passes to a module and the module passes on to the
// next one (its entries: layout::chain, records/layouts.h).
//
// The file is read at start-up through gChainFile and written back at the
// end of a run through a second handle opened afresh (saveHandOver in
// run_end.h).
#ifndef STARTUP_HANDOVER_H_
#define STARTUP_HANDOVER_H_

#include <string>
#include <string_view>

#include "keyedfile/keyed_file.h"
#include "records/layouts.h"

// The names start-up and the end of a run use for the layout's file names
// and entries.
inline constexpr const char* kChainFileName = layout::chain::kFileName;
inline constexpr const char* kSystemFileName = layout::system::kFileName;

inline constexpr int kHandOverIndex = layout::chain::kIndex;
inline constexpr std::string_view kGroupEntry = layout::chain::kGroupKey;
inline constexpr std::string_view kPropertyEntry = layout::chain::kPropertyKey;
inline constexpr std::string_view kDateEntry = layout::chain::kDateKey;

// Bytes read for each entry, terminator included.
inline constexpr int kGroupSize = layout::chain::kGroupSize;
inline constexpr int kPropertySize = layout::chain::kPropertySize;
inline constexpr int kDateSize = layout::chain::kDateSize;

// The text in the first `copied` bytes of a buffer that a read filled, up
// to its first zero byte (a text that fills the buffer has none).
std::string copiedText(const char* buffer, int copied);

// The text of the hand-over entry `key` of gChainFile, cut at its first zero
// byte and at `size` bytes; empty, with *found false, unless the entry is
// there exactly.
// A hand-over file that cannot be read (damaged, unreadable) ends the run
// through the fatal report: a group, property or date taken for "not
// there" would be handed on wrong.
std::string readHandOverEntry(std::string_view key, int size, bool* found);

// Ends the run through the fatal report unless the find's status says the
// entry was found, is not there, or its file did not open (which the
// start-up takes for a file without entries).
void endRunUnlessFoundOrAbsent(kf::Status status, std::string_view step, std::string_view keyName,
                               std::string_view key, std::string_view file);

#endif  // STARTUP_HANDOVER_H_
