/*
 * Parses versions of the form major.minor.patch with optional pre-release and build parts, and
 * orders two parsed versions by semantic-versioning precedence. Parsing strips the build part
 * first (checked, then dropped), then the pre-release identifiers, then checks the three numeric
 * core parts. Comparison takes major, minor and patch as numbers, then the pre-release identifiers
 * one by one.
 */
#include "core/semver.hpp"

#include <algorithm>
#include <charconv>

namespace zir::shell {

namespace {

bool isDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric part: digits, no leading zero unless it is "0", within range.
std::optional<unsigned long long> numericPart(std::string_view text) {
  // Refuses leading zeros such as "01"; from_chars then refuses values beyond unsigned long long.
  if (!isDigits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    // Empty parts are kept, so "1..2" splits into "1", "", "2" and the empty part later fails its
    // check.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool isIdentifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

}  // namespace

std::optional<SemanticVersion> parseSemanticVersion(std::string_view text) {
  // The first "+" starts the build part, so a dash inside it, as in 1.0.0+a-b, is never read as a
  // pre-release.
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    for (std::string_view build : split(text.substr(plus + 1), '.')) {
      if (!isIdentifier(build)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  SemanticVersion version;
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    for (std::string_view identifier : split(text.substr(dash + 1), '.')) {
      if (!isIdentifier(identifier)) return std::nullopt;
      // "1.0.0-01" is refused, while "1.0.0-0a" is accepted because it is not all digits.
      if (isDigits(identifier) && !numericPart(identifier)) return std::nullopt;
      version.preRelease.emplace_back(identifier);
    }
    text = text.substr(0, dash);
  }
  const std::vector<std::string_view> core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = numericPart(core[0]);
  const auto minor = numericPart(core[1]);
  const auto patch = numericPart(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compareSemanticVersions(const SemanticVersion& a, const SemanticVersion& b) {
  auto order = [](unsigned long long x, unsigned long long y) {
    return x < y ? -1 : x > y ? 1 : 0;
  };
  if (int c = order(a.major, b.major)) return c;
  if (int c = order(a.minor, b.minor)) return c;
  if (int c = order(a.patch, b.patch)) return c;
  // A release comes after every pre-release of the same version.
  if (a.preRelease.empty() != b.preRelease.empty()) return a.preRelease.empty() ? 1 : -1;
  for (std::size_t i = 0; i < std::min(a.preRelease.size(), b.preRelease.size()); ++i) {
    const std::string& x = a.preRelease[i];
    const std::string& y = b.preRelease[i];
    const bool xNumeric = isDigits(x);
    const bool yNumeric = isDigits(y);
    // Numeric identifiers compare as numbers and come before alphanumeric ones.
    if (xNumeric && yNumeric) {
      // Versions from parseSemanticVersion never hold a numeric identifier that numericPart
      // refuses.
      if (int c = order(*numericPart(x), *numericPart(y))) return c;
    } else if (xNumeric != yNumeric) {
      return xNumeric ? -1 : 1;
    } else if (int c = x.compare(y)) {
      return c < 0 ? -1 : 1;
    }
  }
  // When all shared identifiers are equal, the longer list is later: 1.0.0-alpha comes before
  // 1.0.0-alpha.1.
  return order(a.preRelease.size(), b.preRelease.size());
}

}  // namespace zir::shell
