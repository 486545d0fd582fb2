// The file operations behind the bridge's commands. Paths reach them already
// checked to be absolute; failures are answered with the system's own text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zir::shell {

// True when the file system can read the metadata of `path` (symbolic links
// followed); any failure, a missing path or an unreachable folder, is false.
bool pathExists(const std::string& path);

// Makes `content` the whole content of the file at `path`, created or replaced.
// The text goes to a temporary file in the same folder, reaches the disk, and
// is then renamed over the target, so the target is always either the old file
// or the new one. A new file is readable and writable by its owner only; a
// replaced file keeps its permissions. Gives the system's error text on
// failure; the old file is then untouched and no temporary file is left behind.
std::optional<std::string> writeTextFile(const std::string& path, std::string_view content);

// `folder` and `name` joined in the platform's form.
std::string joinPath(const std::string& folder, const std::string& name);

bool isAbsolutePath(std::string_view path);

// One plain file name: not empty, no separator, not "." or "..".
bool isPlainFileName(std::string_view name);

}  // namespace zir::shell
