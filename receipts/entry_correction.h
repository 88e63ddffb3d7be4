// The question over the entry shown in a change-or-delete loop of a batch:
// N and P move through the batch, C changes the entry shown (saved on Y),
// D deletes it (on Y), Return ends. The tenant receipt and NSF batches and
// the miscellaneous ones differ only in how they find, show, change and
// store an entry.
#ifndef RECEIPTS_ENTRY_CORRECTION_H_
#define RECEIPTS_ENTRY_CORRECTION_H_

#include <string_view>

// The questions of the loop, for the batches that ask them otherwise.
inline constexpr std::string_view kSaveChangeQuestion =
    "Enter 'Y' to save your change or 'N' to quit: ";

// What the loop does to the batch's entries.
struct EntryCorrection {
  bool (*entryShown)();     // whether an entry is shown
  void (*move)(int key);    // 'N' or 'P' from the entry shown; at an end: cleared, and why
  bool (*changeLines)();    // the letter loop on the entry; true when a letter was entered
  bool (*confirmChange)();  // whether to save the change (kSaveChangeQuestion answered Y)
  void (*saveChange)();     // the entry shown as changed, into the batch
  void (*showAgain)();      // the entry shown, read again as it is filed
  void (*deleteShown)();    // the entry shown, out of the batch
  void (*clear)();          // no entry shown
};

// "Enter <N>ext, <P>rev, <C>hange, <D>elete, or <Return> to quit: " until
// Return, which clears the entry. C and D need an entry shown (">> No
// current record."). A change not saved (">> Note! Changes not saved!!")
// shows the entry again as filed; a delete asks "Enter 'Y' to delete entry
// or 'N' to quit: " (">> Note! Entry not deleted!!"). True when anything
// was saved or deleted.
bool correctShownEntries(const EntryCorrection& correction);

#endif  // RECEIPTS_ENTRY_CORRECTION_H_
