#pragma once
// Text forms that must match what the browser's JavaScript writes, byte for
// byte, on the native and the WebAssembly build alike: record files and their
// checksum are compared across both.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zir {

using Json = nlohmann::ordered_json;

// ECMAScript Number::toString: shortest round-trip digits, "1e+21", "1e-7",
// "0" for both zeros, "NaN", "Infinity".
std::string formatNumber(double value);

// JSON.stringify(value) or JSON.stringify(value, null, indent): keys in stored
// order, ECMAScript string escapes and number forms, non-finite numbers as null.
std::string stringify(const Json& value, int indent = 0);

// JavaScript's String(value) for a JSON value: texts as they are, numbers in
// ECMAScript form, booleans and null as words, arrays joined by commas and
// objects as "[object Object]".
std::string jsString(const Json& value);

// Length of a UTF-8 text as JavaScript counts it (UTF-16 code units).
std::size_t utf16Length(std::string_view utf8);

// The longest prefix of a UTF-8 text holding at most `units` UTF-16 code units,
// never splitting a character (String.prototype.slice would split a surrogate
// pair; a half pair cannot be written in UTF-8, so the whole character goes).
std::string utf16Prefix(std::string_view utf8, std::size_t units);

}  // namespace zir
