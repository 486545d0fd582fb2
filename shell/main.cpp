// Start-up: the application context is built first, on its own thread, and
// the window opens only once it is complete.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/app_context.hpp"
#include "core/command_line.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
  using namespace zir::shell;

  // Skips argv[0]; the result is tested below as a usage error, then an information request, and
  // last as the launch options.
  const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<UsageError>(&commandLine)) {
    std::cerr << "ziridarivo: " << error->message << '\n' << kUsage;
    return 2;
  }
  if (const auto* info = std::get_if<InfoRequest>(&commandLine)) {
    if (*info == InfoRequest::Version) {
      const AppConfig config = productConfig();
      std::cout << config.productName << ' ' << config.version << '\n';
    } else {
      std::cout << kUsage;
    }
    // Both information requests exit with 0 before any context is built.
    return 0;
  }

  std::optional<AppContext> context;
  // `context` is written by the thread and read only after runOnThreadWithStack has joined it; an
  // exception in buildAppContext comes back as `failure`.
  const auto failure = runOnThreadWithStack(
      kContextStackBytes, [&] { context = buildAppContext(platform::isEmbedded); });
  if (failure || !context) {
    std::cerr << "ziridarivo: building the application context failed: "
              << failure.value_or("no context") << '\n';
    // 101 marks a failed start-up, apart from the 2 given for a usage error.
    return 101;
  }
  return platform::run(*context, std::get<LaunchOptions>(commandLine), argv[0]);
}
