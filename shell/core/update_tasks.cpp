/*
 * Runs each updater request on one worker thread at a time: `start` gives the worker a job that
 * returns an answer closure, and the worker posts that closure to the window's thread, where it
 * clears `busy_` and runs. `kept_` holds the update the last check found, and it is the only
 * update downloadAndInstall will install. An answer posted after destruction finds `*self_` null
 * and does nothing.
 */
#include "core/update_tasks.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace zir::shell {

namespace {

using nlohmann::json;

// A catalogue key, like every other failure the page shows.
constexpr const char* kBusy = "maj.err.occupe";

std::string describe(const AvailableUpdate& update) {
  return json{{"version", update.version},
              {"currentVersion", update.currentVersion},
              {"date", update.date},
              {"body", update.body},
              {"manifeste", update.manifest}}
      .dump();
}

}  // namespace

UpdateTasks::UpdateTasks(UpdaterConfig settings, std::string currentVersion, std::string executable,
                         Post post)
    : settings_(std::move(settings)),
      currentVersion_(std::move(currentVersion)),
      executable_(std::move(executable)),
      post_(std::move(post)),
      self_(std::make_shared<UpdateTasks*>(this)) {}

UpdateTasks::~UpdateTasks() {
  // Set before the join so that a transfer watching the flag can end early instead of making the
  // join wait for the whole download.
  cancel_ = true;
  *self_ = nullptr;
  if (worker_.joinable()) worker_.join();
}

bool UpdateTasks::start(std::function<std::function<void()>()> work) {
  if (busy_) return false;
  busy_ = true;
  // The previous task has answered, so its thread has ended or is ending.
  if (worker_.joinable()) worker_.join();
  // The thread copies `post` and `self_` instead of reading them through `this`, and its answer
  // checks `*self` before it touches the object.
  worker_ = std::thread([work = std::move(work), post = post_, self = self_] {
    std::function<void()> answer = work();
    post([answer = std::move(answer), self] {
      if (*self == nullptr) return;
      (*self)->busy_ = false;
      answer();
    });
  });
  return true;
}

void UpdateTasks::check(Done done) {
  // A new check forgets the update found before.
  if (!busy_) kept_.reset();
  const bool started = start([this, done] {
    try {
      auto update = checkForUpdate(settings_, currentVersion_, executable_, &cancel_);
      return std::function<void()>([this, done, update = std::move(update)] {
        // Runs on the window's thread; a check that finds nothing stores none, so an older find
        // can no longer be installed.
        kept_ = update;
        done(true, update ? describe(*update) : "null");
      });
    } catch (const std::exception& error) {
      return std::function<void()>(
          [done, message = std::string(error.what())] { done(false, message); });
    }
  });
  // Refused while a task runs: `kept_` was left as it was, and `done` is called at once on the
  // caller's thread.
  if (!started) done(false, kBusy);
}

void UpdateTasks::downloadAndInstall(const std::string& version, Done done) {
  if (busy_) {
    done(false, kBusy);
    return;
  }
  if (!kept_ || kept_->version != version) {
    done(false, "maj.err.aucuneMiseAJour");
    return;
  }
  // Copies the kept update, so the worker never reads `kept_`, which the window's thread may
  // change; `busy_` was tested above, so this start is never refused.
  start([this, done, update = *kept_] {
    try {
      zir::shell::downloadAndInstall(settings_, update, executable_, &cancel_);
      return std::function<void()>([this, done] {
        // A failed install keeps the update, so the same version can be tried again.
        kept_.reset();
        done(true, "null");
      });
    } catch (const std::exception& error) {
      return std::function<void()>(
          [done, message = std::string(error.what())] { done(false, message); });
    }
  });
}

void UpdateTasks::selfTest(int logFd, const std::function<void(int status)>& finished) {
  const bool started = start([this, logFd, finished] {
    const SelfTestOutcome outcome =
        runUpdateSelfTest(settings_, currentVersion_, executable_, &cancel_);
    writeSelfTestLog(logFd, outcome.line);
    return std::function<void()>([finished, status = outcome.status] { finished(status); });
  });
  if (!started) {
    writeSelfTestLog(logFd, std::string("erreur ") + kBusy + "\n");
    finished(1);
  }
}

}  // namespace zir::shell
