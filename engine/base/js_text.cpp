/*
 * Measures and trims JavaScript white space in UTF-8 text: whiteSpaceAt gives the byte length of
 * one white-space character, and the other two functions step through text with it.
 */
#include "base/js_text.hpp"

namespace zir {

std::size_t whiteSpaceAt(std::string_view text, std::size_t at) {
  // Reads as 0 past the end, so a multi-byte match near the end of the text simply fails.
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned c = byte(at);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && byte(at + 1) == 0xA0) return 2;  // no-break space
  if (c == 0xE1 && byte(at + 1) == 0x9A && byte(at + 2) == 0x80) return 3;
  if (c == 0xE2 && byte(at + 1) == 0x80) {
    const unsigned d = byte(at + 2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
  }
  if (c == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9F) return 3;
  if (c == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;
  if (c == 0xEF && byte(at + 1) == 0xBB && byte(at + 2) == 0xBF) return 3;
  return 0;
}

std::size_t skipWhiteSpace(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const std::size_t length = whiteSpaceAt(text, at);
    if (length == 0) break;
    at += length;
  }
  return at;
}

std::string_view trimJs(std::string_view text) {
  const std::size_t start = skipWhiteSpace(text, 0);
  std::size_t end = start;
  std::size_t at = start;
  while (at < text.size()) {
    const std::size_t space = whiteSpaceAt(text, at);
    if (space == 0) {
      // A non-space advances one byte at a time, and `end` follows it, so trailing white space is
      // left out: "  a b  " gives start 2, end 5, "a b".
      ++at;
      end = at;
    } else {
      at += space;
    }
  }
  return text.substr(start, end - start);
}

}  // namespace zir
