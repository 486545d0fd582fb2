// The product's fixed settings: identity, window, content policy, the
// origin the front end is served from and the updater's settings.
#pragma once

#include <string>

namespace zir::shell {

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
};

// Compiled in from the build settings ZIR_UPDATE_*; nothing at run time
// changes them.
struct UpdaterConfig {
  // The manifest's address; HTTPS only.
  std::string endpoint;
  // The Base64 text of the minisign public-key file that signs packages.
  std::string publicKey;
  // Certificates trusted for the endpoint instead of the system's; empty:
  // the system's store.
  std::string caFile;
};

struct AppConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::string description;
  WindowConfig window;
  std::string contentSecurityPolicy;
  // The front end is served from `<scheme>://<host>/`.
  std::string scheme;
  std::string host;
  std::string startPage;
  // Where the built front end sits among the embedded resources.
  std::string resourcePrefix;
  // Folder name under the user's data and cache homes (web storage lives there).
  std::string dataFolderName;
  UpdaterConfig updater;

  std::string origin() const { return scheme + "://" + host; }
  std::string startUrl() const { return origin() + "/" + startPage; }
};

AppConfig productConfig();

// Throws std::runtime_error naming the first setting that cannot work.
void checkConfig(const AppConfig& config);

}  // namespace zir::shell
