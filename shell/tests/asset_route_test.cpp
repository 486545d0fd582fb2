/*
 * Checks how custom-scheme URIs map onto embedded front-end files, and what each answer carries.
 * assetPathForUri accepts only the product's own scheme and host, in any letter case. It drops the
 * query and fragment and percent-decodes the path, and it refuses traversal, empty segments,
 * backslashes, NUL and broken escapes. isOwnUri, mimeTypeFor and responseHeaders are checked
 * against productConfig().
 */
#include "core/asset_route.hpp"

#include <gtest/gtest.h>

namespace zir::shell {
namespace {

TEST(AssetRoute, MapsOwnUrisOntoEmbeddedFilesOnly) {
  const AppConfig config = productConfig();
  const std::string prefix = config.resourcePrefix + "/";
  // Each case pairs a URI with the embedded path it must map to, or with nullopt when the URI must
  // be refused.
  const struct {
    std::string uri;
    std::optional<std::string> path;
  } cases[] = {
      {"ziridarivo://main/", prefix + "index.html"},
      {"ziridarivo://main/index.html?lang=fr#top", prefix + "index.html"},
      {"ZIRIDARIVO://MAIN/assets/index-1.js", prefix + "assets/index-1.js"},
      {"ziridarivo://main/assets/nom%20espac%C3%A9.png", prefix + "assets/nom espacé.png"},
      {"ziridarivo://main/../secret", std::nullopt},
      {"ziridarivo://main/assets/%2e%2e/%2e%2e/x", std::nullopt},
      {"ziridarivo://main/assets//x.js", std::nullopt},
      {"ziridarivo://main/a%5cb", std::nullopt},
      {"ziridarivo://main/a%00b", std::nullopt},
      {"ziridarivo://main/a%4", std::nullopt},
      {"ziridarivo://other/index.html", std::nullopt},
      {"ziridarivo://mainx/index.html", std::nullopt},
      {"https://main/index.html", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(assetPathForUri(config, c.uri), c.path) << c.uri;
}

TEST(AssetRoute, OwnUrisAreTheOriginsPagesAndBlobs) {
  const AppConfig config = productConfig();
  EXPECT_TRUE(isOwnUri(config, "ziridarivo://main/index.html"));
  EXPECT_TRUE(isOwnUri(config, "blob:ziridarivo://main/5b1c-44"));
  // The host must match exactly, so a longer host that begins with the same name is not the
  // origin; a blob made under another origin is refused too.
  EXPECT_FALSE(isOwnUri(config, "ziridarivo://main.evil/index.html"));
  EXPECT_FALSE(isOwnUri(config, "blob:https://example.org/5b1c"));
  EXPECT_FALSE(isOwnUri(config, "http://127.0.0.1/"));
}

TEST(AssetRoute, AnswersCarryTheTypeAndThePolicy) {
  // WebAssembly.instantiateStreaming refuses a module of any other type.
  EXPECT_EQ(mimeTypeFor("/app/assets/ziridarivo-engine-X.wasm"), "application/wasm");
  EXPECT_EQ(mimeTypeFor("/app/assets/index-X.js"), "text/javascript; charset=utf-8");
  // The extension is matched without regard to letter case.
  EXPECT_EQ(mimeTypeFor("/app/index.HTML"), "text/html; charset=utf-8");
  EXPECT_EQ(mimeTypeFor("/app/manifest.webmanifest"), "application/manifest+json");
  // The dot in the folder name gives no type: only the last path component is looked at, and a
  // file without an extension falls back to octet-stream.
  EXPECT_EQ(mimeTypeFor("/app.d/LICENSE"), "application/octet-stream");

  const AppConfig config = productConfig();
  const HeaderList headers = responseHeaders(config, "application/wasm");
  // Returns "(absent)" for a missing header, so a failure shows a readable value rather than an
  // empty string.
  auto value = [&](const std::string& name) {
    for (const auto& [key, text] : headers) {
      if (key == name) return text;
    }
    return std::string("(absent)");
  };
  EXPECT_EQ(value("Content-Type"), "application/wasm");
  // The policy comes from the configuration unchanged.
  EXPECT_EQ(value("Content-Security-Policy"), config.contentSecurityPolicy);
}

}  // namespace
}  // namespace zir::shell
