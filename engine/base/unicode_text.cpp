/*
 * Decodes and encodes UTF-8 one code point at a time and answers upper-case and combining-mark
 * questions from the sorted tables in unicode_tables. codePointAt returns a value with its byte
 * length, so callers step through text by adding that length; appendUtf8 writes back any value it
 * returns. appendUpperCase and isCombiningMark each binary-search the tables.
 */
#include "base/unicode_text.hpp"

#include <algorithm>
#include <cstdint>

#include "base/unicode_tables.hpp"

namespace zir {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The bound check makes a sequence cut short at the end of the text read as U+FFFD instead of
// reading past it.
bool continuation(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

CodePoint codePointAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  // The lead byte gives the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four; `least` is
  // the smallest value that needs that many bytes, so C0 AF, which decodes to 0x2F, reads as
  // U+FFFD.
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A length of 1 on failure lets the caller resume at the very next byte.
    if (!continuation(text, at + i)) return {kReplacement, 1};
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  // Overlong forms and values past U+10FFFF are not text; surrogates are
  // (the JSON reader keeps a lone one).
  if (value < least || value > 0x10FFFF) return {kReplacement, 1};
  return {value, length};
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUpperCase(std::string& out, char32_t cp) {
  using namespace unicode_tables;
  const UpperSpecial* specialsEnd = kUpperSpecials + kUpperSpecialCount;
  // Specials are looked up first, so a code point listed there gets its several-code-point form
  // even if a run covers it too.
  const UpperSpecial* special =
      std::lower_bound(kUpperSpecials, specialsEnd, cp,
                       [](const UpperSpecial& entry, char32_t v) { return entry.codePoint < v; });
  if (special != specialsEnd && special->codePoint == cp) {
    out += special->upper;
    return;
  }
  const UpperRun* runsEnd = kUpperRuns + kUpperRunCount;
  // The run before the first one starting after cp is the only candidate, since runs are sorted
  // and never overlap; with stride 2 only every other code point of the run maps.
  const UpperRun* run = std::upper_bound(
      kUpperRuns, runsEnd, cp, [](char32_t v, const UpperRun& entry) { return v < entry.first; });
  if (run != kUpperRuns) {
    --run;
    if (cp <= run->last && (cp - run->first) % run->stride == 0) {
      // The delta can be negative, so the sum is taken in a wider signed type.
      appendUtf8(out, static_cast<char32_t>(static_cast<std::int64_t>(cp) + run->delta));
      return;
    }
  }
  appendUtf8(out, cp);
}

bool isCombiningMark(char32_t cp) {
  using namespace unicode_tables;
  const CodeRange* end = kMarks + kMarkCount;
  const CodeRange* range = std::upper_bound(
      kMarks, end, cp, [](char32_t v, const CodeRange& entry) { return v < entry.first; });
  return range != kMarks && cp <= (range - 1)->last;
}

}  // namespace zir
