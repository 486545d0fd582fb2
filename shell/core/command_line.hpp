// The shell's own command-line options.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace zir::shell {

struct LaunchOptions {
  // Lets WebKit's WebDriver drive the window (end-to-end tests only).
  bool automation = false;
};

enum class InfoRequest { Help, Version };

struct UsageError {
  std::string message;
};

using CommandLine = std::variant<LaunchOptions, InfoRequest, UsageError>;

// `args` excludes the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "usage: ziridarivo [--automation]\n"
    "  --automation  allow WebKit's WebDriver to drive the window\n"
    "  --version     print the version\n";

}  // namespace zir::shell
