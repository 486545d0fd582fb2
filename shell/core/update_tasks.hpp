// The updater's work on a background thread, one task at a time, so that
// the window stays responsive; every answer is handed back to the window's
// thread through `post`.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/app_config.hpp"
#include "core/update_service.hpp"
#include "core/updater.hpp"

namespace zir::shell {

class UpdateTasks final : public UpdateService {
 public:
  // Runs a task on the window's thread; callable from any thread.
  using Post = std::function<void(std::function<void()> task)>;

  UpdateTasks(UpdaterConfig settings, std::string currentVersion, std::string executable,
              Post post);
  UpdateTasks(const UpdateTasks&) = delete;
  UpdateTasks& operator=(const UpdateTasks&) = delete;
  // Cancels a running transfer and waits for its thread; a download cut
  // this way leaves no file behind.
  ~UpdateTasks() override;

  void check(Done done) override;
  void downloadAndInstall(const std::string& version, Done done) override;
  // The start-up self-test; `finished` gets the exit status once its line is
  // written to `logFd` (which it closes).
  void selfTest(int logFd, const std::function<void(int status)>& finished);

 private:
  // Starts `work` unless a task runs; false when refused.
  bool start(std::function<std::function<void()>()> work);

  UpdaterConfig settings_;
  std::string currentVersion_;
  std::string executable_;
  Post post_;
  // Touched on the window's thread only.
  bool busy_ = false;
  std::optional<AvailableUpdate> kept_;
  std::atomic<bool> cancel_{false};
  // Cleared when this object goes, so that a late answer is dropped.
  std::shared_ptr<UpdateTasks*> self_;
  std::thread worker_;
};

}  // namespace zir::shell
