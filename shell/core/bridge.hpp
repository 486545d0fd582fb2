// The page's door to native operations. A request is the JSON text
// {"commande": name, "arguments": {...}}; only the commands of the allow-list
// below are carried out, after their arguments have been checked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/native_services.hpp"
#include "core/update_service.hpp"
#include "core/write_permissions.hpp"

namespace zir::shell {

struct BridgeReply {
  bool ok = false;
  // The answer as JSON text when ok, otherwise the error's message.
  std::string text;
};

using ReplyFn = std::function<void(BridgeReply)>;

enum class ArgKind {
  Text,
  AbsolutePath,  // a text holding an absolute path
  FileName,      // a text holding one plain file name
  Count,         // a non-negative integer
  Base64,        // a text holding bytes in standard base64
};

struct ArgSpec {
  std::string_view name;
  ArgKind kind;
};

struct CommandSpec {
  std::string_view name;
  std::vector<ArgSpec> args;
};

// Every command the page may call; anything else is refused.
const std::vector<CommandSpec>& allowedCommands();

class Bridge {
 public:
  // The file commands write only where `permissions` allows; the dialogs'
  // answers widen it. Without `updates` the updater's commands fail.
  Bridge(NativeServices& services, WritePermissions& permissions, UpdateService* updates = nullptr)
      : services_(services), permissions_(permissions), updates_(updates) {}

  // Answers every request exactly once through `reply`, immediately for the
  // file commands, after the user's answer for dialogs, once the work is
  // done for the updater.
  void handle(std::string_view request, const ReplyFn& reply);

 private:
  NativeServices& services_;
  WritePermissions& permissions_;
  UpdateService* updates_;
  // Resources the shell holds for the page (a pending update), by number.
  std::map<std::uint64_t, std::function<void()>> resources_;
};

}  // namespace zir::shell
