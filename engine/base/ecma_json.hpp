#pragma once
// Text forms that must match what the browser's JavaScript writes, byte for
// byte, on the native and the WebAssembly build alike: record files and their
// checksum are compared across both.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zir {

using Json = nlohmann::ordered_json;

// ECMAScript Number::toString: shortest round-trip digits, "1e+21", "1e-7",
// "0" for both zeros, "NaN", "Infinity".
std::string formatNumber(double value);

// JSON.stringify(value) or JSON.stringify(value, null, indent): keys in the
// order JavaScript enumerates them (see membersInJsOrder), ECMAScript string
// escapes and number forms, non-finite numbers as null. Works without
// recursion, so any nesting depth is safe.
std::string stringify(const Json& value, int indent = 0);

// The same, leaving out some keys of the outermost object, as JSON.stringify
// does for keys whose value is undefined.
std::string stringifyWithout(const Json& value, std::initializer_list<std::string_view> omittedKeys,
                             int indent = 0);

// A canonical decimal integer from 0 to 2^32 - 2: JavaScript objects list such
// keys first, in ascending numeric order, whatever order they were added in.
bool isArrayIndexKey(std::string_view key);

// The members of an object in the order JavaScript enumerates the object that
// JSON.parse would make of it (Object.keys, for...in, JSON.stringify): array
// index keys ascending, then the others in stored order. Empty for a non-object.
std::vector<const Json::object_t::value_type*> membersInJsOrder(const Json& object);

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
