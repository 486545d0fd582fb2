/*
 * Drives Bridge::handle with JSON requests of the form {commande, arguments} and collects each
 * reply through its callback. Fakes stand in for the dialogs and the updater and keep their answer
 * callbacks, so a test decides when the user or the background work answers. The tests cover
 * several things. Malformed or disallowed calls are refused before any service runs. File commands
 * return their answers as JSON text and write base64 content as raw bytes. Writes are allowed only
 * where a dialog, recorded in WritePermissions, pointed. Dialog replies wait for the user, and
 * update commands are forwarded to the updater.
 */
#include "core/bridge.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

#include "temp_folder.hpp"

namespace zir::shell {
namespace {

using nlohmann::json;
using testing::readFile;
using testing::TempFolder;

// Records each service call and keeps its answer callback so a test decides
// when (and how) the "user" answers.
class FakeServices final : public NativeServices {
 public:
  // Each dialog call overwrites the stored callback, so a test answers one dialog before it opens
  // the next.
  void chooseFolder(PathAnswer answer) override {
    calls.push_back("dossier");
    pathAnswer = std::move(answer);
  }
  void chooseSaveFile(const SaveDialogRequest& request, PathAnswer answer) override {
    calls.push_back("enregistrer");
    saveRequest = request;
    pathAnswer = std::move(answer);
  }
  void showMessage(const std::string& text, std::function<void()> closed) override {
    calls.push_back("message:" + text);
    closeMessage = std::move(closed);
  }
  void askConfirmation(const std::string& text, std::function<void(bool)> answer) override {
    calls.push_back("confirmation:" + text);
    confirmationAnswer = std::move(answer);
  }
  // Printing finishes at once, with no user step to wait for.
  void printPage(std::function<void()> done) override {
    calls.push_back("imprimer");
    done();
  }

  // Records the order and the text of every service call, which lets a test prove that a refused
  // request reached no dialog.
  std::vector<std::string> calls;
  SaveDialogRequest saveRequest;
  PathAnswer pathAnswer;
  std::function<void()> closeMessage;
  std::function<void(bool)> confirmationAnswer;
};

// bridge is declared after services and permissions, which it receives, so both are constructed
// first. No update service is passed, so update commands have nothing to reach here.
class BridgeTest : public ::testing::Test {
 protected:
  // Sends a request and collects every reply it produces.
  std::vector<BridgeReply>& send(const json& request) { return send(request.dump()); }
  // Clears earlier replies so each call returns only its own. The returned reference stays live,
  // so a reply sent later by a stored dialog callback appears in it, until the next send clears
  // it.
  std::vector<BridgeReply>& send(const std::string& text) {
    replies.clear();
    bridge.handle(text, [this](BridgeReply reply) { replies.push_back(std::move(reply)); });
    return replies;
  }
  // Builds the request shape the bridge expects: the command name under "commande" and the
  // argument object under "arguments".
  static json call(const std::string& command, json args) {
    return {{"commande", command}, {"arguments", std::move(args)}};
  }

