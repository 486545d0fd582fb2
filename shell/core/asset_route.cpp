/*
 * Maps requests on the application's origin to embedded resource paths and gives the answer's type
 * and headers. assetPathForUri strips the origin, query and fragment, then percent-decodes the
 * rest. It refuses any path with a segment that could climb out of the resource prefix. isOwnUri
 * decides which pages or blobs the window may show. Origin and extension comparisons ignore ASCII
 * case.
 */
#include "core/asset_route.hpp"

#include <array>
#include <cctype>

namespace zir::shell {

namespace {

// Bytes go through unsigned char before tolower, since a negative char value is undefined
// behaviour for it.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Gives none for a '%' without two hex digits after it. For example, "a%2Fb" decodes to "a/b", and
// '+' stays a plus.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the '%': "ab%4" has only one digit after it and is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> assetPathForUri(const AppConfig& config, std::string_view uri) {
  const std::string base = config.origin() + "/";
  if (!startsWithNoCase(uri, base)) return std::nullopt;
  std::string_view rest = uri.substr(base.size());
  // With neither '?' nor '#', find_first_of gives npos and substr keeps the whole rest.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::optional<std::string> path = percentDecode(rest);
  if (!path) return std::nullopt;
  if (path->empty()) *path = config.startPage;

  // Each segment must be a plain name: no empty, "." or ".." segment, no
  // backslash or NUL that another layer could read differently.
  std::size_t start = 0;
  // Decoding comes first, so "%2E%2E" is refused just like "..". For example, "js/app.js" gives
  // the segments "js" and "app.js" and maps to the prefix plus "/js/app.js". "js/" ends in an
  // empty segment and is refused, as is "a//b".
  while (true) {
    const std::size_t end = path->find('/', start);
    // On the last segment end is npos, and substr clamps the length to what is left.
    const std::string_view segment = std::string_view(*path).substr(start, end - start);
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return std::nullopt;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return config.resourcePrefix + "/" + *path;
}

bool isOwnUri(const AppConfig& config, std::string_view uri) {
  const std::string base = config.origin() + "/";
  // The blob form covers URLs the page created on its own origin, which begin with "blob:" and
  // then the origin.
  return startsWithNoCase(uri, base) || startsWithNoCase(uri, "blob:" + base);
}

std::string mimeTypeFor(std::string_view path) {
  struct Entry {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array<Entry, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
      {".map", "application/json"},
  }};
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The extension is taken only from a dot after the last slash, so "v1.2/readme" gets the default
  // type.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string_view extension = path.substr(dot);
    for (const Entry& entry : kTypes) {
      // A case-blind prefix of equal size is a case-blind equality. ".PNG" matches ".png", while
      // ".json" does not match ".js" and goes on to its own entry.
      if (startsWithNoCase(extension, entry.extension) &&
          extension.size() == entry.extension.size()) {
        return std::string(entry.type);
      }
    }
  }
  return "application/octet-stream";
}

HeaderList responseHeaders(const AppConfig& config, const std::string& mimeType) {
  return {
      {"Content-Type", mimeType},
      {"Content-Security-Policy", config.contentSecurityPolicy},
      {"X-Content-Type-Options", "nosniff"},
      // The files change only with the executable; a reload must not mix versions.
      {"Cache-Control", "no-cache"},
  };
}

}  // namespace zir::shell
