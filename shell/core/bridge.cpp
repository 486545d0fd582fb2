/*
 * Serves the page's requests to the native side. Each request is JSON of the form {"commande",
 * "arguments"}, and its name must be in a fixed allow-list. Each declared argument is checked
 * against its kind before dispatch. File writes must first pass permissions_, which the folder and
 * save dialogs extend. The answer goes through `reply`: at once for file commands, and from the
 * service's callback for dialogs, printing and updates.
 */
#include "core/bridge.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "core/base64.hpp"
#include "core/file_commands.hpp"

namespace zir::shell {

namespace {

using nlohmann::json;

// dump throws json::type_error on a string that is not valid UTF-8. That error becomes a failed
// reply instead of leaving handle as an exception.
BridgeReply success(const json& value) {
  try {
    return {true, value.dump()};
  } catch (const json::type_error&) {
    // A file name in another encoding than UTF-8 cannot reach the page intact.
    return {false, "the answer is not valid UTF-8 text"};
  }
}
BridgeReply failure(std::string message) { return {false, std::move(message)}; }

// The argument's problem, or none when it has the expected form.
std::optional<std::string> checkArgument(const json& args, const ArgSpec& expected) {
  // Count takes any integer of at least zero, whether the reader stored it as signed or unsigned.
  // Every other kind must be text.
  const auto found = args.find(expected.name);
  if (expected.kind == ArgKind::Count) {
    if (found == args.end() || !(found->is_number_unsigned() ||
                                 (found->is_number_integer() && found->get<std::int64_t>() >= 0))) {
      return "missing or not a non-negative integer";
    }
    return std::nullopt;
  }
  if (found == args.end() || !found->is_string()) return "missing or not a text";
  const std::string& text = found->get_ref<const std::string&>();
  // The kinds past Text and Base64 all refuse a NUL before their own test.
  if (expected.kind == ArgKind::Text) return std::nullopt;
  if (expected.kind == ArgKind::Base64) {
    if (!decodeBase64(text)) return "must be base64 text";
    return std::nullopt;
  }
  // The operating system would read a path only up to its first NUL.
  if (text.find('\0') != std::string::npos) return "must not contain a NUL character";
  if (expected.kind == ArgKind::AbsolutePath && !isAbsolutePath(text))
    return "must be an absolute path";
  if (expected.kind == ArgKind::FileName && !isPlainFileName(text))
    return "must be a single file name";
  return std::nullopt;
}

// The save dialog's filter lists the type of the file proposed: `json` for a
// backup, `txt` for the error journal, and so on for each export.
std::vector<std::string> extensionsOf(const std::string& fileName) {
  // "backup.json" gives {"json"}. ".profile", whose dot is at 0, and "name.", whose dot is last,
  // give an empty list.
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == fileName.size()) return {};
  return {fileName.substr(dot + 1)};
}

}  // namespace

const std::vector<CommandSpec>& allowedCommands() {
  // The list is built once, on the first call. A name absent from it is refused by handle before
  // any argument is read.
  static const std::vector<CommandSpec> kCommands = [] {
    std::vector<CommandSpec> commands{
        {"chemin_existe", {{"chemin", ArgKind::AbsolutePath}}},
        {"ecrire_fichier_texte", {{"chemin", ArgKind::AbsolutePath}, {"contenu", ArgKind::Text}}},
        {"ecrire_fichier_octets",
         {{"chemin", ArgKind::AbsolutePath}, {"contenu", ArgKind::Base64}}},
        {"joindre_chemin", {{"dossier", ArgKind::AbsolutePath}, {"nom", ArgKind::FileName}}},
        {"dialogue_dossier", {}},
        {"dialogue_enregistrer", {{"nomParDefaut", ArgKind::FileName}, {"filtre", ArgKind::Text}}},
        {"dialogue_message", {{"texte", ArgKind::Text}}},
        {"dialogue_confirmation", {{"texte", ArgKind::Text}}},
        {"imprimer", {}},
        {"liberer_ressource", {{"rid", ArgKind::Count}}},
        {"maj_verifier", {}},
        {"maj_telecharger_installer", {{"version", ArgKind::Text}}},
    };
    return commands;
  }();
  return kCommands;
}

