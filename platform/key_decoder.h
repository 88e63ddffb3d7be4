// Turns the bytes a terminal sends into the key codes the input routines
// expect of the direct console input service.
//
// - Keys that arrive as sequences (arrows, function keys, Home, End, Insert,
//   Delete, Page Up/Down: the ESC "[" and ESC "O" families) become the pair
//   0, code, where code is the key's PC scan code (72 up, 80 down, 75 left,
//   77 right, 59 to 68 for F1 to F10, ...) or, for a sequence without one,
//   its final byte. The input routines drop the pair.
// - A lone Escape, nothing following within kEscapeWaitMs, is 27; so is an
//   Escape followed by anything but "[" or "O", which stays for the next key.
// - Backspace is 8 whether the terminal sends 8 or 127.
// - Return is 13, also for a lone line feed; the line feed of a CR LF pair
//   is dropped.
// - A zero byte (Ctrl-@) is the pair 0, 3, as on the PC.
// Every other byte is its own key (Ctrl-C is 3, an ordinary key).
#ifndef PLATFORM_KEY_DECODER_H_
#define PLATFORM_KEY_DECODER_H_

#include <deque>

namespace platform {

// How long the rest of a sequence may take to follow its first byte.
inline constexpr int kEscapeWaitMs = 40;

// What nextKey() returns when no key can come.
inline constexpr int kEndOfInput = -1;  // the input ended or the terminal went away
inline constexpr int kInterrupted = -2; // a termination signal is waiting to be handled

// The byte stream under the decoder.
class ByteSource {
 public:
  static constexpr int kTimeout = -3;
  virtual ~ByteSource() = default;
  // The next byte (0 to 255), kTimeout when none came within timeoutMs
  // (-1: wait as long as it takes), kEndOfInput or kInterrupted.
  virtual int readByte(int timeoutMs) = 0;
  // True when a byte can be read at once (or the end can be seen).
  virtual bool byteReady() = 0;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(ByteSource& source) : source_(source) {}

  // Waits for the next key and returns its code (0 to 255), or kEndOfInput
  // or kInterrupted.
  int nextKey();
  // True when nextKey() would not wait. Consumes nothing.
  bool keyReady();

 private:
  int readByte(int timeoutMs);
  int decodeEscape();
  int decodeBracketSequence();
  int decodeSs3Sequence();

  ByteSource& source_;
  std::deque<int> keys_;     // keys decoded and not yet returned
  int pushedBack_ = -1;      // a byte read ahead and not part of a key yet
  bool afterReturn_ = false; // the last key was a carriage return
};

}  // namespace platform

#endif  // PLATFORM_KEY_DECODER_H_
