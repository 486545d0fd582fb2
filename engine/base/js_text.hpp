#pragma once
// White space as the browser's JavaScript sees it (String.prototype.trim and
// the \s class: ASCII and Unicode spaces, line and paragraph separators, the
// byte-order mark), so that a name or a label blank in the front end is blank
// in the engine too. Text is UTF-8.

#include <cstddef>
#include <string_view>

namespace zir {

// Byte length of the white-space character at `at`, or 0 (also past the end).
std::size_t whiteSpaceAt(std::string_view text, std::size_t at);

// The first position at or after `at` that is not white space.
std::size_t skipWhiteSpace(std::string_view text, std::size_t at);

// Trimmed at both ends as String.prototype.trim trims.
std::string_view trimJs(std::string_view text);

}  // namespace zir
