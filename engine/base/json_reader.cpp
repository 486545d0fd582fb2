#include "base/json_reader.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zir {
namespace {

// One pass over the text, building the values in place: record files of a
// few megabytes are read on every import and every automatic layout of the
// command-line tool, and a token-by-token reader with a separate tree
// builder spent most of its time copying. What is accepted, and the type
// each number is read as, are those of nlohmann's strict reader (which the
// rest of the engine was written against): non-negative integers unsigned,
// negative ones signed, the rest and integers beyond 64 bits doubles, a
// number too large for a double refused; a byte order mark skipped; a NUL
// byte where a token may start ends the text. Unlike it, lone surrogate
// escapes are accepted, as JSON.parse accepts them.
class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool read(Json& out) {
    if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
      if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB ||
          static_cast<unsigned char>(p_[2]) != 0xBF) {
        return false;
      }
      p_ += 3;
    }
    if (!value(out)) return false;
    skipSpace();
    return atEnd();
  }

 private:
  // A container still open. What the open containers hold so far sits on
  // two shared stacks, `values_` and `keys_`, from these marks on; it is
  // moved into the container once it closes, at its exact size (a member
  // list grown in place copies every member it holds, keys being const,
  // each time it grows). A few bytes per open container: a text nested
  // millions deep costs no more than its own values.
  struct Open {
    bool isObject;
    std::size_t valuesFrom;
    std::size_t keysFrom;
  };

  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool atEnd() const { return p_ == end_ || *p_ == '\0'; }

  bool consume(char c) {
    skipSpace();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // The value starting at the next token, into `out`. Containers are
  // filled iteratively, so any nesting depth is safe.
  bool value(Json& out) {
    for (;;) {
      skipSpace();
      if (atEnd()) return false;
      Json done;
      const char c = *p_;
      if (c == '{' || c == '[') {
        ++p_;
        const bool isObject = c == '{';
        skipSpace();
        if (p_ != end_ && *p_ == (isObject ? '}' : ']')) {
          ++p_;
          done = isObject ? Json(Json::value_t::object) : Json(Json::value_t::array);
        } else {
          open_.push_back({isObject, values_.size(), keys_.size()});
          if (isObject && !key()) return false;
          continue;
        }
      } else if (!scalar(done)) {
        return false;
      }
      // Hand the finished value to its container, closing every container
      // that ends here, until one goes on (or the outermost value is done).
      for (;;) {
        if (open_.empty()) {
          out = std::move(done);
          return true;
        }
        const Open top = open_.back();
        if (top.isObject) {
          add(top, std::move(done));
        } else {
          values_.push_back(std::move(done));
        }
        skipSpace();
        if (p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          if (top.isObject && !key()) return false;
          break;
        }
        if (*p_ != (top.isObject ? '}' : ']')) return false;
        ++p_;
        done = close(top);
        open_.pop_back();
      }
    }
  }

  // `"key" :`, the key pushed on `keys_`.
  bool key() {
    skipSpace();
    if (p_ == end_ || *p_ != '"') return false;
    ++p_;
    keys_.emplace_back();
    return string(keys_.back()) && consume(':');
  }

  // The value of the key on top of `keys_`. A repeated key keeps its first
  // place and takes the last value, as JSON.parse does.
  void add(const Open& object, Json&& value) {
    const std::string& key = keys_.back();
    // Past a few members, repeats are looked for once, when the object
    // closes: a member-by-member search would be quadratic (a message
    // catalogue is one object of a thousand members).
    if (keys_.size() - object.keysFrom > kSearchedMembers) {
      values_.push_back(std::move(value));
      return;
    }
    for (std::size_t i = object.keysFrom; i + 1 < keys_.size(); ++i) {
      if (keys_[i] == key) {
        values_[object.valuesFrom + (i - object.keysFrom)] = std::move(value);
        keys_.pop_back();
        return;
      }
    }
    values_.push_back(std::move(value));
  }

  // The value of a container that has just closed, its content taken off
  // the stacks.
  Json close(const Open& open) {
    const std::size_t count = values_.size() - open.valuesFrom;
    const auto from = static_cast<std::ptrdiff_t>(open.valuesFrom);
    if (open.isObject) {
      Json value(Json::value_t::object);
      auto& members = value.get_ref<Json::object_t&>();
      members.reserve(count);
      if (count > kSearchedMembers) {
        // First place, last value, for the keys `add` did not search.
        std::unordered_map<std::string_view, std::size_t> placed;
        placed.reserve(count);
        std::vector<std::size_t> lastOf(count);
        std::vector<std::size_t> firsts;
        for (std::size_t i = 0; i < count; ++i) {
          const auto [at, added] = placed.emplace(keys_[open.keysFrom + i], firsts.size());
          if (added) firsts.push_back(i);
          lastOf[at->second] = i;
        }
        for (std::size_t k = 0; k < firsts.size(); ++k) {
          members.emplace_back(std::move(keys_[open.keysFrom + firsts[k]]),
                               std::move(values_[open.valuesFrom + lastOf[k]]));
        }
      } else {
        for (std::size_t i = 0; i < count; ++i) {
          members.emplace_back(std::move(keys_[open.keysFrom + i]),
                               std::move(values_[open.valuesFrom + i]));
        }
      }
      keys_.resize(open.keysFrom);
      values_.erase(values_.begin() + from, values_.end());
      return value;
    }
    Json value(Json::value_t::array);
    auto& items = value.get_ref<Json::array_t&>();
    items.reserve(count);
    std::move(values_.begin() + from, values_.end(), std::back_inserter(items));
    values_.erase(values_.begin() + from, values_.end());
    return value;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  bool scalar(Json& out) {
    switch (*p_) {
      case '"': {
        ++p_;
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't': out = true; return literal("true");
      case 'f': out = false; return literal("false");
      case 'n': out = nullptr; return literal("null");
      default: return number(out);
    }
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !isDigit(*p_)) return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    const char* integerEnd = p_;
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !isDigit(*p_)) return false;
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !isDigit(*p_)) return false;
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    const std::size_t digits = static_cast<std::size_t>(integerEnd - start) - (negative ? 1 : 0);
    if (whole) {
      // 19 digits always fit an unsigned 64-bit integer, 18 a signed one.
      if (digits <= (negative ? 18U : 19U)) {
        std::uint64_t magnitude = 0;
        for (const char* d = negative ? start + 1 : start; d != integerEnd; ++d) {
          magnitude = magnitude * 10 + static_cast<std::uint64_t>(*d - '0');
        }
        if (negative) {
          out = -static_cast<std::int64_t>(magnitude);
        } else {
          out = magnitude;
        }
        return true;
      }
      const std::string token(start, p_);
      errno = 0;
      if (negative) {
        const long long value = std::strtoll(token.c_str(), nullptr, 10);
        if (errno == 0) {
          out = static_cast<std::int64_t>(value);
          return true;
        }
      } else {
        const unsigned long long value = std::strtoull(token.c_str(), nullptr, 10);
        if (errno == 0) {
          out = static_cast<std::uint64_t>(value);
          return true;
        }
      }
    }
    const std::string token(start, p_);
    const double value = std::strtod(token.c_str(), nullptr);
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The code unit of `\uXXXX` at p_ (after the backslash and the u), or -1.
  int hexUnit() {
    if (end_ - p_ < 4) return -1;
    int unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = hexDigit(p_[k]);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    p_ += 4;
    return unit;
  }

  static void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
      out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      // A lone surrogate lands here too, in its three-byte form.
      out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }

  // Length of the well-formed UTF-8 character at p_ (RFC 3629: no overlong
  // forms, no surrogates, nothing above U+10FFFF), or 0.
  std::size_t utf8Length() const {
    const auto byte = [&](std::ptrdiff_t k) { return static_cast<unsigned char>(p_[k]); };
    const auto inRange = [&](std::ptrdiff_t k, unsigned lo, unsigned hi) {
      return p_ + k < end_ && byte(k) >= lo && byte(k) <= hi;
    };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return inRange(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
      const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
      return inRange(1, lo, hi) && inRange(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
      const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
      return inRange(1, lo, hi) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
  }

  // The rest of a string literal after its opening quote.
  bool string(std::string& out) {
    for (;;) {
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t length = utf8Length();
        if (length == 0) return false;
        out.append(p_, length);
        p_ += length;
        continue;
      }
      ++p_;  // the backslash
      if (p_ == end_) return false;
      const char escape = *p_++;
      switch (escape) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          const int unit = hexUnit();
          if (unit < 0) return false;
          std::uint32_t codePoint = static_cast<std::uint32_t>(unit);
          if (unit >= 0xD800 && unit <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
            const char* back = p_;
            p_ += 2;
            const int low = hexUnit();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              codePoint = 0x10000 + ((codePoint - 0xD800) << 10) +
                          (static_cast<std::uint32_t>(low) - 0xDC00);
            } else {
              // Not a pair: the next escape is read on its own.
              p_ = back;
            }
          }
          appendUtf8(out, codePoint);
          break;
        }
        default: return false;
      }
    }
  }

  const char* p_;
  const char* end_;
  // Members of one object searched for a repeated key as they come.
  static constexpr std::size_t kSearchedMembers = 16;

  std::vector<Open> open_;
  std::vector<Json> values_;
  std::vector<std::string> keys_;
};

}  // namespace

Json parseJson(std::string_view text) {
  Json out;
  if (!Reader(text).read(out)) return Json(Json::value_t::discarded);
  return out;
}

}  // namespace zir
