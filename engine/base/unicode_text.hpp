#pragma once
// Reading UTF-8 text one code point at a time, with the engine's own
// Unicode tables: the native and WebAssembly builds answer alike, whatever
// the browser or ICU at hand. A lone surrogate read from JSON is kept in its
// three-byte form, as the JSON reader keeps it.

#include <cstddef>
#include <string>
#include <string_view>

namespace zir {

// The code point starting at `at` and its length in bytes (0 at the end).
// A byte that starts no well-formed sequence reads as U+FFFD, one byte long.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};
CodePoint codePointAt(std::string_view text, std::size_t at);

void appendUtf8(std::string& out, char32_t codePoint);

// The full upper-case form (String.prototype.toUpperCase without a locale:
// ß gives SS).
void appendUpperCase(std::string& out, char32_t codePoint);

// General categories Mn, Mc and Me: the accents and signs that belong to the
// character before them.
bool isCombiningMark(char32_t codePoint);

}  // namespace zir
