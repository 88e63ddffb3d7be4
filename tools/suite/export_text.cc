/*
 * Turns PC character set text into UTF-8 byte by byte, and measures and pads the result in
 * characters rather than bytes. singleSpaced builds on utf8Text and the two pads on displayWidth,
 * so the pads need text that is already UTF-8.
 */
#include "tools/suite/export_text.h"

#include <algorithm>

#include "platform/codepage.h"

std::string utf8Text(std::string_view pcText) {
  std::string text;
  text.reserve(pcText.size());
  for (char c : pcText) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) {
      text += platform::pcByteAsUtf8(byte);
    } else if (byte < 32 || byte == 127) {
      text += ' ';
    } else {
      text += c;
    }
  }
  return text;
}

std::string singleSpaced(std::string_view pcText) {
  std::string text;
  for (char c : utf8Text(pcText)) {
    // An empty text drops leading blanks too; tabs and line ends count, being blanks by now.
    if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
    text += c;
  }
  // Runs are already single, so at most one blank is left to remove.
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string replaceCharacters(std::string_view text, std::string_view from, std::string_view to) {
  std::string result(text);
  for (char& c : result) {
    const std::size_t at = from.find(c);
    // A character whose place in from lies past the end of to stays unchanged.
    if (at != std::string_view::npos && at < to.size()) c = to[at];
  }
  return result;
}

std::size_t displayWidth(std::string_view utf8) {
  // Every byte but the continuation bytes (10xxxxxx) starts a character.
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string padRight(std::string text, std::size_t width) {
  const std::size_t shown = displayWidth(text);
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
  const std::size_t shown = displayWidth(text);
  return shown < width ? std::string(width - shown, ' ') + text : text;
}
