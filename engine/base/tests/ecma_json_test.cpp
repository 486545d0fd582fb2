/*
 * Checks the engine's JSON writing against what JavaScript gives for the same values: formatNumber
 * for doubles, stringify with and without indentation, jsString as String(value), UTF-16 counting
 * over UTF-8 text, the order in which object members are listed, and stringify on very deep
 * nesting. Most tests hold a table of inputs and expected JavaScript text and compare them row by
 * row. Values are built with Json or Json::parse, so the member-order test also shows that output
 * order is decided at writing time, not by parse order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/ecma_json.hpp"

namespace zir {
namespace {

// Expected texts use the shortest digits that read back as the same double, plain notation from
// 1e-6 up to below 1e21 and exponent form outside it: 0.000001 and 1.5e-6 stay plain, 1e-7 becomes
// "1e-7", 1e21 becomes "1e+21". Negative zero prints as "0".
TEST(EcmaJson, FormatNumberWritesWhatJavaScriptWrites) {
  struct Case {
    double value;
    const char* js;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {999999999999999900000.0, "999999999999999900000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e-7, "1e-7"},
      {1.2e-7, "1.2e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1.5e-6, "0.0000015"},
      {0.000001, "0.000001"},
      {1.23e-18, "1.23e-18"},
      {5e-324, "5e-324"},
      {1.5e-323, "1.5e-323"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {100, "100"},
      {2.0, "2"},
      {25.5, "25.5"},
      {-12.75, "-12.75"},
      {4.35, "4.35"},
      {123.456, "123.456"},
      {0.1234567890123, "0.1234567890123"},
      {9007199254740992.0, "9007199254740992"},
      {9223372036854775808.0, "9223372036854776000"},
      // Powers of two, where the doubles below are closer together than above.
      {std::ldexp(1.0, -808), "5.858190679279809e-244"},
      {std::ldexp(1.0, 172), "5.986310706507379e+51"},
      {std::ldexp(1.0, -140), "7.174648137343064e-43"},
      {std::ldexp(1.0, -1022), "2.2250738585072014e-308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  // Streaming the expected text after the check names the failing row in the message.
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.js) << c.js;
}

// 64-bit integers, signed or unsigned, print as the double they round to: 9007199254740993 rounds
// to 9007199254740992, and 2^63 prints as "9223372036854776000". NaN gives "null" through
// stringify but "NaN" through jsString.
TEST(EcmaJson, IntegersBeyondDoublePrecisionPrintAsJavaScriptNumbers) {
  struct Case {
    Json value;
    const char* js;
  };
  const Case cases[] = {
      {Json(std::int64_t{9007199254740993}), "9007199254740992"},
      {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854776000"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709552000"},
      {Json(std::uint64_t{9223372036854775808u}), "9223372036854776000"},
      {Json(-42), "-42"},
      {Json(std::uint64_t{42}), "42"},
      {Json(std::numeric_limits<double>::quiet_NaN()), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringify(c.value), c.js) << c.js;
  EXPECT_EQ(jsString(Json(std::numeric_limits<std::uint64_t>::max())), "18446744073709552000");
  EXPECT_EQ(jsString(Json(std::numeric_limits<double>::quiet_NaN())), "NaN");
}

TEST(EcmaJson, StringifyMatchesJsonStringify) {
  Json value = Json::object();
  value["z"] = 1;
  value["a"] = Json::array();
  value["m"] = Json::object();
  value["s"] = "q\"b\\n\n\x01\t\b\f\r\x1f\x7f é😀\u2028";
  value["arr"] = Json::array({1, 2.5, nullptr, true, Json{{"k", false}, {"e", Json::array()}}});

  EXPECT_EQ(stringify(value), R"({"z":1,"a":[],"m":{},"s":"q\"b\\n\n\u0001\t\b\f\r\u001f)"
                              "\x7f é😀\u2028"
                              R"(","arr":[1,2.5,null,true,{"k":false,"e":[]}]})");
  // With indent 2, each level adds two spaces, members are separated by ": " and empty arrays and
  // objects stay "[]" and "{}".
  EXPECT_EQ(stringify(value, 2),
            "{\n  \"z\": 1,\n  \"a\": [],\n  \"m\": {},\n"
            R"(  "s": "q\"b\\n\n\u0001\t\b\f\r\u001f)"
            "\x7f é😀\u2028\",\n"
            "  \"arr\": [\n    1,\n    2.5,\n    null,\n    true,\n    {\n"
            "      \"k\": false,\n      \"e\": []\n    }\n  ]\n}");

  // JSON.stringify caps the indent at ten spaces and ignores a negative one.
  const Json nested = Json::array({1, Json{{"a", 2}}});
  EXPECT_EQ(stringify(nested, 12), stringify(nested, 10));
  EXPECT_EQ(stringify(nested, 10),
            "[\n          1,\n          {\n                    \"a\": 2\n          }\n]");
  EXPECT_EQ(stringify(nested, -3), R"([1,{"a":2}])");
  EXPECT_EQ(stringify(Json::array()), "[]");
  EXPECT_EQ(stringify(Json::object(), 2), "{}");
  EXPECT_EQ(stringify("x"), "\"x\"");
}

// Arrays join their items with commas, null as an empty item and nested arrays flattened; any
// object gives "[object Object]".
TEST(EcmaJson, JsStringConvertsAsJavaScriptsString) {
  EXPECT_EQ(jsString("texte"), "texte");
  EXPECT_EQ(jsString(nullptr), "null");
  EXPECT_EQ(jsString(true), "true");
  EXPECT_EQ(jsString(2.5), "2.5");
  EXPECT_EQ(jsString(3), "3");
  EXPECT_EQ(jsString(-0.0), "0");
  EXPECT_EQ(jsString(Json::array({1, nullptr, "a", Json::array({2, 3})})), "1,,a,2,3");
  EXPECT_EQ(jsString(Json{{"a", 1}}), "[object Object]");
}

// Lengths count UTF-16 code units: the emoji counts two, é and € one each.
TEST(EcmaJson, Utf16LengthAndPrefixCountCodeUnits) {
  EXPECT_EQ(utf16Length("a😀b"), 4u);
  EXPECT_EQ(utf16Length("é"), 1u);
  EXPECT_EQ(utf16Length("€"), 1u);
  EXPECT_EQ(utf16Length(""), 0u);
  const struct {
    std::size_t units;
    const char* prefix;
  } prefixes[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a😀"}, {4, "a😀b"}, {99, "a😀b"}};
  // A prefix never splits a surrogate pair: two units of "a😀b" give only "a", because the second
  // unit falls inside the emoji; a count past the end gives the whole text.
  for (const auto& p : prefixes) EXPECT_EQ(utf16Prefix("a😀b", p.units), p.prefix) << p.units;
  EXPECT_EQ(utf16Prefix("éé", 1), "é");
}

// Keys that are array indexes (decimal, no leading zero, at most 4294967294) come first in numeric
// order; the rest keep parse order, so "01", "-1", "1.5" and "4294967295" stay where they were
// read.
TEST(EcmaJson, ObjectsListArrayIndexKeysFirstAsJavaScriptDoes) {
  // Parsed in this order; JSON.parse + JSON.stringify give the order below.
  const Json value = Json::parse(
      R"({"b":1,"10":2,"2":3,"01":4,"-1":5,"4294967294":6,"4294967295":7,"1.5":8,"a":9,"0":10})");
  const char* js =
      R"({"0":10,"2":3,"10":2,"4294967294":6,"b":1,"01":4,"-1":5,"4294967295":7,"1.5":8,"a":9})";
  EXPECT_EQ(stringify(value), js);
  EXPECT_EQ(stringify(Json::array({value}), 1),
            "[\n {\n  \"0\": 10,\n  \"2\": 3,\n  \"10\": 2,\n  \"4294967294\": 6,\n"
            "  \"b\": 1,\n  \"01\": 4,\n  \"-1\": 5,\n  \"4294967295\": 7,\n"
            "  \"1.5\": 8,\n  \"a\": 9\n }\n]");
  std::string keys;
  // membersInJsOrder yields pointers to the same members in the same order that stringify writes.
  for (const auto* member : membersInJsOrder(value)) keys += member->first + " ";
  EXPECT_EQ(keys, "0 2 10 4294967294 b 01 -1 4294967295 1.5 a ");

  // Leaving keys out happens at the top level only, wherever the key sits.
  const Json envelope =
      Json::parse(R"({"checksum":"x","3":{"checksum":1},"exportedAt":"t","1":[]})");
  // The nested "checksum" under "3" stays because only top-level keys are left out; the remaining
  // members are still written in index-first order.
  EXPECT_EQ(stringifyWithout(envelope, {"checksum", "exportedAt"}),
            R"({"1":[],"3":{"checksum":1}})");
  EXPECT_EQ(stringifyWithout(Json::parse(R"({"checksum":1})"), {"checksum"}, 2), "{}");
}

// The round trip through Json::parse and stringify must give back the input byte for byte, which
// also shows compact output adds no spaces.
TEST(EcmaJson, StringifyHandlesNestingFarBeyondTheCallStack) {
  constexpr int depth = 300000;
  const std::string text = std::string(depth, '[') + "{\"k\":1}" + std::string(depth, ']');
  const Json value = Json::parse(text);
  EXPECT_EQ(stringify(value), text);
}

}  // namespace
}  // namespace zir
