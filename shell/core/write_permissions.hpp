// Where the page may write files. The page runs code the shell did not write
// (a compromised page, a bug), so the file commands only write where the user
// pointed: directly inside a folder chosen in the shell's folder dialog, or a
// file chosen in its save dialog. Chosen folders are remembered between runs
// in the shell's own settings file; saved files only for the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zir::shell {

class WritePermissions {
 public:
  // `storePath`: the settings file keeping the chosen folders; empty keeps
  // them for this run only.
  explicit WritePermissions(std::string storePath = {});

  // Reads the folders chosen in earlier runs; a missing or damaged file
  // gives none.
  void load();

  // A folder the user chose: writable from now on, and in later runs. Gives
  // the system's text when the settings file could not be written (the
  // folder stays writable for this run).
  std::optional<std::string> allowFolder(const std::string& folder);

  // A file the user chose in the save dialog, writable for this run.
  void allowFile(const std::string& path);

  // None when `path` (absolute) may be written; otherwise why not, for the
  // page. A missing folder answers with the system's text, as the write would.
  std::optional<std::string> check(const std::string& path) const;

  const std::vector<std::string>& folders() const { return folders_; }

 private:
  std::optional<std::string> save() const;

  std::string storePath_;
  // As the dialog gave them: resolved again at each check, so that a folder
  // removed and created again, or reached through a link, still counts.
  std::vector<std::string> folders_;
  // Resolved when chosen: the real folder and the name.
  std::vector<std::string> files_;
};

}  // namespace zir::shell
