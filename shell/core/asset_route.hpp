// How a request of the application's own origin maps onto an embedded file,
// and what the answer carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_config.hpp"

namespace zir::shell {

// The embedded resource path for a URI of the application's origin; none for
// another origin or a path that tries to leave the front end's folder.
std::optional<std::string> assetPathForUri(const AppConfig& config, std::string_view uri);

// True for a URI the window may show: a page of the application's origin, or
// a blob it created (exported pictures).
bool isOwnUri(const AppConfig& config, std::string_view uri);

std::string mimeTypeFor(std::string_view path);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Headers of a successful answer, the content security policy among them.
HeaderList responseHeaders(const AppConfig& config, const std::string& mimeType);

}  // namespace zir::shell
