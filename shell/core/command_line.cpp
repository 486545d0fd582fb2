/*
 * Scans arguments in order: --automation sets a flag, while the first help, version or unknown
 * argument ends the scan and alone decides the result.
 */
#include "core/command_line.hpp"

namespace zir::shell {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  LaunchOptions options;
  for (const std::string& arg : args) {
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--help" || arg == "-h") {
      return InfoRequest::Help;
    } else if (arg == "--version") {
      return InfoRequest::Version;
    } else {
      return UsageError{"unknown argument: " + arg};
    }
  }
  return options;
}

}  // namespace zir::shell
