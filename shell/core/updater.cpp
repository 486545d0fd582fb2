/*
 * Checks for and installs an update of the running executable. checkForUpdate fetches the manifest
 * over HTTPS, and readManifest turns it into an AvailableUpdate when its version is higher than
 * the running one. downloadAndInstall then checks the signature's key, streams the package into a
 * hidden ReplacementFile beside the executable, verifies the signature and the signed version, and
 * only then renames the file over the executable. Each failure throws UpdateError with a catalogue
 * key, and an uncommitted ReplacementFile is removed by its destructor.
 */
#include "core/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/https_fetch.hpp"
#include "core/minisign.hpp"
#include "core/semver.hpp"

namespace zir::shell {

namespace {

using nlohmann::json;

// "/opt/z/app" gives "/opt/z"; a bare "app" has an empty parent and gives ".", so the folder can
// still be opened and tested.
std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string systemText(int error) { return std::strerror(error); }

// The manifest's member `name` as a text; `maj.err.manifeste` when it is
// missing or not a text.
std::string textMember(const json& object, const char* name) {
  // The member's name becomes the detail, as in "maj.err.manifeste notes".
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) throw UpdateError("maj.err.manifeste", name);
  return found->get<std::string>();
}

bool isSuccess(long status) { return status >= 200 && status <= 299; }

// Flushes the folder so that the rename itself survives a power cut.
int syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

}  // namespace

std::optional<AvailableUpdate> readManifest(std::string_view text,
                                            const std::string& currentVersion) {
  // Parsed without exceptions: text that is not JSON gives a discarded value, which is not an
  // object and so throws maj.err.manifeste.
  const json manifest = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!manifest.is_object()) throw UpdateError("maj.err.manifeste");
  AvailableUpdate update;
  update.version = textMember(manifest, "version");
  update.body = textMember(manifest, "notes");
  update.date = textMember(manifest, "pub_date");
  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object())
    throw UpdateError("maj.err.manifeste", "platforms");
  const auto published = parseSemanticVersion(update.version);
  if (!published) throw UpdateError("maj.err.manifeste", "version");
  const auto running = parseSemanticVersion(currentVersion);
  if (!running) throw UpdateError("maj.err.version", currentVersion);
  // The common members and `platforms` are checked before this line, so a malformed manifest fails
  // even when it offers nothing new; this target's entry is read only for a higher version.
  // Example: published 1.2.0 against running 1.2.0 compares 0 and gives none.
  if (compareSemanticVersions(*published, *running) <= 0) return std::nullopt;

  const auto entry = platforms->find(std::string(kUpdateTarget));
  if (entry == platforms->end()) throw UpdateError("maj.err.cible", std::string(kUpdateTarget));
  if (!entry->is_object()) throw UpdateError("maj.err.manifeste", std::string(kUpdateTarget));
  update.url = textMember(*entry, "url");
  update.signature = textMember(*entry, "signature");
  update.currentVersion = currentVersion;
  update.manifest = manifest;
  return update;
}

std::string runningExecutable() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

bool canReplace(const std::string& executable) {
  // Both the folder (for the temporary file and the rename) and the file itself must pass access
  // with W_OK; an empty path fails at once.
  return !executable.empty() && ::access(folderOf(executable).c_str(), W_OK) == 0 &&
         ::access(executable.c_str(), W_OK) == 0;
}

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
  // Hidden, and named after the file it replaces.
  std::string name = ".";
  name += std::filesystem::path(target_).filename().string();
  name += ".maj-XXXXXX";
  // For target "/opt/z/app" the pattern is "/opt/z/.app.maj-XXXXXX"; mkostemp replaces the Xs in
  // place, so `path_` is taken from `pattern` only after it succeeds.
  std::string pattern = (std::filesystem::path(folderOf(target_)) / name).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw UpdateError("maj.err.installation", systemText(errno));
  path_ = std::move(pattern);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  // After the rename `path_` no longer names the package, so only an uncommitted file is unlinked;
  // this removes the partial download after any throw in downloadAndInstall.
  if (!committed_) ::unlink(path_.c_str());
}

