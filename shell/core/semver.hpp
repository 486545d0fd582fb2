// Versions in semantic-version order (major.minor.patch, an optional
// pre-release after '-', build metadata after '+' ignored for order).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zir::shell {

struct SemanticVersion {
  unsigned long long major = 0;
  unsigned long long minor = 0;
  unsigned long long patch = 0;
  // Dot-separated identifiers; empty for a release.
  std::vector<std::string> preRelease;
};

// None when `text` is not a semantic version (leading zeros, empty parts, a
// 'v' prefix, spaces...).
std::optional<SemanticVersion> parseSemanticVersion(std::string_view text);

// Negative, zero or positive as `a` comes before, with or after `b`.
int compareSemanticVersions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace zir::shell
