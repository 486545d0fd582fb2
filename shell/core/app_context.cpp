/*
 * Builds the start-up context from the product settings, once checked. It then asks the caller's
 * isEmbedded whether the start page exists under the resource prefix, and throws
 * std::runtime_error when it does not.
 */
#include "core/app_context.hpp"

#include <stdexcept>

namespace zir::shell {

AppContext buildAppContext(const std::function<bool(const std::string&)>& isEmbedded) {
  AppContext context{productConfig()};
  checkConfig(context.config);
  const std::string start = context.config.resourcePrefix + "/" + context.config.startPage;
  if (!isEmbedded(start)) {
    throw std::runtime_error("the front end is not embedded in this executable (" + start +
                             " is missing)");
  }
  return context;
}

}  // namespace zir::shell
