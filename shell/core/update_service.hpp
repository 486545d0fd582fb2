// What the bridge asks of the updater. Answers come back through their
// callback on the thread that runs the window.
#pragma once

#include <functional>
#include <string>

namespace zir::shell {

class UpdateService {
 public:
  // `ok` with the answer as JSON text, or not with the failure's message.
  using Done = std::function<void(bool ok, std::string text)>;

  virtual ~UpdateService() = default;
  // The update found (kept for installing) as {version, currentVersion,
  // date, body, manifeste}, or null.
  virtual void check(Done done) = 0;
  // Downloads, verifies and installs the kept update, which must be
  // `version`; answers null.
  virtual void downloadAndInstall(const std::string& version, Done done) = 0;
};

}  // namespace zir::shell
