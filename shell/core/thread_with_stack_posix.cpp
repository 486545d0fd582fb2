// POSIX threads: std::thread cannot choose its stack size.
#include <pthread.h>

#include <exception>
#include <system_error>

#include "core/app_context.hpp"

namespace zir::shell {

namespace {

// Shared between the caller and the new thread: the thread writes `failure`, and the caller reads
// it only after pthread_join, so no lock is needed.
struct Job {
  const std::function<void()>* work;
  std::optional<std::string> failure;
};

void* runJob(void* arg) {
  auto* job = static_cast<Job*>(arg);
  // Every exception is caught here, because one escaping a thread's start routine would end the
  // process.
  try {
    (*job->work)();
  } catch (const std::exception& error) {
    job->failure = error.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> runOnThreadWithStack(std::size_t stackBytes,
                                                const std::function<void()>& work) {
  Job job{&work, std::nullopt};
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return std::generic_category().message(rc);
  // If the system refuses the size (for example one below its minimum), pthread_create is skipped
  // and that error is reported instead.
  int rc = pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, runJob, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return "cannot start the thread: " + std::generic_category().message(rc);
  pthread_join(thread, nullptr);
  return job.failure;
}

}  // namespace zir::shell
