#include "base/ecma_json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <version>

namespace zir {
namespace {

struct DecimalDigits {
  std::string digits;  // no leading or trailing zeros
  int exponent = 0;    // value = 0.digits × 10^exponent (ECMAScript's n)
};

// Most numbers written are short decimals (drawing coordinates, sizes). When
// value is m / 10^k, both exact, for an integer m of at most 15 significant
// digits, that decimal reads back as value (the division rounds correctly,
// as strtod does), and it is the only decimal of at most 15 significant
// digits that does, so it is the shortest.
std::optional<DecimalDigits> shortDecimal(double value) {
  constexpr double kFifteenDigits = 1e15;
  double scale = 1;
  for (int k = 0; k <= 8; ++k, scale *= 10) {
    const double m = std::nearbyint(value * scale);
    if (m >= kFifteenDigits) return std::nullopt;
    if (m == 0 || m / scale != value) continue;
    DecimalDigits out;
    out.digits = std::to_string(static_cast<std::int64_t>(m));
    out.exponent = static_cast<int>(out.digits.size()) - k;
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
  }
  return std::nullopt;
}

#if !defined(__cpp_lib_to_chars)
// `digits` (significant digits, at least one) and a decimal exponent as
// "d.ddde±x" text, for strtod.
std::string scientific(const std::string& digits, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) text.append(".").append(digits, 1);
  return text.append("e").append(std::to_string(exponent));
}
#endif

// The shortest digit string that reads back as `value` (value > 0, finite).
// Without a floating-point std::to_chars (the WebAssembly build's C++
// library), printf rounds correctly on both C libraries in use, so the nearest k-digit
// decimal is tried for k = 1..17 and the first that round-trips is kept.
// Just above a power of two the doubles are twice as far apart as just below
// it, so there the nearest k-digit decimal may fall outside the round-trip
// range on the narrow side while the next one up is inside it: that one is
// tried too.
DecimalDigits shortestDigits(double value) {
  if (auto shortened = shortDecimal(value)) return *shortened;
#if defined(__cpp_lib_to_chars)
  // Where the C++ library converts doubles itself (the native build), its
  // shortest form is ECMAScript's: fewest digits that read back as the value,
  // the closest of those, ties to even. It costs a fraction of the up to 17
  // printf and strtod rounds below, which laid-out coordinates (full-precision
  // fractions, written twice: checksum and file) would otherwise pay each.
  char buffer[32];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  DecimalDigits out;
  const char* p = buffer;
  for (; p != written.ptr && *p != 'e'; ++p) {
    if (*p != '.') out.digits.push_back(*p);
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent);
  out.exponent = exponent + 1;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
#else
  int binaryExponent = 0;
  const bool unevenGaps =
      std::frexp(value, &binaryExponent) == 0.5 && value > std::numeric_limits<double>::min();
  std::string digits;
  int exponent = 0;
  for (int precision = 0; precision <= 16; ++precision) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    digits.clear();
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
      if (*p >= '0' && *p <= '9') digits.push_back(*p);
    }
    exponent = std::atoi(p + 1);
    if (std::strtod(buffer, nullptr) == value) break;
    if (unevenGaps && precision < 16) {
      std::string up = digits;
      int upExponent = exponent;
      std::size_t i = up.size();
      while (i > 0 && up[i - 1] == '9') up[--i] = '0';
      if (i == 0) {
        up.insert(up.begin(), '1');
        up.pop_back();
        ++upExponent;
      } else {
        ++up[i - 1];
      }
      if (std::strtod(scientific(up, upExponent).c_str(), nullptr) == value) {
        digits = up;
        exponent = upExponent;
        break;
      }
    }
  }
  DecimalDigits out;
  out.digits = digits;
  out.exponent = exponent + 1;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
#endif
}

// A lone surrogate read from a JSON text (see parseJson) is held in its
// three-byte form, ED A0..BF 80..BF, which no valid UTF-8 text contains.
bool loneSurrogateAt(std::string_view text, std::size_t i) {
  return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xED &&
         static_cast<unsigned char>(text[i + 1]) >= 0xA0 &&
         (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80;
}

void appendHexUnit(std::string& out, unsigned unit) {
  static const char* hex = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(unit >> shift) & 15]);
}

bool plainByte(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c != 0xED; }

