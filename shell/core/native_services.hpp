// What a platform backend provides to the bridge: native dialogs and printing.
// Every answer comes back through its callback, on the thread that runs the
// window, once the user has answered.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zir::shell {

struct SaveDialogRequest {
  std::string defaultName;
  // One filter: its name (already translated by the page) and its extensions
  // (none: every file).
  std::string filterName;
  std::vector<std::string> extensions;
};

using PathAnswer = std::function<void(std::optional<std::string> path)>;

class NativeServices {
 public:
  virtual ~NativeServices() = default;
  // Folders only, one choice; none when cancelled.
  virtual void chooseFolder(PathAnswer answer) = 0;
  virtual void chooseSaveFile(const SaveDialogRequest& request, PathAnswer answer) = 0;
  // A single button; answers once the dialog is closed.
  virtual void showMessage(const std::string& text, std::function<void()> closed) = 0;
  virtual void askConfirmation(const std::string& text, std::function<void(bool yes)> answer) = 0;
  virtual void printPage(std::function<void()> done) = 0;
};

}  // namespace zir::shell
