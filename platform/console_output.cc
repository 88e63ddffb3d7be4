#include "platform/console_output.h"

#include <unistd.h>

#include <string>

#include "platform/codepage.h"
#include "platform/output_sink.h"

namespace platform {
namespace {

// A full screen of 80 by 25 with its addressing fits several times over.
constexpr size_t kFlushAt = 8192;

struct OutputState {
  FdSink standardOutput{STDOUT_FILENO};
  OutputSink* sink = &standardOutput;
  std::string pending;
  bool utf8 = false;
};

OutputState& state() {
  // Never destroyed: output may still be flushed from exit handlers that
  // run after static destructors.
  static OutputState* s = new OutputState;
  return *s;
}

void append(std::string_view bytes) {
  OutputState& s = state();
  s.pending.append(bytes);
  if (s.pending.size() >= kFlushAt) flushOutput();
}

}  // namespace

void flushOutput() {
  OutputState& s = state();
  if (s.pending.empty()) return;
  s.sink->write(s.pending);
  s.pending.clear();
}

std::uint64_t standardOutputBytesWritten() { return state().standardOutput.bytesWritten(); }

void setOutputSink(OutputSink* sink) {
  flushOutput();
  OutputState& s = state();
  s.sink = sink != nullptr ? sink : &s.standardOutput;
}

void setUtf8Mode(bool on) { state().utf8 = on; }

bool utf8Mode() { return state().utf8; }

void writeTextByte(unsigned char byte) {
  constexpr unsigned char kFirstPrintable = 32;
  constexpr unsigned char kDelete = 127;
  constexpr unsigned char kUpperHalf = 128;
  // A terminal working in an 8-bit character set takes 128 to 159 as
  // control codes (155 starts a control sequence, as ESC [ does), so in
  // that mode they are substituted like the control bytes of the lower half.
  constexpr unsigned char kLastUpperControl = 159;
  const bool utf8 = state().utf8;
  if (byte < kFirstPrintable || byte == kDelete) {
    append(utf8 ? kUtf8ControlSubstitute : kPlainControlSubstitute);
  } else if (byte >= kUpperHalf && utf8) {
    append(pcByteAsUtf8(byte));
  } else if (byte >= kUpperHalf && byte <= kLastUpperControl) {
    append(kPlainControlSubstitute);
  } else {
    char c = static_cast<char>(byte);
    append(std::string_view(&c, 1));
  }
}

void writeControl(std::string_view bytes) { append(bytes); }

}  // namespace platform