void appendEscaped(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Runs that need no escape are copied whole: most texts are one run.
    std::size_t run = i;
    while (run < text.size() && plainByte(static_cast<unsigned char>(text[run]))) ++run;
    if (run > i) {
      out.append(text.data() + i, run - i);
      i = run;
      if (i == text.size()) break;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          appendHexUnit(out, c);
        } else if (c == 0xED && loneSurrogateAt(text, i)) {
          // JSON.stringify writes a lone surrogate as an escape.
          appendHexUnit(out, 0xD000u | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu));
          i += 2;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void appendNumber(std::string& out, const Json& value) {
  // Integers beyond 2^53 are doubles in JavaScript and print rounded.
  // is_number_integer() is also true for unsigned values, so test those first.
  constexpr std::int64_t exactLimit = std::int64_t{1} << 53;
  if (value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    if (u <= std::uint64_t(exactLimit)) {
      out += std::to_string(u);
    } else {
      out += formatNumber(static_cast<double>(u));
    }
  } else if (value.is_number_integer()) {
    const std::int64_t i = value.get<std::int64_t>();
    if (-exactLimit <= i && i <= exactLimit) {
      out += std::to_string(i);
    } else {
      out += formatNumber(static_cast<double>(i));
    }
  } else {
    const double d = value.get<double>();
    out += std::isfinite(d) ? formatNumber(d) : "null";
  }
}

bool arrayIndex(std::string_view key, std::uint32_t& number) {
  if (key.empty() || key.size() > 10) return false;
  if (key[0] == '0' && key.size() > 1) return false;
  std::uint64_t value = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 4294967294u) return false;
  number = static_cast<std::uint32_t>(value);
  return true;
}

void newline(std::string& out, int indent, std::size_t depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(indent) * depth, ' ');
}

bool isContainer(const Json& value) { return value.is_array() || value.is_object(); }

// Scalars, and containers that are empty.
void appendLeaf(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: appendNumber(out, value); return;
    case Json::value_t::string: appendEscaped(out, value.get_ref<const std::string&>()); return;
    case Json::value_t::array: out += "[]"; return;
    case Json::value_t::object: out += "{}"; return;
    default: out += "null"; return;  // null, discarded, binary
  }
}

// Positions of an object's members in JavaScript's order, leaving out the
// omitted keys, appended to `order`. Returns false (and appends nothing) when
// the stored order is already that order and nothing is omitted.
bool appendJsOrder(const Json::object_t& object, std::initializer_list<std::string_view> omitted,
                   std::vector<std::size_t>& order) {
  bool needed = omitted.size() > 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> indices;
  std::size_t position = 0;
  bool seenOther = false;
  for (const auto& member : object) {
    std::uint32_t number = 0;
    if (arrayIndex(member.first, number)) {
      if (seenOther || (!indices.empty() && indices.back().first > number)) needed = true;
      indices.emplace_back(number, position);
    } else {
      seenOther = true;
    }
    ++position;
  }
  if (!needed) return false;
  std::sort(indices.begin(), indices.end());
  const auto keep = [&](std::size_t at) {
    const std::string& key = (object.begin() + static_cast<std::ptrdiff_t>(at))->first;
    return std::find(omitted.begin(), omitted.end(), key) == omitted.end();
  };
  for (const auto& index : indices) {
    if (keep(index.second)) order.push_back(index.second);
  }
  position = 0;
  for (const auto& member : object) {
    if (!isArrayIndexKey(member.first) && keep(position)) order.push_back(position);
    ++position;
  }
  return true;
}

