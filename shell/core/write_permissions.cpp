#include "core/write_permissions.hpp"

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/file_commands.hpp"

namespace zir::shell {

namespace {

using nlohmann::json;

constexpr const char* kFoldersKey = "dossiersEcriture";

struct Split {
  std::string folder;
  std::string name;
};

Split splitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The real path of an existing file or folder, links and `..` resolved.
std::optional<std::string> realPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string out(real);
  std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath allocates with malloc
  return out;
}

// Where a write to `path` really lands: the real folder and the file name.
// A link at `path` is followed, as the write follows it.
std::optional<Split> landing(const std::string& path, int& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link that leads nowhere is replaced where it stands, as the write does.
    if (auto real = realPath(path)) return splitPath(*real);
  }
  const Split parts = splitPath(path);
  if (!isPlainFileName(parts.name)) {
    error = EISDIR;
    return std::nullopt;
  }
  const auto folder = realPath(parts.folder);
  if (!folder) {
    error = errno;
    return std::nullopt;
  }
  return Split{*folder, parts.name};
}

std::string refusal(const std::string& path) {
  return "écriture refusée : « " + path +
         " » n'est ni dans un dossier choisi dans la fenêtre de choix de dossier, ni un fichier "
         "choisi dans la fenêtre d'enregistrement";
}

}  // namespace

WritePermissions::WritePermissions(std::string storePath) : storePath_(std::move(storePath)) {}

void WritePermissions::load() {
  folders_.clear();
  if (storePath_.empty()) return;
  std::ifstream in(storePath_, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const json stored = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!stored.is_object() || !stored.contains(kFoldersKey) || !stored[kFoldersKey].is_array())
    return;
  for (const json& folder : stored[kFoldersKey]) {
    if (!folder.is_string()) continue;
    const auto& path = folder.get_ref<const std::string&>();
    if (isAbsolutePath(path) && std::find(folders_.begin(), folders_.end(), path) == folders_.end())
      folders_.push_back(path);
  }
}

std::optional<std::string> WritePermissions::allowFolder(const std::string& folder) {
  if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return std::nullopt;
  folders_.push_back(folder);
  return save();
}

void WritePermissions::allowFile(const std::string& path) {
  int error = 0;
  // A file in a folder that cannot be resolved cannot be written either.
  if (auto where = landing(path, error)) files_.push_back(where->folder + '/' + where->name);
}

std::optional<std::string> WritePermissions::check(const std::string& path) const {
  int error = 0;
  const auto where = landing(path, error);
  if (!where) {
    // The folder itself is gone: the same answer as the write would give.
    if (error == ENOENT || error == ENOTDIR) return std::generic_category().message(error);
    return refusal(path);
  }
  const std::string file = where->folder + '/' + where->name;
  if (std::find(files_.begin(), files_.end(), file) != files_.end()) return std::nullopt;
  for (const std::string& folder : folders_) {
    if (realPath(folder) == where->folder) return std::nullopt;
  }
  return refusal(path);
}

std::optional<std::string> WritePermissions::save() const {
  if (storePath_.empty()) return std::nullopt;
  const Split parts = splitPath(storePath_);
  std::error_code ignored;
  std::filesystem::create_directories(parts.folder, ignored);
  json stored = json::object();
  stored[kFoldersKey] = folders_;
  std::string text;
  try {
    text = stored.dump(2) + "\n";
  } catch (const json::type_error&) {
    return std::string("a chosen folder's name is not valid UTF-8 text");
  }
  if (auto failure = writeTextFile(storePath_, text)) return failure;
  // Which folders the user writes into is nobody else's business.
  if (::chmod(storePath_.c_str(), 0600) != 0) return std::generic_category().message(errno);
  return std::nullopt;
}

}  // namespace zir::shell
