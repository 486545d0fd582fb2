#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "document/branches.hpp"
#include "document/family_analysis.hpp"
#include "document/kinship_guards.hpp"
#include "editor/canvas_view.hpp"
#include "editor/editor_session.hpp"
#include "editor/session_commands.hpp"
#include "layout/generations.hpp"
#include "seam/calls.hpp"

namespace zir::seam {
namespace {

// The open records, by handle. Handles are never reused, so a handle kept
// by a closed editor can never reach another record.
struct Registre {
  std::map<long long, std::unique_ptr<EditorSession>> sessions;
  long long suivant = 1;
};

Registre& registre() {
  static Registre instance;
  return instance;
}

long long handleArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float() && std::floor(value.get<double>()) == value.get<double>()) {
    return static_cast<long long>(value.get<double>());
  }
  throw Refus("seam.argument", {{"position", index}});
}

EditorSession& sessionArg(const Json& args, std::size_t index) {
  const auto found = registre().sessions.find(handleArg(args, index));
  if (found == registre().sessions.end()) throw Refus("session.introuvable");
  return *found->second;
}

double maintenantArg(const Json& args, std::size_t index) {
  const Json& value = arg(args, index);
  if (!value.is_number() || !std::isfinite(value.get<double>())) {
    throw Refus("seam.argument", {{"position", index}});
  }
  return value.get<double>();
}

Json etat(const EditorSession& session) {
  return Json{{"canUndo", session.canUndo()},
              {"canRedo", session.canRedo()},
              {"nextId", session.nextId()},
              {"revision", session.revision()}};
}

// A refused command travels as its catalogue key and placeholders.
template <typename F>
Json editing(F&& body) {
  try {
    return body();
  } catch (const EditorError& error) {
    throw Refus(error.cle(), error.parametres());
  }
}

}  // namespace

void addSessionCalls(CallTable& table, TextCallTable& textTable) {
  // [record {nodes, edges, nextId, ...}] -> {"session", "etat"}
  table["sessionOuvrir"] = [](const Json& a) {
    if (!arg(a, 0).is_object()) throw Refus("seam.argument", {{"position", 0}});
    auto session = std::make_unique<EditorSession>(arg(a, 0));
    const long long handle = registre().suivant++;
    Json out{{"session", handle}, {"etat", etat(*session)}};
    registre().sessions.emplace(handle, std::move(session));
    return out;
  };
  // [handle, command, now in ms] -> {"resultat", "etat"}
  table["sessionCommande"] = [](const Json& a) {
    EditorSession& session = sessionArg(a, 0);
    const double now = maintenantArg(a, 2);
    Json resultat = editing([&] { return executerCommande(session, arg(a, 1), now); });
    return Json{{"resultat", std::move(resultat)}, {"etat", etat(session)}};
  };
  table["sessionEtat"] = [](const Json& a) { return etat(sessionArg(a, 0)); };
  // [handle, {"foyerSelectionne", "renommage", "evenements", "anonymat"}] ->
  // {"nodes", "edges", "foyers"}, written from the texts kept since the last view.
  textTable["sessionVue"] = [](const Json& a) {
    return sessionArg(a, 0).viewText(OptionsVue::fromJson(arg(a, 1)));
  };
  // [handle, options, version of the last answer or 0] -> {"version", "nodes", "edges", "foyers"}:
  // the view as the changes since that answer (EditorSession::viewChanges).
  textTable["sessionVueDepuis"] = [](const Json& a) {
    EditorSession& session = sessionArg(a, 0);
    const Json& since = arg(a, 2);
    if (!since.is_number_unsigned() &&
        !(since.is_number_integer() && since.get<long long>() >= 0)) {
      throw Refus("seam.argument", {{"position", 2}});
    }
    return session.viewChanges(OptionsVue::fromJson(arg(a, 1)), since.get<std::uint64_t>());
  };
  // [handle] -> {"firstName"?, "lastName"?, "birthDate"?, "nodes", "edges", "nextId",
  // "structureSignature"}
  table["sessionDossier"] = [](const Json& a) { return sessionArg(a, 0).recordFields(); };
  table["sessionFermer"] = [](const Json& a) {
    registre().sessions.erase(handleArg(a, 0));
    return Json();
  };

  // ---- Questions asked before a command
  // [handle, person id] -> lines that go with the person
  table["sessionLiensPersonne"] = [](const Json& a) {
    EditorSession& session = sessionArg(a, 0);
    const std::string person = textArg(a, 1);
    return editing([&] { return Json(session.personLineCount(person)); });
  };
  // [handle, edge id] -> further lines that go with the line
  table["sessionCascadeLien"] = [](const Json& a) {
    EditorSession& session = sessionArg(a, 0);
    const std::string edge = textArg(a, 1);
    return editing([&] { return Json(session.lineCascade(edge)); });
  };
  // [handle, person id, [relative kinds]] -> the add-relative guard's answer for
  // each kind, in order: the toolbar and the member sheet ask for all of them
  // after every change, on the document the session holds.
  table["sessionGardesParente"] = [](const Json& a) {
    EditorSession& session = sessionArg(a, 0);
    const std::string person = textArg(a, 1);
    const Json& kinds = arg(a, 2);
    if (!kinds.is_array()) throw Refus("seam.argument", {{"position", 2}});
    Json out = Json::array();
    for (const Json& kind : kinds) {
      if (!kind.is_string()) throw Refus("seam.argument", {{"position", 2}});
      out.push_back(
          checkAddRelative(kind.get<std::string>(), person, session.nodes(), session.edges())
              .toJson());
    }
    return out;
  };
  // [handle, person id] -> the number of persons in the branch the person
  // heads, 0 when none: all the quick-add toolbar needs, without the tree.
  table["sessionTailleBranche"] = [](const Json& a) {
    EditorSession& session = sessionArg(a, 0);
    const std::string person = textArg(a, 1);
    const std::string patient = indexPatientId(session.nodes());
    if (patient.empty()) return Json(0);
    for (const CandidatBranche& candidat :
         candidatsBranches(session.nodes(), session.edges(), patient)) {
      if (candidat.attacheId == person)
        return Json(candidat.nbPersonnes >= kBrancheTailleMinimale ? candidat.nbPersonnes : 0);
    }
    return Json(0);
  };
  // [handle] -> the branch tree of the document, read from its index patient.
  table["sessionBranches"] = [](const Json& a) {
    EditorSession& session = sessionArg(a, 0);
    const std::string patient = indexPatientId(session.nodes());
    Json out = Json::array();
    if (patient.empty()) return out;
    for (const Branche& branche : findBranches(session.nodes(), session.edges(), patient))
      out.push_back(branche.toJson());
    return out;
  };
  // [handle] -> the family pattern analysis of the open document, read where
  // it lies: the panel recomputes it after every change, and the document
  // does not cross the seam for that.
  table["sessionAnalyseFamille"] = [](const Json& a) {
    const EditorSession& session = sessionArg(a, 0);
    return analyseFamily(session.nodes(), session.edges()).toJson();
  };
  // [handle] -> {"newEdges", "retirees", "conservees"}: what linkHalfSiblings would do
  table["sessionDemiFratries"] = [](const Json& a) {
    return sessionArg(a, 0).plannedHalfSiblingLinks().toJson();
  };

  // [document, options] -> {"nodes", "edges", "foyers"}: the view of a document as it is,
  // the same the open record's view is made of.
  table["vueDocument"] = [](const Json& a) {
    const GenogramDocument document = documentArg(a, 0);
    return vueCanevas(document.nodes, document.edges, OptionsVue::fromJson(arg(a, 1)));
  };
}

}  // namespace zir::seam