bool ReplacementFile::append(const char* bytes, std::size_t size) {
  // Loops over partial writes and retries a write interrupted by a signal; any other error returns
  // false, with errno left as write set it.
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void ReplacementFile::commit() {
  // Mode and fsync come before the rename, so the name never points to content not yet on disk; if
  // any step throws, the destructor removes the file and the target is untouched.
  if (::fchmod(fd_, 0755) != 0 || ::fsync(fd_) != 0)
    throw UpdateError("maj.err.installation", systemText(errno));
  if (::rename(path_.c_str(), target_.c_str()) != 0)
    throw UpdateError("maj.err.installation", systemText(errno));
  committed_ = true;
  // The new executable is in place; a folder that cannot be flushed only
  // delays its durability.
  syncFolder(folderOf(target_));
}

void checkSignedVersion(const std::string& trustedComment, const std::string& manifestVersion,
                        const std::string& currentVersion) {
  constexpr std::string_view kPrefix = "version=";
  std::string_view comment = trustedComment;
  // A comment shorter than the prefix gives a shorter view and fails too. Example:
  // "version=1.3.0\tfile:app" leaves "1.3.0"; with no tab, find gives npos and the whole rest is
  // taken.
  if (comment.substr(0, kPrefix.size()) != kPrefix) throw UpdateError("maj.err.version");
  comment.remove_prefix(kPrefix.size());
  const std::string_view signedVersion = comment.substr(0, comment.find('\t'));
  if (signedVersion != manifestVersion)
    throw UpdateError("maj.err.version", std::string(signedVersion));
  const auto signedOrder = parseSemanticVersion(signedVersion);
  const auto running = parseSemanticVersion(currentVersion);
  // The signed version must also be strictly higher than the running one, so a signed package of
  // the running version or an older one is refused.
  if (!signedOrder || !running || compareSemanticVersions(*signedOrder, *running) <= 0)
    throw UpdateError("maj.err.version", std::string(signedVersion));
}

std::optional<AvailableUpdate> checkForUpdate(const UpdaterConfig& settings,
                                              const std::string& currentVersion,
                                              const std::string& executable,
                                              const std::atomic<bool>* cancel) {
  std::string body;
  const long status = fetchHttps(
      settings.endpoint, {settings.caFile, kMaxManifestBytes, "maj.err.manifeste", true, cancel},
      [&](const char* bytes, std::size_t size) {
        body.append(bytes, size);
        return true;
      });
  if (status == 204) return std::nullopt;
  if (!isSuccess(status)) throw UpdateError("maj.err.statut", std::to_string(status));
  auto update = readManifest(body, currentVersion);
  if (update && !canReplace(executable))
    throw UpdateError("maj.err.nonInscriptible", update->version);
  return update;
}

void downloadAndInstall(const UpdaterConfig& settings, const AvailableUpdate& update,
                        const std::string& executable, const std::atomic<bool>* cancel) {
  const auto key = parseMinisignPublicKey(settings.publicKey);
  const auto signature = parseMinisignSignature(update.signature);
  // A signature by another key is refused before anything is downloaded.
  if (!key || !signature || signature->keyId != key->keyId) throw UpdateError("maj.err.signature");
  if (!canReplace(executable)) throw UpdateError("maj.err.nonInscriptible", update.version);

  ReplacementFile file(executable);
  const long status =
      fetchHttps(update.url, {settings.caFile, kMaxPackageBytes, "maj.err.paquet", false, cancel},
                 [&](const char* bytes, std::size_t size) { return file.append(bytes, size); });
  if (!isSuccess(status)) throw UpdateError("maj.err.statut", std::to_string(status));
  // The signature is checked over the downloaded file, through its descriptor, before its version
  // comment is read and before anything is renamed.
  if (!verifyMinisignFile(*key, *signature, file.fd())) throw UpdateError("maj.err.signature");
  checkSignedVersion(signature->trustedComment, update.version, update.currentVersion);
  file.commit();
}

SelfTestOutcome runUpdateSelfTest(const UpdaterConfig& settings, const std::string& currentVersion,
                                  const std::string& executable, const std::atomic<bool>* cancel) {
  try {
    const auto update = checkForUpdate(settings, currentVersion, executable, cancel);
    // The line is "aucune", "installee <version>" or "erreur <message>"; only an error gives
    // status 1.
    if (!update) return {"aucune\n", 0};
    downloadAndInstall(settings, *update, executable, cancel);
    return {"installee " + update->version + "\n", 0};
  } catch (const std::exception& error) {
    return {std::string("erreur ") + error.what() + "\n", 1};
  }
}

int openSelfTestLog(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

void writeSelfTestLog(int fd, const std::string& line) {
  const char* bytes = line.data();
  std::size_t size = line.size();
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    // A signal retries the write; an error or a zero-byte write gives up, and the descriptor is
    // closed in every case.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  ::close(fd);
}

}  // namespace zir::shell