// An explicit stack stands in for recursion: record files come from outside,
// and a deeply nested one must not exhaust the call stack (in WebAssembly an
// overflow corrupts memory rather than failing cleanly).
void appendValue(std::string& out, const Json& root, int indent,
                 std::initializer_list<std::string_view> omittedAtTop) {
  struct Frame {
    const Json* container;
    std::size_t next = 0;    // members written so far
    std::size_t count = 0;   // members to write
    bool reordered = false;  // members listed in `order` from orderStart
    std::size_t orderStart = 0;
  };
  std::vector<Frame> stack;
  std::vector<std::size_t> order;

  const auto open = [&](const Json& container, std::initializer_list<std::string_view> omitted) {
    Frame frame;
    frame.container = &container;
    frame.orderStart = order.size();
    if (container.is_object()) {
      const auto& object = container.get_ref<const Json::object_t&>();
      frame.reordered = appendJsOrder(object, omitted, order);
      frame.count = frame.reordered ? order.size() - frame.orderStart : object.size();
    } else {
      frame.count = container.size();
    }
    if (frame.count == 0) {
      order.resize(frame.orderStart);
      out += container.is_object() ? "{}" : "[]";
      return;
    }
    out.push_back(container.is_object() ? '{' : '[');
    stack.push_back(frame);
  };

  if (!isContainer(root)) {
    appendLeaf(out, root);
    return;
  }
  open(root, omittedAtTop);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const bool isObject = frame.container->is_object();
    if (frame.next == frame.count) {
      if (indent > 0) newline(out, indent, stack.size() - 1);
      out.push_back(isObject ? '}' : ']');
      order.resize(frame.orderStart);
      stack.pop_back();
      continue;
    }
    if (frame.next > 0) out.push_back(',');
    if (indent > 0) newline(out, indent, stack.size());
    const Json* child = nullptr;
    if (isObject) {
      const auto& object = frame.container->get_ref<const Json::object_t&>();
      const std::size_t at = frame.reordered ? order[frame.orderStart + frame.next] : frame.next;
      const auto& member = *(object.begin() + static_cast<std::ptrdiff_t>(at));
      appendEscaped(out, member.first);
      out += indent > 0 ? ": " : ":";
      child = &member.second;
    } else {
      child = &(*frame.container)[frame.next];
    }
    ++frame.next;  // before open(), which may reallocate the stack
    if (isContainer(*child)) {
      open(*child, {});
    } else {
      appendLeaf(out, *child);
    }
  }
}

}  // namespace

std::string formatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (value == 0) return "0";
  std::string out;
  if (value < 0) {
    out.push_back('-');
    value = -value;
  }
  if (std::isinf(value)) return out.append("Infinity");

  // Built with append rather than operator+: GCC 12 reports a false
  // -Wrestrict overlap on chained string concatenation at -O2.
  const DecimalDigits d = shortestDigits(value);
  const int k = static_cast<int>(d.digits.size());
  const int n = d.exponent;
  if (k <= n && n <= 21) {
    out.append(d.digits).append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(d.digits, 0, static_cast<std::size_t>(n)).push_back('.');
    out.append(d.digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out.append("0.").append(static_cast<std::size_t>(-n), '0').append(d.digits);
  } else {
    out.push_back(d.digits[0]);
    if (k > 1) out.append(".").append(d.digits, 1);
    out.append(n - 1 >= 0 ? "e+" : "e-").append(std::to_string(std::abs(n - 1)));
  }
  return out;
}

std::string stringify(const Json& value, int indent) { return stringifyWithout(value, {}, indent); }

std::string stringifyWithout(const Json& value, std::initializer_list<std::string_view> omittedKeys,
                             int indent) {
  std::string out;
  // JSON.stringify uses at most ten spaces per level.
  appendValue(out, value, std::min(indent, 10), omittedKeys);
  return out;
}

bool isArrayIndexKey(std::string_view key) {
  std::uint32_t number = 0;
  return arrayIndex(key, number);
}

std::vector<const Json::object_t::value_type*> membersInJsOrder(const Json& object) {
  std::vector<const Json::object_t::value_type*> out;
  if (!object.is_object()) return out;
  const auto& members = object.get_ref<const Json::object_t&>();
  std::vector<std::size_t> order;
  if (appendJsOrder(members, {}, order)) {
    for (const std::size_t at : order)
      out.push_back(&*(members.begin() + static_cast<std::ptrdiff_t>(at)));
  } else {
    for (const auto& member : members) out.push_back(&member);
  }
  return out;
}

std::string jsString(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
      std::string out;
      appendNumber(out, value);
      return out == "null" ? formatNumber(value.get<double>()) : out;
    }
    case Json::value_t::array: {
      std::string out;
      bool first = true;
      for (const auto& item : value) {
        if (!first) out.push_back(',');
        first = false;
        if (!item.is_null()) out += jsString(item);
      }
      return out;
    }
    default: return "[object Object]";
  }
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;      // four-byte sequences are surrogate pairs
  }
  return units;
}

std::string utf16Prefix(std::string_view utf8, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::size_t width = bytes == 4 ? 2 : 1;
    if (used + width > units) break;
    used += width;
    i += bytes;
  }
  return std::string(utf8.substr(0, i));
}

}  // namespace zir
