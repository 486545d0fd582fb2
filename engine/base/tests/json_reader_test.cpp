#include "base/json_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ecma_json.hpp"

namespace zir {
namespace {

// What a reading gives, in one comparable text: "refused", or the value's
// type tags (so that an unsigned read as a float shows) and its JSON text.
std::string typeTags(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_unsigned: return "u";
    case Json::value_t::number_integer: return "i";
    case Json::value_t::number_float: return "f";
    case Json::value_t::array: {
      std::string out = "[";
      for (const Json& item : value) out += typeTags(item);
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "{";
      for (const auto& member : value.items()) out += typeTags(member.value());
      return out + "}";
    }
    default: return ".";
  }
}

std::string reading(std::string_view text) {
  const Json value = parseJson(text);
  if (value.is_discarded()) return "refused";
  return typeTags(value) + " " + stringify(value);
}

TEST(JsonReader, ReadsWhatJsonParseReads) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // Numbers: non-negative integers unsigned, negative ones signed, the
      // rest (fractions, exponents, integers beyond 64 bits) doubles.
      {"[0, -0, 7, -7, 1.5, 1e2, 2E-3, -0.0]", "[uiuiffff] [0,0,7,-7,1.5,100,0.002,0]"},
      {"[18446744073709551615, 18446744073709551616, -9223372036854775808, "
       "-9223372036854775809]",
       "[ufif] [18446744073709552000,18446744073709552000,-9223372036854776000,"
       "-9223372036854776000]"},
      {"[9007199254740993, 123456789012345678901234567890]",
       "[uf] [9007199254740992,1.2345678901234568e+29]"},
      // Strings: escapes, multi-byte characters, surrogate pairs, and lone
      // surrogates kept as their own code unit (as the browser keeps them).
      {R"(["a\"\\\/\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude00", "é€😀"])",
       R"([....] ["a\"\\/\b\f\n\r\t","é€","😀","é€😀"])"},
      {R"(["\ud800", "x\udc00y", "\ud800\ud800", "\u0000", "a\u0000b"])",
       R"([.....] ["\ud800","x\udc00y","\ud800\ud800","\u0000","a\u0000b"])"},
      {R"({"\ud800": 1, "\u0000": 2})", R"({uu} {"\ud800":1,"\u0000":2})"},
      // A repeated key keeps its first place and its last value.
      {R"({"a": 1, "b": 2, "a": [3]})", R"({[u]u} {"a":[3],"b":2})"},
      {R"({"a": {"x": 1}, "a": "t"})", R"({.} {"a":"t"})"},
      // White space, a byte order mark, and a NUL ending the text early.
      {" \t\r\n{ \"a\" : [ true , false , null ] } \n", R"({[...]} {"a":[true,false,null]})"},
      {"\xEF\xBB\xBF[1]", "[u] [1]"},
      {std::string("[1] \0 trailing", 14), "[u] [1]"},
      {"\"text\"", ". \"text\""},
      {"[[[[[]]]]]", "[[[[[]]]]] [[[[[]]]]]"},
  };
  const std::vector<std::string> refused = {
      "",
      " ",
      "[",
      "]",
      "[1,]",
      "[,1]",
      "{\"a\"}",
      "{\"a\":}",
      "{\"a\":1,}",
      "{a:1}",
      "{\"a\" 1}",
      "[1 2]",
      "[1]]",
      "[1] [2]",
      "01",
      "-",
      "-a",
      "1.",
      ".5",
      "1e",
      "1e+",
      "+1",
      "0x10",
      "1e999",
      "-1e999",
      "[1e400]",
      "NaN",
      "Infinity",
      "tru",
      "nul",
      "True",
      "'a'",
      "\"abc",
      "\"a\nb\"",
      "\"tab\there\"",
      R"("\x")",
      R"("\u12")",
      R"("\u12G4")",
      "\"\xC3\"",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xF5\x80\x80\x80\"",
      "\"\xE2\x82\"",
      "\xEF\xBB[1]",
      "\xEF[1]",
      std::string("\0[1]", 4),
      std::string("[1,\0]", 5),
      std::string("\"a\0\"", 4),
      "[1] x",
      "{\"a\":1}}",
      "/* c */ 1",
      "\xC3\xA9",
      R"(["\ud800" 1])",
      R"({"\ud800"})",
      R"(["\ud800\u00"])",
  };
  for (const Case& c : cases) EXPECT_EQ(reading(c.text), c.expected) << c.text;
  for (const std::string& text : refused) EXPECT_EQ(reading(text), "refused") << text;
}