void Bridge::handle(std::string_view request, const ReplyFn& reply) {
  // Parsing without exceptions yields a discarded value for broken text, and that value fails the
  // is_object test.
  const json message = json::parse(request, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object() || !message.contains("commande") || !message["commande"].is_string()) {
    reply(failure(R"(malformed bridge request: expected {"commande": text, "arguments": object})"));
    return;
  }
  const std::string& name = message["commande"].get_ref<const std::string&>();
  // A request without "arguments" is read as an empty object, which is enough for the commands
  // that declare none.
  const json args = message.contains("arguments") ? message["arguments"] : json::object();
  if (!args.is_object()) {
    reply(failure("malformed bridge request: \"arguments\" of `" + name + "` is not an object"));
    return;
  }

  const auto& commands = allowedCommands();
  const auto command =
      std::find_if(commands.begin(), commands.end(),
                   [&](const CommandSpec& candidate) { return candidate.name == name; });
  if (command == commands.end()) {
    reply(failure("native command `" + name + "` is not allowed"));
    return;
  }
  // Arguments are checked in their declared order and the first problem is reported, so the
  // branches below read them without further tests.
  for (const ArgSpec& arg : command->args) {
    if (auto problem = checkArgument(args, arg)) {
      reply(failure("invalid argument `" + std::string(arg.name) + "` of `" + name +
                    "`: " + *problem));
      return;
    }
  }
  // Reads a key that the checks above confirmed as text for this command.
  auto text = [&](std::string_view key) { return args[std::string(key)].get<std::string>(); };
  auto answerPath = [reply](std::optional<std::string> path) {
    reply(success(path ? json(*path) : json(nullptr)));
  };

  if (name == "chemin_existe") {
    reply(success(pathExists(text("chemin"))));
  } else if (name == "ecrire_fichier_texte" || name == "ecrire_fichier_octets") {
    const std::string path = text("chemin");
    // A write is tried only for a path permissions_ accepts; otherwise its reason becomes the
    // reply.
    if (auto refused = permissions_.check(path)) {
      reply(failure(*refused));
      return;
    }
    const auto error = name == "ecrire_fichier_texte"
                           ? writeTextFile(path, text("contenu"))
                           : writeTextFile(path, *decodeBase64(text("contenu")));
    reply(error ? failure(*error) : success(nullptr));
  } else if (name == "joindre_chemin") {
    reply(success(joinPath(text("dossier"), text("nom"))));
  } else if (name == "dialogue_dossier") {
    // The chosen folder is granted before the page hears the path. A failure to remember it is
    // only logged to stderr.
    services_.chooseFolder([this, answerPath](std::optional<std::string> path) {
      if (path) {
        // Kept for this run even when the settings file cannot be written.
        if (auto failure = permissions_.allowFolder(*path))
          std::fprintf(stderr, "ziridarivo: chosen folder not remembered: %s\n", failure->c_str());
      }
      answerPath(std::move(path));
    });
  } else if (name == "dialogue_enregistrer") {
    services_.chooseSaveFile(
        {text("nomParDefaut"), text("filtre"), extensionsOf(text("nomParDefaut"))},
        [this, answerPath](std::optional<std::string> path) {
          // A file chosen in the save dialog is allowed in permissions_ before its path is
          // answered.
          if (path) permissions_.allowFile(*path);
          answerPath(std::move(path));
        });
  } else if (name == "dialogue_message") {
    services_.showMessage(text("texte"), [reply] { reply(success(nullptr)); });
  } else if (name == "dialogue_confirmation") {
    services_.askConfirmation(text("texte"), [reply](bool yes) { reply(success(yes)); });
  } else if (name == "imprimer") {
    services_.printPage([reply] { reply(success(nullptr)); });
  } else if (name == "liberer_ressource") {
    // Count was checked to be non-negative, so reading it as unsigned keeps its value.
    const auto rid = args["rid"].get<std::uint64_t>();
    const auto held = resources_.find(rid);
    if (held == resources_.end()) {
      reply(failure("no resource with number " + std::to_string(rid)));
      return;
    }
    // The release function is moved out because erase destroys the stored one, and it runs only
    // after its entry is gone. A second request with the same number then gets the no-resource
    // failure.
    auto release = std::move(held->second);
    resources_.erase(held);
    release();
    reply(success(nullptr));
  } else if (!updates_) {
    reply(failure("native command `" + name + "` is not available in this version"));
  } else {
    // The update service's own success flag and text pass straight through as the reply.
    auto answer = [reply](bool ok, std::string text) { reply({ok, std::move(text)}); };
    if (name == "maj_verifier") {
      updates_->check(answer);
    } else {
      updates_->downloadAndInstall(text("version"), answer);
    }
  }
}

}  // namespace zir::shell