  FakeServices services;
  WritePermissions permissions;
  Bridge bridge{services, permissions};
  std::vector<BridgeReply> replies;
  TempFolder tmp;
};

// Each case must give exactly one failed reply whose text contains the expected fragment. The
// cases cover several faults: the request is not JSON or not an object, the command or its
// arguments are missing or of the wrong kind, the command is not in the allowed set, the path is
// relative or holds a NUL, or the name climbs out of its folder. They also include broken base64
// and resource numbers that are negative, textual or unknown.
TEST_F(BridgeTest, RefusesWhatIsNotAnAllowedCallWithWellFormedArguments) {
  const std::string target = tmp / "out.json";
  const struct {
    std::string request;
    std::string error;
  } cases[] = {
      {"not json", "malformed bridge request"},
      {"[]", "malformed bridge request"},
      {R"({"arguments":{}})", "malformed bridge request"},
      {R"({"commande":7})", "malformed bridge request"},
      {call("chemin_existe", "/tmp").dump(), "\"arguments\" of `chemin_existe` is not an object"},
      {call("supprimer_fichier", {{"chemin", target}}).dump(),
       "native command `supprimer_fichier` is not allowed"},
      {call("__proto__", json::object()).dump(), "is not allowed"},
      {call("chemin_existe", json::object()).dump(),
       "argument `chemin` of `chemin_existe`: missing or not a text"},
      {call("chemin_existe", {{"chemin", 42}}).dump(), "missing or not a text"},
      {call("chemin_existe", {{"chemin", "dossier/out.json"}}).dump(), "must be an absolute path"},
      {call("ecrire_fichier_texte", {{"chemin", target}}).dump(), "argument `contenu`"},
      {call("ecrire_fichier_texte", {{"chemin", target}, {"contenu", nullptr}}).dump(),
       "argument `contenu`"},
      {call("ecrire_fichier_texte", {{"chemin", target}, {"contenu", json::array({"a"})}}).dump(),
       "argument `contenu`"},
      {call("ecrire_fichier_texte", {{"chemin", "out.json"}, {"contenu", "x"}}).dump(),
       "must be an absolute path"},
      {call("ecrire_fichier_texte",
            {{"chemin", target + std::string(1, '\0') + ".txt"}, {"contenu", "x"}})
           .dump(),
       "must not contain a NUL character"},
      {call("joindre_chemin", {{"dossier", tmp.path().string()}, {"nom", "../out.json"}}).dump(),
       "must be a single file name"},
      {call("joindre_chemin", {{"dossier", tmp.path().string()}, {"nom", ".."}}).dump(),
       "must be a single file name"},
      {call("joindre_chemin", {{"dossier", "relatif"}, {"nom", "out.json"}}).dump(),
       "must be an absolute path"},
      {call("dialogue_enregistrer", {{"nomParDefaut", "a.json"}}).dump(), "argument `filtre`"},
      // Bytes that did not survive the way through the page are not written.
      {call("ecrire_fichier_octets", {{"chemin", target}, {"contenu", "YWJ"}}).dump(),
       "must be base64 text"},
      {call("ecrire_fichier_octets", {{"chemin", target}, {"contenu", "YW=j"}}).dump(),
       "must be base64 text"},
      {call("ecrire_fichier_octets", {{"chemin", target}, {"contenu", "YQ==YWJj"}}).dump(),
       "must be base64 text"},
      {call("ecrire_fichier_octets", {{"chemin", target}, {"contenu", "YWJj\nYWJj"}}).dump(),
       "must be base64 text"},
      {call("ecrire_fichier_octets", {{"chemin", target}, {"contenu", "YR=="}}).dump(),
       "must be base64 text"},
      {call("ecrire_fichier_octets", {{"chemin", target}, {"contenu", "YW-j"}}).dump(),
       "must be base64 text"},
      {call("ecrire_fichier_octets", {{"chemin", "out.png"}, {"contenu", "YWJj"}}).dump(),
       "must be an absolute path"},
      {call("dialogue_confirmation", {{"texte", true}}).dump(), "argument `texte`"},
      {call("liberer_ressource", {{"rid", -1}}).dump(), "not a non-negative integer"},
      {call("liberer_ressource", {{"rid", "1"}}).dump(), "not a non-negative integer"},
      {call("liberer_ressource", {{"rid", 3}}).dump(), "no resource with number 3"},
      {call("maj_verifier", json::object()).dump(), "not available in this version"},
      {call("maj_telecharger_installer", json::object()).dump(),
       "argument `version` of `maj_telecharger_installer`: missing or not a text"},
      // Only the check and the one-step install reach the updater.
      {call("maj_telecharger", json::object()).dump(), "is not allowed"},
      {call("maj_installer", json::object()).dump(), "is not allowed"},
  };
  // ASSERT stops on a case that gave no reply or several, before answer[0] is read.
  for (const auto& c : cases) {
    const auto& answer = send(c.request);
    ASSERT_EQ(answer.size(), 1u) << c.request;
    EXPECT_FALSE(answer[0].ok) << c.request;
    EXPECT_NE(answer[0].text.find(c.error), std::string::npos)
        << c.request << " gave " << answer[0].text;
  }
  // All validation happens before any service is called and before anything touches the disk.
  EXPECT_TRUE(services.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(target));
}

// allowFolder grants the temporary folder directly, with no dialog. Replies are JSON text: "null"
// after a write, "true" or "false" for existence, and a quoted string for a joined path.
TEST_F(BridgeTest, AnswersTheFileCommands) {
  permissions.allowFolder(tmp.path().string());
  const std::string target = tmp / "sauvegarde.json";
  // A write whose parent folder is missing fails with the system's message, so writes do not
  // create folders.
  const struct {
    json request;
    bool ok;
    std::string text;
  } steps[] = {
      {call("chemin_existe", {{"chemin", target}}), true, "false"},
      {call("ecrire_fichier_texte", {{"chemin", target}, {"contenu", "{\"v\":1}"}}), true, "null"},
      {call("chemin_existe", {{"chemin", target}}), true, "true"},
      {call("chemin_existe", {{"chemin", tmp.path().string()}}), true, "true"},
      {call("ecrire_fichier_texte", {{"chemin", tmp / "absent/x.json"}, {"contenu", ""}}), false,
       std::strerror(ENOENT)},
      {call("joindre_chemin", {{"dossier", tmp.path().string()}, {"nom", "sauvegarde.json"}}), true,
       json(target).dump()},
  };
  for (const auto& step : steps) {
    const auto& answer = send(step.request);
    ASSERT_EQ(answer.size(), 1u) << step.request;
    EXPECT_EQ(answer[0].ok, step.ok) << step.request;
    EXPECT_EQ(answer[0].text, step.text) << step.request;
  }
  // The text content is written exactly as sent.
  EXPECT_EQ(readFile(target), "{\"v\":1}");

  // Bytes arrive as base64 and are written as they are, NUL and all.
  const struct {
    std::string base64;
    std::string bytes;
  } files[] = {
      {"iVBORw0KGgoAAP8=", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
      {"YWJj", "abc"},
      {"YWI=", "ab"},
      {"", ""},
  };
  // Each pass rewrites image.png, so a shorter result replaces a longer one. Empty base64 gives an
  // empty file, and padded input gives fewer bytes.
  for (const auto& file : files) {
    const auto& answer = send(
        call("ecrire_fichier_octets", {{"chemin", tmp / "image.png"}, {"contenu", file.base64}}));
    ASSERT_EQ(answer.size(), 1u) << file.base64;
    EXPECT_TRUE(answer[0].ok) << file.base64 << ": " << answer[0].text;
    EXPECT_EQ(readFile(tmp / "image.png"), file.bytes) << file.base64;
  }
  // Extra arguments are ignored, not refused.
  EXPECT_TRUE(send(call("chemin_existe", {{"chemin", target}, {"autre", 1}}))[0].ok);
}

// Nothing has been granted yet, so both write commands are refused with a message that quotes the
// path.
TEST_F(BridgeTest, WritesOnlyWhereTheUserPointedInADialog) {
  std::filesystem::create_directory(tmp / "copies");
  std::filesystem::create_directory(tmp / "ailleurs");
  const auto write = [&](const std::string& command, const std::string& path) {
    const std::string content = command == "ecrire_fichier_texte" ? "{}" : "e30=";
    return send(call(command, {{"chemin", path}, {"contenu", content}})).at(0);
  };
  for (const std::string command : {"ecrire_fichier_texte", "ecrire_fichier_octets"}) {
    const auto refused = write(command, tmp / "copies/a.json");
    EXPECT_FALSE(refused.ok) << command;
    // rfind at position 0 returning 0 means the refusal text starts with this prefix.
    EXPECT_EQ(refused.text.rfind("écriture refusée : « " + (tmp / "copies/a.json") + " »", 0), 0u)
        << refused.text;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp / "copies/a.json"));

  // A cancelled dialog allows nothing.
  send(call("dialogue_dossier", json::object()));
  // A cancelled folder dialog grants nothing, so the same write is still refused.
  services.pathAnswer(std::nullopt);
  EXPECT_FALSE(write("ecrire_fichier_texte", tmp / "copies/a.json").ok);

  send(call("dialogue_dossier", json::object()));
  // A chosen folder grants writes anywhere under it, while a chosen save file grants only that
  // exact path.
  services.pathAnswer(tmp / "copies");
  send(call("dialogue_enregistrer", {{"nomParDefaut", "image.png"}, {"filtre", "Image PNG"}}));
  services.pathAnswer(tmp / "ailleurs/image.png");
  for (const std::string command : {"ecrire_fichier_texte", "ecrire_fichier_octets"}) {
    EXPECT_TRUE(write(command, tmp / "copies/a.json").ok) << command;
    EXPECT_TRUE(write(command, tmp / "ailleurs/image.png").ok) << command;
    // The file holds "{}" after either command, so the base64 content written by the byte command
    // matches the text one.
    EXPECT_EQ(readFile(tmp / "copies/a.json"), "{}");
    // Another file in the folder of a granted save file is still refused.
    EXPECT_FALSE(write(command, tmp / "ailleurs/autre.png").ok) << command;
    // A path that starts under the granted folder but climbs out with ".." is refused.
    EXPECT_FALSE(write(command, tmp / "copies/../ailleurs/autre.png").ok) << command;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp / "ailleurs/autre.png"));
}

// Dialog commands send no reply when called; the reply comes only when the fake's stored callback
// is invoked. The save request's extension list is derived from the default name, so "….json"
// gives {"json"}.
TEST_F(BridgeTest, AnswersDialogsOnlyOnceTheUserHasAnswered) {
  send(call("dialogue_enregistrer", {{"nomParDefaut", "genogramme-2026-03-01.json"},
                                     {"filtre", "Ziridarivo (sauvegarde)"}}));
  EXPECT_TRUE(replies.empty());
  EXPECT_EQ(services.saveRequest.defaultName, "genogramme-2026-03-01.json");
  EXPECT_EQ(services.saveRequest.filterName, "Ziridarivo (sauvegarde)");
  EXPECT_EQ(services.saveRequest.extensions, std::vector<std::string>{"json"});
  services.pathAnswer(std::nullopt);
  ASSERT_EQ(replies.size(), 1u);
  // Cancelling is an answer, not a failure: the bridge replies with JSON null.
  EXPECT_EQ(replies[0].text, "null");  // cancelled: an answer, not a failure

  // folder is the fixture's reply list, filled later when the stored callback runs.
  auto& folder = send(call("dialogue_dossier", json::object()));
  services.pathAnswer("/home/ana/Sauvegardes");
  EXPECT_EQ(folder.at(0).text, "\"/home/ana/Sauvegardes\"");

  // Linux file names are bytes: one that is not UTF-8 is refused, not garbled.
  auto& latin1 = send(call("dialogue_dossier", json::object()));
  // The path bytes are not valid UTF-8, so the bridge fails the reply instead of passing mangled
  // text to the page.
  services.pathAnswer("/home/ana/D\xe9p\xf4t");
  EXPECT_FALSE(latin1.at(0).ok);
  EXPECT_EQ(latin1.at(0).text, "the answer is not valid UTF-8 text");

  // The yes/no answer comes back as a JSON boolean, for either choice.
  for (const bool yes : {true, false}) {
    auto& confirmation = send(call("dialogue_confirmation", {{"texte", "Supprimer ce dossier ?"}}));
    EXPECT_TRUE(confirmation.empty());
    services.confirmationAnswer(yes);
    ASSERT_EQ(confirmation.size(), 1u);
    EXPECT_EQ(confirmation[0].text, yes ? "true" : "false");
  }

  auto& message = send(call("dialogue_message", {{"texte", "Sauvegarde terminée."}}));
  EXPECT_TRUE(message.empty());
  services.closeMessage();
  // Closing the message gives exactly one reply.
  EXPECT_EQ(message.size(), 1u);

  EXPECT_EQ(services.calls,
            (std::vector<std::string>{
                "enregistrer", "dossier", "dossier", "confirmation:Supprimer ce dossier ?",
                "confirmation:Supprimer ce dossier ?", "message:Sauvegarde terminée."}));

  // The filter lists the type of the file proposed; a name without one lists every file.
  const struct {
    std::string name;
    std::vector<std::string> extensions;
  } proposals[] = {
      {"genogramme-journal-erreurs-2026-03-01.txt", {"txt"}},
      {"Léa Roux.schema.svg", {"svg"}},
      {"notes", {}},
      {".profil", {}},
  };
  for (const auto& proposal : proposals) {
    send(call("dialogue_enregistrer",
              {{"nomParDefaut", proposal.name}, {"filtre", "Journal d'erreurs"}}));
    EXPECT_EQ(services.saveRequest.extensions, proposal.extensions) << proposal.name;
    // Cancelling each dialog keeps a stale callback from answering the next pass.
    services.pathAnswer(std::nullopt);
  }
}

// Keeps each request's answer callback so that the test answers when the
// "background work" is done.
class FakeUpdates final : public UpdateService {
 public:
  // Each request replaces pending, so the test finishes one update call before starting the next.
  void check(Done done) override {
    calls.emplace_back("verifier");
    pending = std::move(done);
  }
  void downloadAndInstall(const std::string& version, Done done) override {
    calls.push_back("installer " + version);
    pending = std::move(done);
  }
  std::vector<std::string> calls;
  Done pending;
};

// With an update service given, maj_verifier is forwarded instead of reported unavailable. Each
// reply is held until the updater calls back, and its success flag and text are passed to the page
// unchanged.
TEST(BridgeUpdates, HandsTheUpdaterItsCommandsAndPassesItsAnswersOnce) {
  FakeServices services;
  WritePermissions permissions;
  FakeUpdates updates;
  Bridge bridge{services, permissions, &updates};
  std::vector<BridgeReply> replies;
  auto send = [&](const json& request) {
    bridge.handle(request.dump(), [&](BridgeReply reply) { replies.push_back(std::move(reply)); });
  };

  send({{"commande", "maj_verifier"}, {"arguments", json::object()}});
  EXPECT_TRUE(replies.empty()) << "answered before the check ended";
  updates.pending(true, R"({"version":"0.12.0"})");
  send({{"commande", "maj_telecharger_installer"}, {"arguments", {{"version", "0.12.0"}}}});
  // The updater's failure text reaches the page as the reply text.
  updates.pending(false, "maj.err.signature");

  EXPECT_EQ(updates.calls, (std::vector<std::string>{"verifier", "installer 0.12.0"}));
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_TRUE(replies[0].ok);
  EXPECT_EQ(replies[0].text, R"({"version":"0.12.0"})");
  EXPECT_FALSE(replies[1].ok);
  EXPECT_EQ(replies[1].text, "maj.err.signature");
  // Update commands never touch the dialog services.
  EXPECT_TRUE(services.calls.empty());
}

}  // namespace
}  // namespace zir::shell
