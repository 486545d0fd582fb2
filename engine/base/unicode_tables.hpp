#pragma once
// Unicode data the engine carries itself, so that the native and WebAssembly
// builds read text alike (written by cli/unicode_tables.cpp).

#include <cstddef>
#include <cstdint>

namespace zir::unicode_tables {

// Code points first, first + stride, ... up to last map to code point + delta.
struct UpperRun {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;
};
// A code point whose upper case is several code points (UTF-8).
struct UpperSpecial {
  std::uint32_t codePoint;
  const char* upper;
};
struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Each sorted by code point, without overlaps.
extern const UpperRun kUpperRuns[];
extern const std::size_t kUpperRunCount;
extern const UpperSpecial kUpperSpecials[];
extern const std::size_t kUpperSpecialCount;
// General categories Mn, Mc and Me.
extern const CodeRange kMarks[];
extern const std::size_t kMarkCount;

}  // namespace zir::unicode_tables
