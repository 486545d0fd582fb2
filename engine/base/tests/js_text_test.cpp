#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/js_text.hpp"

namespace zir {
namespace {

TEST(JsText, TrimsWhatStringTrimTrims) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {"\t\n\v\f\r ", ""},
      {"  a b  ", "a b"},
      // No-break, ideographic, byte-order mark; the inner spaces stay.
      {"\u00A0\u3000x\u00A0 y\uFEFF", "x\u00A0 y"},
      {"\u2028\u2029\u202F\u205F\u1680z\u2000\u200A", "z"},
      // Not white space to JavaScript: zero-width space, the Mongolian vowel
      // separator, the next-line control.
      {"\u200Bz\u200B", "\u200Bz\u200B"},
      {"\u180Ez", "\u180Ez"},
      {"\u0085z\u0085", "\u0085z\u0085"},
      // A sequence cut short at the end is kept as it is, never read past.
      {" x\xE2\x80", "x\xE2\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(trimJs(c.text)), std::string(c.trimmed)) << c.text;
  }
}

TEST(JsText, MeasuresWhiteSpaceInBytes) {
  EXPECT_EQ(whiteSpaceAt("a b", 1), 1u);
  EXPECT_EQ(whiteSpaceAt("a\u00A0", 1), 2u);
  EXPECT_EQ(whiteSpaceAt("a\u3000", 1), 3u);
  EXPECT_EQ(whiteSpaceAt("a", 1), 0u);
  EXPECT_EQ(skipWhiteSpace(" \u2003\tx ", 0), 5u);
  EXPECT_EQ(skipWhiteSpace("   ", 1), 3u);
}

}  // namespace
}  // namespace zir
