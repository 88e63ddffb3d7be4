#include "platform/key_decoder.h"

#include <string>

namespace platform {
namespace {

constexpr int kEscape = 27;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kNul = 0;

// PC scan codes of the keys terminals send as sequences.
constexpr int kScanCtrlAt = 3;
constexpr int kScanF1 = 59;
constexpr int kScanF6 = 64;
constexpr int kScanF11 = 133;
constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPageUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPageDown = 81;
constexpr int kScanInsert = 82;
constexpr int kScanDeleteKey = 83;

// The scan code of a sequence ending in `final` (ESC [ A, ESC O P, ...).
int scanForFinal(int final) {
  switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF1 + 1;
    case 'R': return kScanF1 + 2;
    case 'S': return kScanF1 + 3;
    default: return final;
  }
}

// The scan code of ESC [ n ~.
int scanForNumber(int n, int final) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDeleteKey;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return kScanF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kScanF6 + (n - 17);
    case 23: case 24: return kScanF11 + (n - 23);
    default: return final;
  }
}

bool isKeyCode(int b) { return b >= 0; }

}  // namespace

int KeyDecoder::readByte(int timeoutMs) {
  if (pushedBack_ >= 0) {
    int b = pushedBack_;
    pushedBack_ = -1;
    return b;
  }
  return source_.readByte(timeoutMs);
}

bool KeyDecoder::keyReady() {
  return !keys_.empty() || pushedBack_ >= 0 || source_.byteReady();
}

int KeyDecoder::nextKey() {
  if (!keys_.empty()) {
    int k = keys_.front();
    keys_.pop_front();
    return k;
  }
  for (;;) {
    int b = readByte(-1);
    if (!isKeyCode(b)) return b;
    const bool afterReturn = afterReturn_;
    afterReturn_ = false;
    switch (b) {
      case kDelete:
      case kBackspace:
        return kBackspace;
      case kReturn:
        afterReturn_ = true;
        return kReturn;
      case kLineFeed:
        if (afterReturn) continue;  // the second half of CR LF
        return kReturn;
      case kEscape:
        return decodeEscape();
      case kNul:
        // Ctrl-@ (or Ctrl-Space): on the PC an extended key. A lone 0 would
        // make the routines drop the next key as its second half.
        keys_.push_back(kScanCtrlAt);
        return 0;
      default:
        return b;
    }
  }
}

int KeyDecoder::decodeEscape() {
  int b = readByte(kEscapeWaitMs);
  if (b == '[') return decodeBracketSequence();
  if (b == 'O') return decodeSs3Sequence();
  if (isKeyCode(b)) pushedBack_ = b;  // not a sequence: the Escape key alone
  return kEscape;
}

// ESC [ parameters intermediates final, or ESC [ [ letter (the function keys
// of some consoles). A sequence cut short still counts as one extended key.
int KeyDecoder::decodeBracketSequence() {
  constexpr int kFirstFinal = 0x40;
  constexpr int kLastFinal = 0x7E;
  constexpr int kFirstInner = 0x20;
  std::string parameters;
  int code = 0;
  for (;;) {
    int b = readByte(kEscapeWaitMs);
    if (!isKeyCode(b)) break;
    if (b == '[' && parameters.empty() && code == 0) {
      int letter = readByte(kEscapeWaitMs);
      code = isKeyCode(letter) ? (letter >= 'A' && letter <= 'E' ? kScanF1 + (letter - 'A') : letter) : 0;
      break;
    }
    if (b >= kFirstFinal && b <= kLastFinal) {
      if (b == '~') {
        int n = 0;
        for (char c : parameters) {
          if (c < '0' || c > '9') break;
          n = n * 10 + (c - '0');
          if (n > 1000) break;
        }
        code = scanForNumber(n, b);
      } else {
        code = scanForFinal(b);
      }
      break;
    }
    if (b < kFirstInner || b > kLastFinal) {  // a control byte cannot be inside a sequence
      pushedBack_ = b;
      break;
    }
    parameters.push_back(static_cast<char>(b));
  }
  keys_.push_back(code);
  return 0;
}

// ESC O letter: F1 to F4 and the cursor keys of the application keypad.
int KeyDecoder::decodeSs3Sequence() {
  int b = readByte(kEscapeWaitMs);
  keys_.push_back(isKeyCode(b) ? scanForFinal(b) : 0);
  return 0;
}

}  // namespace platform
