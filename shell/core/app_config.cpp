/*
 * Supplies the product's fixed settings and checks that they can work. productConfig fills every
 * field from constants, and the updater's fields from build-time settings. checkConfig tests the
 * settings in order: identity, window, content policy, origin and resource prefix, data folder,
 * then updater. It throws std::runtime_error at the first rule broken.
 */
#include "core/app_config.hpp"

#include <stdexcept>

#include "core/minisign.hpp"
#include "core/update_build_settings.hpp"

namespace zir::shell {

AppConfig productConfig() {
  AppConfig config;
  config.productName = "Ziridarivo";
  config.version = "0.11.1";
  config.identifier = "com.velmarand.genogramme";
  config.description = "Ziridarivo clinique local — aucune donnée ne quitte l'appareil";
  // The fields are, in order, label, title, width, height, minimum width and minimum height. Here
  // 1280 by 800 sits against a 900 by 600 minimum, which checkConfig accepts.
  config.window = {"main", "Ziridarivo", 1280, 800, 900, 600};
  // 'wasm-unsafe-eval' lets the page compile the engine's WebAssembly module;
  // JavaScript eval stays refused.
  config.contentSecurityPolicy =
      "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'";
  config.scheme = "ziridarivo";
  config.host = "main";
  config.startPage = "index.html";
  // Starts with a slash and has none at the end, as checkConfig requires, because buildAppContext
  // and assetPathForUri append "/" and a path to it.
  config.resourcePrefix = "/com/velmarand/genogramme/app";
  config.dataFolderName = "ziridarivo";
  config.updater = {kUpdateEndpoint, kUpdatePublicKey, kUpdateCaFile};
  return config;
}

void checkConfig(const AppConfig& config) {
  auto fail = [](const std::string& why) { throw std::runtime_error(why); };
  if (config.identifier.empty() || config.productName.empty() || config.version.empty()) {
    fail("the application identity is incomplete");
  }
  const WindowConfig& w = config.window;
  if (w.label.empty() || w.minWidth <= 0 || w.minHeight <= 0 || w.width < w.minWidth ||
      w.height < w.minHeight) {
    fail("the window size of '" + w.label + "' is below its minimum or not positive");
  }
  if (config.contentSecurityPolicy.find("default-src") == std::string::npos) {
    fail("the content security policy has no default-src");
  }
  if (config.scheme.empty() || config.host.empty() || config.startPage.empty() ||
      config.resourcePrefix.empty() || config.resourcePrefix.front() != '/' ||
      config.resourcePrefix.back() == '/') {
    fail("the front end's origin or resource prefix is malformed");
  }
  if (config.dataFolderName.empty() || config.dataFolderName.find('/') != std::string::npos) {
    fail("the data folder name must be one plain name");
  }
  if (config.updater.endpoint.rfind("https://", 0) != 0 || config.updater.endpoint.size() <= 8) {
    fail("the update endpoint must be an https:// address");
  }
  if (!parseMinisignPublicKey(config.updater.publicKey)) {
    fail("the update public key is not the Base64 text of a minisign public-key file");
  }
}

}  // namespace zir::shell