// Large objects are searched for repeated keys differently from small ones;
// both keep the first place and the last value.
TEST(JsonReader, RepeatedKeysOfLargeObjectsKeepTheirFirstPlace) {
  for (const int size : {3, 16, 17, 40}) {
    std::string text = "{";
    for (int i = 0; i < size; ++i)
      text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("k1":"again","k0":[1],"new":1,"k1":"last"})";
    const Json expected = Json::parse(text);
    const Json actual = parseJson(text);
    EXPECT_EQ(stringify(actual), stringify(expected)) << size;
    EXPECT_EQ(actual.size(), static_cast<std::size_t>(size) + 1) << size;
  }
}

TEST(JsonReader, DeepNestingIsReadWithoutExhaustingTheStack) {
  constexpr std::size_t depth = 200000;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  const Json value = parseJson(deep);
  ASSERT_TRUE(value.is_array());
  EXPECT_EQ(stringify(value), deep);
  EXPECT_TRUE(parseJson(std::string(depth, '[') + std::string(depth - 1, ']')).is_discarded());
}

// Small deterministic generator: the same damaged texts on every run.
struct Lcg {
  std::uint64_t state;
  std::uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// Texts without escapes are read by nlohmann's own parser and by ours alike:
// a record-like text damaged at random (bytes changed, dropped, doubled,
// cut) must be accepted or refused the same way and read as the same values
// of the same types.
TEST(JsonReader, AgreesWithTheStandardReaderOnDamagedTexts) {
  const std::string sample =
      R"({"version":5,"patientId":"patient-1","nodes":[{"id":"node-2","type":"genogram",)"
      R"("position":{"x":-12.5,"y":230},"data":{"metadata":{"identity":{"firstName":"Éloïse",)"
      R"("clinical":["a","b"],"isDeceased":false},"pinned":null,"timeline":[]}}}],)"
      R"("edges":[],"nextId":18446744073709551615,"big":-9223372036854775809,"e":1.5e-7})";
  const char alphabet[] = "{}[],:\"\\0123456789.eE+-tfnul a\x01\x7f\xC3\xA9\xF0\x9F\x98\x80\xFF";
  Lcg random{12345};
  int agreedAccepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = sample;
    const int edits = 1 + static_cast<int>(random.next() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random.next() % text.size();
      switch (random.next() % 4) {
        case 0: text[at] = alphabet[random.next() % (sizeof alphabet - 1)]; break;
        case 1: text.erase(at, 1); break;
        case 2: text.insert(at, 1, text[at]); break;
        default: text.resize(at); break;
      }
    }
    if (text.find("\\u") != std::string::npos) continue;
    const Json expected = Json::parse(text.begin(), text.end(), nullptr, false);
    const Json actual = parseJson(text);
    ASSERT_EQ(actual.is_discarded(), expected.is_discarded()) << text;
    if (expected.is_discarded()) continue;
    ++agreedAccepted;
    ASSERT_EQ(typeTags(actual), typeTags(expected)) << text;
    ASSERT_EQ(actual, expected) << text;
  }
  // The damage must leave enough texts readable for the values to be compared.
  EXPECT_GT(agreedAccepted, 200);
}

}  // namespace
}  // namespace zir
