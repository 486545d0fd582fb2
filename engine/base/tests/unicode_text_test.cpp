#include "base/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace zir {
namespace {

// The engine's tables against the ICU of the native build, code point by
// code point. When ICU moves to a newer Unicode this fails: write the tables
// again with the zir-unicode-tables target.
TEST(UnicodeText, TablesAgreeWithIcuOnEveryCodePoint) {
  int mismatches = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF && mismatches < 10; ++cp) {
    const int8_t type = u_charType(static_cast<UChar32>(cp));
    const bool mark =
        type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
    if (isCombiningMark(cp) != mark) {
      ADD_FAILURE() << "mark U+" << std::hex << static_cast<unsigned>(cp);
      ++mismatches;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    UChar in[2];
    int32_t length = 0;
    UBool error = false;
    U16_APPEND(in, length, 2, cp, error);
    ASSERT_FALSE(error);
    UChar upper[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strToUpper(upper, 16, in, length, "", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::string expected;
    for (int32_t i = 0; i < n;) {
      UChar32 c = 0;
      U16_NEXT(upper, i, n, c);
      appendUtf8(expected, static_cast<char32_t>(c));
    }
    std::string actual;
    appendUpperCase(actual, cp);
    if (actual != expected) {
      ADD_FAILURE() << "upper U+" << std::hex << static_cast<unsigned>(cp);
      ++mismatches;
    }
  }
}

TEST(UnicodeText, CodePointsAreReadWholeAndBrokenBytesAsReplacement) {
  struct Case {
    std::string text;
    char32_t value;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", U'a', 1},
      {"\xc3\xa9", 0xE9, 2},
      {"\xe2\x82\xac", 0x20AC, 3},
      {"\xf0\x9f\x98\x80", 0x1F600, 4},
      {"\xed\xa0\x80", 0xD800, 3},  // a lone surrogate, as the JSON reader keeps it
      {"\xc3", 0xFFFD, 1},          // cut short
      {"\xc0\xaf", 0xFFFD, 1},      // overlong
      {"\xff", 0xFFFD, 1},
      {"\xf4\x90\x80\x80", 0xFFFD, 1},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    const CodePoint read = codePointAt(c.text, 0);
    EXPECT_EQ(read.value, c.value) << c.text;
    EXPECT_EQ(read.length, c.length) << c.text;
    if (c.value == 0xFFFD) continue;
    std::string written;
    appendUtf8(written, read.value);
    EXPECT_EQ(written, c.text);
  }
  EXPECT_EQ(codePointAt("", 0).length, 0u);
}

}  // namespace
}  // namespace zir
