// An update that cannot be checked or installed. The message is a catalogue
// key of the front end, optionally followed by one space and a detail
// ("maj.err.statut 503"), which the page translates.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zir::shell {

class UpdateError : public std::runtime_error {
 public:
  explicit UpdateError(std::string_view key, const std::string& detail = {})
      : std::runtime_error(detail.empty() ? std::string(key) : std::string(key) + " " + detail) {}
};

}  // namespace zir::shell
