// What each platform backend provides; one backend is compiled per build
// (platform/gtk/ for Linux). A macOS or Windows port adds its own folder.
#pragma once

#include <string>

#include "core/app_context.hpp"
#include "core/command_line.hpp"

namespace zir::shell::platform {

// Whether a file of the built front end is embedded under `resourcePath`.
// Safe to call from any thread.
bool isEmbedded(const std::string& resourcePath);

// Registers the bridge, builds the application, opens the window and runs the
// event loop until the application quits. Gives the process's exit status.
int run(const AppContext& context, const LaunchOptions& options, const char* programName);

}  // namespace zir::shell::platform
