// The updater: checks the update manifest, downloads the package for this
// target, verifies its minisign signature and replaces the running
// executable in place. Every function here blocks; the window runs them on
// a background thread (update_tasks.hpp). Failures throw UpdateError.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_config.hpp"
#include "core/update_error.hpp"

namespace zir::shell {

// The manifest's entry under `platforms` for this build.
inline constexpr std::string_view kUpdateTarget = "linux-x86_64";
inline constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxPackageBytes = std::size_t{512} << 20;

struct AvailableUpdate {
  std::string version;
  std::string currentVersion;
  // The manifest's `pub_date` and `notes`.
  std::string date;
  std::string body;
  nlohmann::json manifest;
  // This target's package and its signature file's text.
  std::string url;
  std::string signature;
};

// The update a manifest offers to `currentVersion`: none when its version is
// not higher. Throws `maj.err.manifeste` for a manifest that cannot be read
// and `maj.err.cible` when it has nothing for this target.
std::optional<AvailableUpdate> readManifest(std::string_view text,
                                            const std::string& currentVersion);

// The running executable's path, read once at start-up (after an update is
// installed the link names a deleted file).
std::string runningExecutable();

// Whether this user may replace `executable` (its folder and the file are
// writable); a copy installed by the system's package manager is not.
bool canReplace(const std::string& executable);

// A new file next to `target`, in the same folder so that the rename that
// puts it in place is atomic. Removed when destroyed, unless committed.
class ReplacementFile {
 public:
  // Throws `maj.err.installation` when the file cannot be created.
  explicit ReplacementFile(std::string target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Appends bytes; false with errno set when they cannot be written.
  bool append(const char* bytes, std::size_t size);
  // Executable by everyone, flushed to disk, renamed over the target, and the
  // folder flushed. Throws `maj.err.installation`; the target is then intact.
  void commit();

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

// Fetches and reads the manifest. Throws `maj.err.nonInscriptible <version>`
// when an update exists but `executable` cannot be replaced by this user.
std::optional<AvailableUpdate> checkForUpdate(const UpdaterConfig& settings,
                                              const std::string& currentVersion,
                                              const std::string& executable,
                                              const std::atomic<bool>* cancel = nullptr);

// Downloads `update`'s package next to `executable`, verifies its signature
// and trusted version, then puts it in place of `executable`. A failure
// leaves `executable` untouched and no file behind.
void downloadAndInstall(const UpdaterConfig& settings, const AvailableUpdate& update,
                        const std::string& executable, const std::atomic<bool>* cancel = nullptr);

// Checks the signed version (the trusted comment "version=X.Y.Z", optionally
// followed by a tab and more fields) against the manifest's and the running
// one. Throws `maj.err.version`.
void checkSignedVersion(const std::string& trustedComment, const std::string& manifestVersion,
                        const std::string& currentVersion);

// The start-up self-test: the line it writes to its log and the exit status.
struct SelfTestOutcome {
  std::string line;
  int status = 0;
};
SelfTestOutcome runUpdateSelfTest(const UpdaterConfig& settings, const std::string& currentVersion,
                                  const std::string& executable,
                                  const std::atomic<bool>* cancel = nullptr);

// Creates or empties the self-test's log (0666 before the umask); -1 when it
// cannot be opened.
int openSelfTestLog(const std::string& path);
// Writes `line` whole to `fd` and closes it; a failure is ignored.
void writeSelfTestLog(int fd, const std::string& line);

}  // namespace zir::shell
