// Everything the window needs before it opens, built once at start-up.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/app_config.hpp"

namespace zir::shell {

struct AppContext {
  AppConfig config;
};

// Checks the configuration and that the front end's start page is embedded.
// Throws std::runtime_error with the reason when the context cannot be built.
AppContext buildAppContext(const std::function<bool(const std::string& resourcePath)>& isEmbedded);

// The stack the context is built on.
inline constexpr std::size_t kContextStackBytes = std::size_t{8} << 20;

// Runs `work` on a new thread with a stack of `stackBytes` and waits for it.
// Gives the failure's text when the thread cannot start or `work` throws.
std::optional<std::string> runOnThreadWithStack(std::size_t stackBytes,
                                                const std::function<void()>& work);

}  // namespace zir::shell
